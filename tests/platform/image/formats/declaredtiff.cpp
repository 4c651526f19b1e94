/*
 * Builds a little-endian TIFF file in memory whose header fields say whatever the layout asks for.
 * The pixel chunks go first, at offset 8 and all zeros, so their offsets are known before the
 * single image directory that follows them. Values too long for the four bytes of an entry go
 * after the directory. The number of chunks comes from the layout (tiles across times tiles or
 * strips down, times samples when planar), unless listed asks for fewer.
 */
#include "tests/platform/image/formats/declaredtiff.h"

#include <algorithm>
#include <vector>

namespace formattest {

Bytes DeclaredTiff(const TiffLayout& t, std::uint32_t rowsPerStrip, std::uint32_t listed, std::uint32_t chunkBytes)
{
    // These are the TIFF field types SHORT (16 bits) and LONG (32 bits).
    constexpr std::uint16_t kShort = 3, kLong = 4;
    // Tiles per row, rounded up: width 100 with 16-pixel tiles gives 7. A stripped page counts one
    // strip across.
    const std::uint32_t across = t.tile ? (t.width + t.tile - 1) / t.tile : 1;
    // Rows per chunk come from the tile side, else from rowsPerStrip, else from the whole height,
    // which makes one strip per plane.
    const std::uint32_t rows = t.tile ? t.tile : rowsPerStrip ? rowsPerStrip : t.height;
    const std::uint32_t down = (t.height + rows - 1) / rows;
    // With separate planes each sample has its own set of chunks: 7 across, 4 down and 3 samples
    // make 84.
    const std::uint32_t all = across * down * (t.planar ? t.samples : 1);
    // listed can lower the count but never raise it above what the layout needs.
    const std::uint32_t chunks = listed ? std::min(listed, all) : all;
    // The pixel data first, at offset 8, so that its offsets are known before the directory.
    std::vector<std::uint32_t> offsets, counts(chunks, chunkBytes);
    // Chunk i starts at 8 + i * chunkBytes; with the default of 16 that is 8, 24, 40 and so on.
    for (std::uint32_t i = 0; i < chunks; ++i) offsets.push_back(8 + i * chunkBytes);
    struct Entry {
        std::uint16_t tag, type;
        std::vector<std::uint32_t> values;
    };
    // Entries are added in rising tag order, which TIFF requires of a directory: width, height,
    // bits per sample, compression and photometric interpretation.
    std::vector<Entry> entries = {
        {256, kLong, {t.width}},
        {257, kLong, {t.height}},
        {258, kShort, std::vector<std::uint32_t>(t.samples, t.bits)},
        {259, kShort, {t.compression}},
        {262, kShort, {t.samples == 3 ? 2u : 1u}},  // RGB, or grey with black at zero
    };
    // A stripped page lists its strips under tags 273/279, a tiled one its tiles under 324/325,
    // using the same offset and count lists.
    if (!t.tile) entries.push_back({273, kLong, offsets});
    entries.push_back({277, kShort, {t.samples}});
    if (!t.tile) {
        entries.push_back({278, kLong, {rows}});
        entries.push_back({279, kLong, counts});
    }
    entries.push_back({284, kShort, {t.planar ? 2u : 1u}});
    if (t.tile) {
        entries.push_back({322, kLong, {t.tile}});
        entries.push_back({323, kLong, {t.tile}});
        entries.push_back({324, kLong, offsets});
        entries.push_back({325, kLong, counts});
    }
    const std::uint32_t ifd = 8 + chunks * chunkBytes;
    Bytes tiff = {'I', 'I', 42, 0};
    PutU32LE(tiff, ifd);
    // Pads the file with zeros up to the directory; these zeros are the chunk data.
    tiff.resize(ifd, 0);
    PutU16LE(tiff, std::uint16_t(entries.size()));
    Bytes beyond;  // values of more than four bytes, after the directory
    // Long values start after the count (2 bytes), 12 bytes per entry and the 4-byte
    // next-directory offset; with 12 entries that is ifd + 134.
    std::uint32_t beyondAt = ifd + 2 + 12 * std::uint32_t(entries.size()) + 4;
    for (const Entry& e : entries) {
        Bytes value;
        for (std::uint32_t v : e.values) e.type == kShort ? PutU16LE(value, v) : PutU32LE(value, v);
        PutU16LE(tiff, e.tag);
        PutU16LE(tiff, e.type);
        PutU32LE(tiff, std::uint32_t(e.values.size()));
        // A value that fits is padded to four bytes and stored in the entry itself; a longer one
        // is replaced by its offset into beyond.
        if (value.size() <= 4) {
            value.resize(4, 0);
            tiff.insert(tiff.end(), value.begin(), value.end());
        } else {
            PutU32LE(tiff, beyondAt + std::uint32_t(beyond.size()));
            beyond.insert(beyond.end(), value.begin(), value.end());
        }
    }
    // A next-directory offset of zero makes this the only page.
    PutU32LE(tiff, 0);
    tiff.insert(tiff.end(), beyond.begin(), beyond.end());
    return tiff;
}

}  // namespace formattest
