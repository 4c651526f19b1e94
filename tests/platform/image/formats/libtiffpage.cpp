/*
 * Builds TIFF files by driving libtiff's own writer through a temporary file and reading the
 * result back. LibtiffPage sets the tags from a TiffLayout, then fills one scanline or tile buffer
 * at a time from the SampleOf callback, writing it whole or, for the chunk numbered cutChunk, only
 * half of it through WriteHalf. NoiseTiff supplies a hashed sample function. WithByteCount patches
 * a strip or tile byte count in the finished bytes afterwards.
 */
#include "tests/platform/image/formats/libtiffpage.h"

#include "tests/support/testtempdir.h"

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
        // Sub-byte samples are ORed in from the most significant end, so the block must start
        // zeroed: with bits 1 and at % 8 = 3 the shift is 8 - 1 - 3 = 4.
        const unsigned shift = unsigned(8 - bits - at % 8);
        *byte = std::uint8_t(*byte | (value & ((1u << bits) - 1)) << shift);
    }
}

// Writes the first half of an uncompressed strip of one row, or of a tile, as
// it stands in the file.
bool WriteHalf(TIFF* tif, const TiffLayout& t, std::uint32_t rowsPerStrip, std::uint32_t chunk, Bytes& block)
{
    // A raw write skips the codec, so only an uncompressed chunk can be halved; returning false
    // leaves the whole page empty.
    if (t.compression != COMPRESSION_NONE) return false;
    if (t.tile) return TIFFWriteRawTile(tif, chunk, block.data(), TIFFTileSize(tif) / 2) >= 0;
    // The strip before may wait in libtiff's buffer: it goes first.
    return rowsPerStrip == 1 && TIFFFlushData(tif) &&
           TIFFWriteRawStrip(tif, chunk, block.data(), TIFFScanlineSize(tif) / 2) >= 0;
}

}  // namespace

Bytes LibtiffPage(const TiffLayout& t, std::uint32_t rowsPerStrip, const SampleOf& sampleOf, std::uint32_t cutChunk)
{
    std::string pattern = TestTempDir() + "/libtiff-XXXXXX";
    char* path = pattern.data();
    // mkstemp only reserves a unique name; the descriptor is closed because TIFFOpen reopens the
    // file by path.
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
        // A zero tileLength gives square tiles.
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
        // Each row of the block is rounded up to whole bytes: 29 one-bit grey samples take 29
        // bits, stored as 32.
        const std::uint64_t rowBits = (std::uint64_t(across) * perPixel * t.bits + 7) / 8 * 8;
        // At least one byte, so that data() and the indexing in PutSample have storage even when
        // libtiff reports a size of zero.
        Bytes block(size_t(std::max<tmsize_t>(t.tile ? TIFFTileSize(tif) : TIFFScanlineSize(tif), 1)));
        for (std::uint16_t plane = 0; ok && plane < planes; ++plane)
            for (std::uint32_t top = 0; ok && top < t.height; top += down)
                for (std::uint32_t left = 0; ok && left < t.width; left += across) {
                    // Clearing also leaves zeros where a tile reaches past the picture's right or
                    // bottom edge.
                    std::fill(block.begin(), block.end(), 0);
                    for (std::uint32_t dy = 0; dy < down && top + dy < t.height; ++dy)
                        for (std::uint32_t dx = 0; dx < across && left + dx < t.width; ++dx)
                            for (std::uint16_t s = 0; s < perPixel; ++s)
                                PutSample(block, dy * rowBits + (std::uint64_t(dx) * perPixel + s) * t.bits, t.bits,
                                          sampleOf(left + dx, top + dy, std::uint16_t(plane + s)));
                    // Strips are written one scanline at a time, so the strip index comes from the
                    // top row; several rows share a strip when rowsPerStrip > 1.
                    const std::uint32_t chunk =
                        t.tile ? TIFFComputeTile(tif, left, top, 0, plane) : TIFFComputeStrip(tif, top, plane);
                    ok = chunk == cutChunk ? WriteHalf(tif, t, rowsPerStrip, chunk, block)
                         : t.tile          ? TIFFWriteTile(tif, block.data(), left, top, 0, plane) >= 0
                                           : TIFFWriteScanline(tif, block.data(), top, plane) >= 0;
                }
        TIFFClose(tif);
    }
    // The temporary file is removed whether or not the write succeeded.
    Bytes tiff = ok ? ReadFile(path) : Bytes{};
    unlink(path);
    return tiff;
}

Bytes NoiseTiff(const TiffLayout& layout, std::uint32_t rowsPerStrip, std::uint32_t cutChunk)
{
    const auto noise = [](std::uint32_t x, std::uint32_t y, std::uint16_t s) {
        // PutSample keeps only the low `bits` bits of this hash.
        std::uint32_t h = x * 73856093u ^ y * 19349663u ^ s * 83492791u;
        h ^= h >> 13;
        h *= 0x5BD1E995u;
        return h ^ h >> 15;
    };
    return LibtiffPage(layout, rowsPerStrip, noise, cutChunk);
}

Bytes WithByteCount(Bytes tiff, std::uint32_t chunk, std::uint32_t count)
{
    // "II" marks little-endian; anything else is read as big-endian.
    const bool little = tiff.size() > 8 && tiff[0] == 'I';
    // Maps byte i (least significant first) of a field at offset to its place in the file.
    const auto at = [&](size_t offset, int bytes, int i) { return offset + size_t(little ? i : bytes - 1 - i); };
    const auto get = [&](size_t offset, int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint32_t(tiff.at(at(offset, bytes, i))) << (8 * i);
        return v;
    };
    // Only the first directory, whose offset sits at byte 4, is patched.
    const std::uint32_t ifd = get(4, 4);
    for (std::uint32_t e = 0, entries = get(ifd, 2); e < entries; ++e) {
        const size_t entry = ifd + 2 + 12 * size_t(e);
        const std::uint32_t tag = get(entry, 2), type = get(entry + 2, 2), values = get(entry + 4, 4);
        if (tag != TIFFTAG_STRIPBYTECOUNTS && tag != TIFFTAG_TILEBYTECOUNTS) continue;
        const int bytes = type == TIFF_SHORT ? 2 : 4;
        // The counts sit in the entry's own 4-byte value field when they fit: for example, two
        // SHORT counts. Otherwise that field holds their offset.
        const size_t first = values * bytes <= 4 ? entry + 8 : get(entry + 8, 4);
        for (int i = 0; i < bytes; ++i)
            tiff.at(at(first + size_t(chunk) * bytes, bytes, i)) = std::uint8_t(count >> (8 * i));
    }
    return tiff;
}

}  // namespace formattest
