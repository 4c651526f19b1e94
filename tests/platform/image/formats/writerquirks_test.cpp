// Files as other programs leave them, which libtiff's tools, ImageMagick and
// djpeg open: each loads with the pixels of its intact twin (the same picture
// whole, in strips or uncompressed), through Load and through the preview.
#include "tests/platform/image/formats/formatsupport.h"
#include "tests/platform/image/formats/libtiffpage.h"
#include "tests/support/testtempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace formattest;

namespace {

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

}  // namespace

TEST(FilesOtherProgramsOpen, LoadWithThePixelsOfTheirIntactTwin)
{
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectLoadsLikeItsTwin(c.file, c.twin, c.extension);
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
        const std::string path = WriteFile(TestTempDir() + "/cut.jpg", c.file);
        for (const int side : kReadSides) {
            CFaceImage got;
            EXPECT_NE(ReadPicture(path, side, got).find("truncated"), std::string::npos) << (side ? "preview" : "Load");
        }
    }
}
