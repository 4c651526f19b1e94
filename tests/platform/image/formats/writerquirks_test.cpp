// Files as other programs leave them, which libtiff's tools, ImageMagick and
// djpeg open: each loads with the pixels of its intact twin (the same picture
// whole, in strips or uncompressed), through Load and through the preview.
#include "tests/platform/image/formats/formatsupport.h"
#include "tests/platform/image/formats/libtiffpage.h"
#include "platform/image/previewload.h"
#include "tests/support/testtempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

using namespace formattest;

namespace {

// Samples without a pattern a decoder could get right by chance.
std::uint32_t Noise(std::uint32_t x, std::uint32_t y, std::uint16_t s)
{
    std::uint32_t h = x * 73856093u ^ y * 19349663u ^ s * 83492791u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ h >> 15;
}

Bytes NoiseTiff(const TiffLayout& layout, std::uint32_t rowsPerStrip = 16)
{
    return LibtiffPage(layout, rowsPerStrip, Noise);
}

// The TIFF with the byte count of one strip or tile set to count, as a
// writer that gets it wrong leaves it.
Bytes WithByteCount(Bytes tiff, std::uint32_t chunk, std::uint32_t count)
{
    const bool little = tiff.size() > 8 && tiff[0] == 'I';
    const auto at = [&](size_t offset, int bytes, int i) { return offset + size_t(little ? i : bytes - 1 - i); };
    const auto get = [&](size_t offset, int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint32_t(tiff.at(at(offset, bytes, i))) << (8 * i);
        return v;
    };
    const std::uint32_t ifd = get(4, 4);
    for (std::uint32_t e = 0, entries = get(ifd, 2); e < entries; ++e) {
        const size_t entry = ifd + 2 + 12 * size_t(e);
        const std::uint32_t tag = get(entry, 2), type = get(entry + 2, 2), values = get(entry + 4, 4);
        if (tag != TIFFTAG_STRIPBYTECOUNTS && tag != TIFFTAG_TILEBYTECOUNTS) continue;
        const int bytes = type == TIFF_SHORT ? 2 : 4;
        const size_t first = values * bytes <= 4 ? entry + 8 : get(entry + 8, 4);
        for (int i = 0; i < bytes; ++i)
            tiff.at(at(first + size_t(chunk) * bytes, bytes, i)) = std::uint8_t(count >> (8 * i));
    }
    return tiff;
}

Bytes Jpeg(CFaceImage picture, bool progressive)
{
    if (progressive) picture.SetCodecOption(16, FORMAT_JPG);
    return EncodeToBytes(picture, FORMAT_JPG);
}

Bytes CutShort(Bytes data, size_t bytes)
{
    data.resize(data.size() - std::min(bytes, data.size()));
    return data;
}

// A progressive JPEG up to the start of its last scan.
Bytes BeforeLastScan(Bytes jpg)
{
    const Bytes sos = {0xFF, 0xDA};
    jpg.erase(std::find_end(jpg.begin(), jpg.end(), sos.begin(), sos.end()), jpg.end());
    return jpg;
}

// The picture through Load (side 0) or through the preview loader at side:
// empty when it loads, else the reason.
std::string Read(const std::string& path, int side, CFaceImage& image)
{
    if (side == 0) return image.Load(path.c_str()) ? "" : image.GetLastError();
    PreviewPicture preview;
    if (!LoadPreviewPicture(path.c_str(), side, preview)) return preview.image.GetLastError();
    image = std::move(preview.image);
    return "";
}

// Load, and the preview at a side that JPEG decodes at half size.
constexpr int kSides[] = {0, 64};

}  // namespace

TEST(FilesOtherProgramsOpen, LoadWithThePixelsOfTheirIntactTwin)
{
    const TiffLayout planarRgb{16, 40, 8, 3, true}, planarRgb16{16, 40, 16, 3, true}, grey16{16, 40, 16, 1};
    const TiffLayout wideGrey{203, 150, 16, 1}, greyAlpha{203, 150, 8, 2};
    const TiffLayout tiledPlanarRgb{100, 90, 8, 3, true, COMPRESSION_NONE, 32, 48};
    const TiffLayout tiledBlackWhite{100, 90, 1, 1, false, COMPRESSION_NONE, 64};
    const auto tiled = [](TiffLayout layout, std::uint32_t side) {
        layout.tile = side;
        return layout;
    };
    const auto strips = [](TiffLayout layout) {
        layout.tile = layout.tileLength = 0;
        return layout;
    };
    CFaceImage photo = MakeSmoothPicture(203, 150), greyPhoto = photo;
    greyPhoto.GrayScale();
    const Bytes jpg = Jpeg(photo, false), progressive = Jpeg(photo, true), greyProgressive = Jpeg(greyPhoto, true);
    const struct {
        const char* what;
        Bytes file, twin;
        const char* extension;
    } cases[] = {
        // Uncompressed strips, which libtiff reads whole from their offsets
        // whatever their byte counts say.
        {"planar RGB TIFF, strip 8 said to hold 100 of its 128 bytes",
         WithByteCount(NoiseTiff(planarRgb, 8), 7, 100), NoiseTiff(planarRgb, 8), ".tif"},
        {"16-bit planar RGB TIFF, strip 8 said to hold 200 of its 256 bytes",
         WithByteCount(NoiseTiff(planarRgb16, 8), 7, 200), NoiseTiff(planarRgb16, 8), ".tif"},
        {"16-bit grey TIFF, strip 4 said to hold 200 of its 256 bytes",
         WithByteCount(NoiseTiff(grey16, 8), 3, 200), NoiseTiff(grey16, 8), ".tif"},
        // A copy cut two bytes short: every line is there.
        {"JPEG without its end marker", CutShort(jpg, 2), jpg, ".jpg"},
        {"progressive JPEG without its end marker", CutShort(progressive, 2), progressive, ".jpg"},
        {"progressive grey JPEG without its end marker", CutShort(greyProgressive, 2), greyProgressive, ".jpg"},
        // Grey of more than a byte a pixel, in tiles cut by the picture's
        // right edge (tiles of whole kibibytes: nothing else at stake).
        {"16-bit grey TIFF in 64 x 64 tiles", NoiseTiff(tiled(wideGrey, 64)), NoiseTiff(wideGrey), ".tif"},
        {"grey TIFF with alpha in 64 x 64 tiles", NoiseTiff(tiled(greyAlpha, 64)), NoiseTiff(greyAlpha), ".tif"},
        // Uncompressed tiles of other sizes, as tiffcp -c none -t writes them.
        {"planar RGB TIFF in uncompressed 32 x 48 tiles", NoiseTiff(tiledPlanarRgb), NoiseTiff(strips(tiledPlanarRgb)),
         ".tif"},
        {"1-bit TIFF in uncompressed 64 x 64 tiles", NoiseTiff(tiledBlackWhite), NoiseTiff(strips(tiledBlackWhite)),
         ".tif"},
    };
    const std::string& dir = TestTempDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        ASSERT_FALSE(c.twin.empty());
        const std::string path = WriteFile(dir + "/file" + c.extension, c.file);
        const std::string twinPath = WriteFile(dir + "/twin" + c.extension, c.twin);
        for (const int side : kSides) {
            SCOPED_TRACE(side ? "through the preview" : "through Load");
            CFaceImage got, want;
            ASSERT_EQ(Read(twinPath, side, want), "");
            const std::string error = Read(path, side, got);
            EXPECT_EQ(error, "");
            if (error.empty()) {
                EXPECT_EQ(Difference(got, want, true), "");
            }
        }
    }

    // A JPEG that lost picture data stays refused.
    const struct {
        const char* what;
        Bytes file;
    } cutShort[] = {
        {"JPEG cut three bytes short", CutShort(jpg, 3)},
        {"JPEG cut in half", CutShort(jpg, jpg.size() / 2)},
        {"progressive JPEG without its last scan", BeforeLastScan(progressive)},
        {"progressive grey JPEG cut three bytes short", CutShort(greyProgressive, 3)},
    };
    for (const auto& c : cutShort) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteFile(dir + "/cut.jpg", c.file);
        for (const int side : kSides) {
            CFaceImage got;
            EXPECT_NE(Read(path, side, got).find("truncated"), std::string::npos) << (side ? "preview" : "Load");
        }
    }
}
