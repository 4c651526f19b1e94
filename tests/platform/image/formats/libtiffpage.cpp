#include "tests/platform/image/formats/libtiffpage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace formattest {

namespace {

// Stores a sample `bits` wide at bit `at` of a row or tile (most significant
// bit first; 16-bit samples in the machine's order, as libtiff takes them).
void PutSample(Bytes& block, std::uint64_t at, std::uint16_t bits, std::uint32_t value)
{
    std::uint8_t* byte = &block[size_t(at / 8)];
    if (bits == 16) {
        const auto v = std::uint16_t(value);
        std::memcpy(byte, &v, sizeof v);
    } else if (bits == 8) {
        *byte = std::uint8_t(value);
    } else {
        const unsigned shift = unsigned(8 - bits - at % 8);
        *byte = std::uint8_t(*byte | (value & ((1u << bits) - 1)) << shift);
    }
}

}  // namespace

Bytes LibtiffPage(const TiffLayout& t, std::uint32_t rowsPerStrip, const SampleOf& sampleOf)
{
    char path[] = "/tmp/orvane-libtiff-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    TIFF* tif = TIFFOpen(path, "w");
    bool ok = tif != nullptr;
    if (ok) {
        const bool colour = t.samples >= 3;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, t.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, t.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, t.bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, t.samples);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        if (t.samples == 2 || t.samples == 4) {
            const std::uint16_t alpha[] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, alpha);
        }
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, t.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, t.compression);
        if (t.compression == COMPRESSION_ADOBE_DEFLATE) TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 9);
        const std::uint32_t length = t.tileLength ? t.tileLength : t.tile;
        if (t.tile) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, t.tile);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, length);
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        }
        // One scanline, or one tile, of one plane (of every sample when contiguous).
        const std::uint32_t across = t.tile ? t.tile : t.width, down = t.tile ? length : 1;
        const std::uint16_t planes = t.planar ? t.samples : 1, perPixel = t.planar ? 1 : t.samples;
        const std::uint64_t rowBits = (std::uint64_t(across) * perPixel * t.bits + 7) / 8 * 8;
        Bytes block(size_t(std::max<tmsize_t>(t.tile ? TIFFTileSize(tif) : TIFFScanlineSize(tif), 1)));
        for (std::uint16_t plane = 0; ok && plane < planes; ++plane)
            for (std::uint32_t top = 0; ok && top < t.height; top += down)
                for (std::uint32_t left = 0; ok && left < t.width; left += across) {
                    std::fill(block.begin(), block.end(), 0);
                    for (std::uint32_t dy = 0; dy < down && top + dy < t.height; ++dy)
                        for (std::uint32_t dx = 0; dx < across && left + dx < t.width; ++dx)
                            for (std::uint16_t s = 0; s < perPixel; ++s)
                                PutSample(block, dy * rowBits + (std::uint64_t(dx) * perPixel + s) * t.bits, t.bits,
                                          sampleOf(left + dx, top + dy, std::uint16_t(plane + s)));
                    ok = t.tile ? TIFFWriteTile(tif, block.data(), left, top, 0, plane) >= 0
                                : TIFFWriteScanline(tif, block.data(), top, plane) >= 0;
                }
        TIFFClose(tif);
    }
    Bytes tiff = ok ? ReadFile(path) : Bytes{};
    unlink(path);
    return tiff;
}

}  // namespace formattest
