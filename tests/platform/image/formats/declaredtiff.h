// TIFF pages made byte by byte, that declare what they like: a size, a
// layout and lists of strips or tiles that need not fit it.
#pragma once

#include "tests/platform/image/formats/libtiffpage.h"

namespace formattest {

// A page that declares the layout's size and holds chunkBytes bytes of data
// in each strip (or square tile): grey or RGB of 8 or 16 bits, in one plane
// or one per sample, uncompressed or compressed; one strip per plane unless
// tiled or rowsPerStrip is given. With listed, the offset and byte count
// lists hold only that many entries (and the file only their data), whatever
// the number of strips or tiles.
Bytes DeclaredTiff(const TiffLayout& t, std::uint32_t rowsPerStrip = 0, std::uint32_t listed = 0,
                   std::uint32_t chunkBytes = 16);

}  // namespace formattest
