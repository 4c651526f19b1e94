// Files written by another program (ImageMagick), compared with that
// program's own reading of them (a PNG beside each file, read by Qt).
#include "tests/platform/image/formats/formatsupport.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace formattest;

namespace {

// One file to check: it is read as type, using entry frame, and compared with the PNG named by
// reference in the same directory.
struct Fixture {
    const char* file;
    int type;
    int frame;
    const char* reference;
};

const Fixture kFixtures[] = {
    {"im-plain.ppm", FORMAT_PNM, 0, "im-plain.ppm.png"},
    {"im.pgm", FORMAT_PNM, 0, "im.pgm.png"},
    {"im-16.pgm", FORMAT_PNM, 0, "im-16.pgm.png"},
    {"im.pbm", FORMAT_PNM, 0, "im.pbm.png"},
    {"im-alpha.tga", FORMAT_TGA, 0, "im-alpha.tga.png"},
    {"im-rle.tga", FORMAT_TGA, 0, "im-rle.tga.png"},
    {"im-24.pcx", FORMAT_PCX, 0, "im-24.pcx.png"},
    {"im-8.pcx", FORMAT_PCX, 0, "im-8.pcx.png"},
    {"im.wbmp", FORMAT_WBMP, 0, "im.wbmp.png"},
    {"im.ras", FORMAT_RAS, 0, "im.ras.png"},
    {"im-8rle.ras", FORMAT_RAS, 0, "im-8rle.ras.png"},
    {"im.pgx", FORMAT_PGX, 0, "im.pgx.png"},
    {"im.jp2", FORMAT_JP2, 0, "im.jp2.png"},
    {"im.j2c", FORMAT_JPC, 0, "im.j2c.png"},
    {"im-32.ico", FORMAT_ICO, 0, "im-32.ico.png"},
    {"im-8.cur", FORMAT_ICO, 0, "im-8.cur.png"},
    {"im-multi.ico", FORMAT_ICO, 0, "im-multi.ico.png"},   // PNG-compressed entry
    {"im-multi.ico", FORMAT_ICO, 1, "im-multi.ico-1.png"}, // bitmap entry
};

class FixtureTest : public testing::TestWithParam<Fixture> {};

TEST_P(FixtureTest, ReadsAsTheWriterDoes)
{
    const Fixture& f = GetParam();
    // Converting to ARGB32 gives every reference a real alpha value, 255 wherever the PNG has no
    // alpha.
    const QImage reference = QImage(QString::fromStdString(FixturePath(f.reference))).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(reference.isNull());
    // Each file is loaded once by its own type and once by FORMAT_UNKNOWN; either way the kit must
    // report the fixture's type.
    for (const int readAs : {f.type, int(FORMAT_UNKNOWN)}) {
        CFaceImage image;
        // The frame is set before Load, which uses it to pick the entry.
        image.SetFrame(f.frame);
        ASSERT_TRUE(image.Load(FixturePath(f.file).c_str(), readAs)) << f.file << ": " << image.GetLastError();
        EXPECT_EQ(image.GetType(), f.type);
        ASSERT_EQ(image.GetWidth(), reference.width());
        ASSERT_EQ(image.GetHeight(), reference.height());
        // Stops after three mismatches per read to keep the output short; the counter restarts for
        // each way of reading.
        int mismatches = 0;
        for (int fy = 0; fy < reference.height() && mismatches < 3; ++fy) {
            for (int x = 0; x < reference.width() && mismatches < 3; ++x) {
                // fy counts from the top; with height 19, fy 0 is kit row 18.
                const int y = image.GetHeight() - 1 - fy; // kit rows count from the bottom
                const QRgb want = reference.pixel(x, fy);
                const RGBQUAD got = image.GetPixelColor(x, y, false);
                // An image with no alpha channel counts as opaque, 255, at every pixel.
                const int alpha = image.AlphaIsValid() ? image.AlphaGet(x, y) : 255;
                // Fully transparent pixels have no colour worth comparing.
                const bool colourMatters = qAlpha(want) != 0;
                // Alpha is always compared, even where colour is ignored.
                if ((colourMatters && (got.rgbRed != qRed(want) || got.rgbGreen != qGreen(want) || got.rgbBlue != qBlue(want))) ||
                    alpha != qAlpha(want)) {
                    ADD_FAILURE() << f.file << " pixel (" << x << ", " << fy << " from the top): " << int(got.rgbRed) << ","
                                  << int(got.rgbGreen) << "," << int(got.rgbBlue) << "," << alpha << " want " << qRed(want)
                                  << "," << qGreen(want) << "," << qBlue(want) << "," << qAlpha(want);
                    ++mismatches;
                }
            }
        }
    }
}

// Test names are the file and frame with every non-alphanumeric character turned into '_':
// im-multi.ico frame 1 becomes im_multi_ico_1. The frame keeps the two im-multi.ico cases apart.
INSTANTIATE_TEST_SUITE_P(ImageMagick, FixtureTest, testing::ValuesIn(kFixtures), [](const auto& info) {
    std::string name = std::string(info.param.file) + "_" + std::to_string(info.param.frame);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

TEST(FixtureFrames, IconReportsItsEntries)
{
    CFaceImage image;
    ASSERT_TRUE(image.Load(FixturePath("im-multi.ico").c_str(), FORMAT_ICO));
    EXPECT_EQ(image.GetNumFrames(), 2);
    // Frames count from 0, so with two entries frame 2 is out of range and Load must fail with a
    // reason.
    image.SetFrame(2);
    EXPECT_FALSE(image.Load(FixturePath("im-multi.ico").c_str(), FORMAT_ICO));
    EXPECT_NE(std::string(image.GetLastError()), "");
}

} // namespace
