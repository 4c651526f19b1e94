// Whether the strips or tiles of a TIFF page can fill its picture, checked
// before the picture is set up: libtiff finds out only as it reads, after the
// readers have taken memory for the whole picture.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>

// False, with the reason in error, when the current page's strips or tiles
// cannot fill its picture from the fileSize bytes of the TIFF.
bool TiffChunksCanFill(TIFF* tif, std::uint64_t fileSize, std::string& error);
