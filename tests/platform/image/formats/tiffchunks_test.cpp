// The bound on TIFF strips and tiles has two sides, met here in one table:
// real files, made with libtiff, load with the pixels of their compressed
// twin; files whose strips or tiles cannot hold their picture (tiny files
// with many strips or tiles and short lists, pieces cut short) are refused
// before the picture is set up, in a child that measures what that costs.
#include "tests/platform/image/formats/declaredtiff.h"
#include "tests/platform/image/formats/decodechild.h"
#include "tests/platform/image/formats/formatsupport.h"
#include "tests/platform/image/formats/libtiffpage.h"

#include <gtest/gtest.h>


using namespace formattest;

namespace {

TiffLayout Tiled(TiffLayout layout)
{
    layout.tile = 16;
    return layout;
}

TiffLayout Lzw(TiffLayout layout)
{
    layout.compression = COMPRESSION_LZW;
    return layout;
}

}  // namespace

TEST(TiffChunks, RealFilesLoadAndFilesThatCannotHoldTheirPictureAreRefusedAtOnce)
{
    const TiffLayout rgb{130, 66, 8, 3}, rgb16{130, 66, 16, 3}, grey16{130, 66, 16, 1};
    const TiffLayout planarRgb{130, 66, 8, 3, true}, planarRgb16{130, 66, 16, 3, true};
    const std::uint32_t tilesPerPlane = 9 * 5;
    const std::uint32_t held = 800;  // bytes of the one listed strip or tile of a tiny file
    const struct {
        const char* what;
        Bytes file;
        Bytes twin;  // none: refused at once
    } cases[] = {
        // Real files: uncompressed strips of one row, uncompressed 16 x 16 tiles.
        {"RGB in one-row strips", NoiseTiff(rgb, 1), NoiseTiff(Lzw(rgb), 1)},
        {"16-bit grey in one-row strips", NoiseTiff(grey16, 1), NoiseTiff(Lzw(grey16), 1)},
        {"planar RGB in one-row strips", NoiseTiff(planarRgb, 1), NoiseTiff(Lzw(planarRgb), 1)},
        {"16-bit planar RGB in one-row strips", NoiseTiff(planarRgb16, 1), NoiseTiff(Lzw(planarRgb16), 1)},
        {"RGB in 16 x 16 tiles", NoiseTiff(Tiled(rgb)), NoiseTiff(Lzw(Tiled(rgb)))},
        {"16-bit grey in 16 x 16 tiles", NoiseTiff(Tiled(grey16)), NoiseTiff(Lzw(Tiled(grey16)))},
        {"planar RGB in 16 x 16 tiles", NoiseTiff(Tiled(planarRgb)), NoiseTiff(Lzw(Tiled(planarRgb)))},
        // Real files whose writer got a count wrong: each strip's own bytes
        // are all there, and libtiff reads them whole from their offsets.
        {"planar RGB, strip 8 said to hold 100 of its 1040 bytes", WithByteCount(NoiseTiff(planarRgb, 8), 7, 100),
         NoiseTiff(planarRgb, 8)},
        {"16-bit planar RGB, strip 8 said to hold 200 of its 2080 bytes",
         WithByteCount(NoiseTiff(planarRgb16, 8), 7, 200), NoiseTiff(planarRgb16, 8)},
        {"16-bit grey, strip 4 said to hold 200 of its 2080 bytes", WithByteCount(NoiseTiff(grey16, 8), 3, 200),
         NoiseTiff(grey16, 8)},
        {"16-bit grey, the last strip said to hold 1 byte", WithByteCount(NoiseTiff(grey16, 8), 8, 1),
         NoiseTiff(grey16, 8)},
        // Tiny files whose lists have one entry for up to a million strips or
        // tiles (libtiff pads them with empty entries); the one holds more
        // bytes than a strip or tile needs.
        {"16-bit grey 256 x 1000000 in one-row strips", DeclaredTiff({256, 1000000, 16, 1}, 1, 1, held), {}},
        {"grey 256 x 1000000 in one-row strips", DeclaredTiff({256, 1000000, 8, 1}, 1, 1, held), {}},
        {"RGB 256 x 300000 in one-row strips", DeclaredTiff({256, 300000, 8, 3}, 1, 1, held), {}},
        {"planar RGB 256 x 300000 in one-row strips", DeclaredTiff({256, 300000, 8, 3, true}, 1, 1, held), {}},
        {"16-bit planar RGB 256 x 300000 in one-row strips", DeclaredTiff({256, 300000, 16, 3, true}, 1, 1, held), {}},
        {"16-bit grey 16000 x 16000 in 16 x 16 tiles", DeclaredTiff(Tiled({16000, 16000, 16, 1}), 0, 1, held), {}},
        {"RGB 8192 x 8192 in 16 x 16 tiles", DeclaredTiff(Tiled({8192, 8192, 8, 3}), 0, 1, held), {}},
        {"planar RGB 8192 x 8192 in 16 x 16 tiles", DeclaredTiff(Tiled({8192, 8192, 8, 3, true}), 0, 1, held), {}},
        {"JPEG-compressed RGB 16000 x 16000 in 16 x 16 tiles",
         DeclaredTiff(Tiled({16000, 16000, 8, 3, false, COMPRESSION_JPEG}), 0, 1, held), {}},
        // A strip or tile holding half its bytes, with an honest count: what
        // follows is the next one's, or the directory.
        {"16-bit RGB in one-row strips, strip 34 holding 390 of its 780 bytes", NoiseTiff(rgb16, 1, 33), {}},
        {"RGB 448 x 296 in 16 x 16 tiles, the first holding half its bytes",
         NoiseTiff(Tiled({448, 296, 8, 3}), 16, 0), {}},
        {"16-bit grey in one-row strips, the last holding half its bytes", NoiseTiff(grey16, 1, 65), {}},
        {"planar RGB in 16 x 16 tiles, a green one holding half its bytes",
         NoiseTiff(Tiled(planarRgb), 16, tilesPerPlane + 20), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        if (c.twin.empty())
            ExpectRefusedCheaply(c.file, FORMAT_TIF, "truncated");
        else
            ExpectLoadsLikeItsTwin(c.file, c.twin, ".tif");
    }
}
