// TIFF pages as libtiff itself writes them, and the layouts the tests declare.
#pragma once

#include "tests/platform/image/formats/formatsupport.h"

#include <tiffio.h>

#include <cstdint>
#include <functional>

namespace formattest {

// Grey (1 sample) or RGB (3) of 1, 8 or 16 bits, with alpha as a further
// sample (2 or 4); in one plane or one per sample; uncompressed or compressed
// (TIFF compression numbers); in strips or tiles.
struct TiffLayout {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 8, samples = 1;
    bool planar = false;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint32_t tile = 0;        // width of the tiles; 0 for strips
    std::uint32_t tileLength = 0;  // 0 for square tiles
};

// The value of sample s of pixel (x, y), rows from the top.
using SampleOf = std::function<std::uint32_t(std::uint32_t x, std::uint32_t y, std::uint16_t s)>;

constexpr std::uint32_t kNoChunk = 0xFFFFFFFF;

// The page written by libtiff, one scanline or tile at a time (the test never
// holds the picture), in strips of rowsPerStrip rows unless tiled. Empty when
// libtiff refuses the layout. An uncompressed page may have one strip of one
// row, or one tile, cut: only the first half of its bytes is written, with an
// honest byte count, and the next strip or tile (or the directory) follows.
Bytes LibtiffPage(const TiffLayout& layout, std::uint32_t rowsPerStrip, const SampleOf& sampleOf,
                  std::uint32_t cutChunk = kNoChunk);

// The page of samples without a pattern a decoder could get right by chance.
Bytes NoiseTiff(const TiffLayout& layout, std::uint32_t rowsPerStrip = 16, std::uint32_t cutChunk = kNoChunk);

// The TIFF with the byte count of one strip or tile set to count, as a
// writer that gets it wrong leaves it.
Bytes WithByteCount(Bytes tiff, std::uint32_t chunk, std::uint32_t count);

}  // namespace formattest
