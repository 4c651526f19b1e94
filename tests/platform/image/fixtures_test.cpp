// Files made by other programs (ImageMagick, a digital camera) read right.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/image/faceimage.h"
#include "platform/image/faceimagejpg.h"
#include "tests/platform/image/testpictures.h"

namespace {

std::string Fixture(const char* name)
{
    // Fixtures are found under the source tree, so the test can be run from any directory.
    return std::string(ORVANE_SOURCE_DIR) + "/tests/platform/image/fixtures/" + name;
}

}  // namespace

TEST(ImageFixtures, EveryFormatReadsTheSamePicture)
{
    // One 24 x 16 picture of 48 colours written by ImageMagick in each format.
    const CFaceImage source(Fixture("im_source.png").c_str(), FORMAT_PNG);
    ASSERT_TRUE(source.IsValid()) << source.GetLastError();
    struct Case { const char* file; int type; int bpp; };
    const Case cases[] = {{"im_true.bmp", FORMAT_BMP, 24}, {"im_palette.bmp", FORMAT_BMP, 8},
                          {"im.gif", FORMAT_GIF, 8},       {"im_lzw.tif", FORMAT_TIF, 24},
                          {"im_alpha16.png", FORMAT_PNG, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Found by content, as the image file dialog's preview does.
        CFaceImage image(Fixture(c.file).c_str(), FORMAT_UNKNOWN);
        ASSERT_TRUE(image.IsValid()) << image.GetLastError();
        EXPECT_EQ(image.GetType(), c.type);
        EXPECT_EQ(image.GetBpp(), c.bpp);
        EXPECT_TRUE(SamePixels(image, source));
    }
    CFaceImage alpha(Fixture("im_alpha16.png").c_str(), FORMAT_PNG);
    ASSERT_TRUE(alpha.AlphaIsValid());
    // The alpha is allowed one level of error either way around 128.
    EXPECT_NEAR(alpha.AlphaGet(3, 3), 128, 1);

    CFaceImage jpeg(Fixture("im.jpg").c_str(), FORMAT_JPG);
    ASSERT_TRUE(jpeg.IsValid()) << jpeg.GetLastError();
    // JPEG is lossy, so only a PSNR floor is required, not equal pixels.
    EXPECT_GT(Psnr(jpeg, source), 30.0);
}

TEST(ImageFixtures, FramesAndPagesOfOtherWriters)
{
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (const char* file : {"im_anim.gif", "im_pages.tif"}) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::string(file) + " frame " + std::to_string(i));
            CFaceImage image;
            // The frame is chosen before Load, and Load then decodes that frame.
            image.SetFrame(i);
            ASSERT_TRUE(image.Load(Fixture(file).c_str(), FORMAT_UNKNOWN)) << image.GetLastError();
            EXPECT_EQ(image.GetNumFrames(), 3);
            EXPECT_EQ(image.GetWidth(), 10);
            // Each frame is one solid colour, checked at two opposite corners.
            EXPECT_EQ(RGBQUADtoRGB(image.GetPixelColor(9, 7)), colours[i]);
            EXPECT_EQ(RGBQUADtoRGB(image.GetPixelColor(0, 0)), colours[i]);
        }
    }
    CFaceImage anim;
    anim.Load(Fixture("im_anim.gif").c_str(), FORMAT_GIF);
    EXPECT_EQ(anim.GetFrameDelay(), 20);
}

TEST(ImageFixtures, ExifOfACameraPicture)
{
    const std::string path = std::string(ORVANE_TEST_DATA) + "/photos/caltech_image_0001.jpg";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    CFaceImageJPG jpg;
    // DecodeExif reads from an open file handle, so the handle is closed only after it returns.
    ASSERT_TRUE(jpg.DecodeExif(file));
    std::fclose(file);
    const CFaceImageJPG::EXIFINFO& info = jpg.GetExifInfo();
    EXPECT_TRUE(info.IsExif);
    EXPECT_EQ(info.CameraMake, "EASTMAN KODAK COMPANY");
    EXPECT_EQ(info.CameraModel, "KODAK DC280 ZOOM DIGITAL CAMERA");
    EXPECT_EQ(info.DateTime, "2000:03:23 12:13:59");
    EXPECT_EQ(info.Version, "0210");
    EXPECT_EQ(info.Width, 448);
    EXPECT_EQ(info.Height, 296);
    EXPECT_EQ(info.IsColor, 1);
    EXPECT_EQ(info.Process, 192);
    EXPECT_EQ(info.FlashUsed, 1);
    EXPECT_EQ(info.MeteringMode, 1);
    EXPECT_FLOAT_EQ(info.ExposureTime, 1.0f / 30);
    EXPECT_FLOAT_EQ(info.ApertureFNumber, 3.8f);
    EXPECT_FLOAT_EQ(info.FocalLength, 12.6f);
    EXPECT_EQ(info.Orientation, 1);
}

TEST(ImageFixtures, ExifOfAFileWithoutIt)
{
    CFaceImage image = MakeSmooth(20, 10);
    CImageMemFile file;
    file.Open();
    // Encoding to a memory file yields a JPEG with no EXIF block. The file is rewound before
    // reading it back.
    ASSERT_TRUE(image.Encode(&file, FORMAT_JPG));
    file.Seek(0, SEEK_SET);
    CFaceImageJPG jpg;
    EXPECT_FALSE(jpg.DecodeExif(&file));
    EXPECT_FALSE(jpg.GetExifInfo().IsExif);
    // Even without EXIF the frame header is read, so the width is still 20.
    EXPECT_EQ(jpg.GetExifInfo().Width, 20);  // the frame is read all the same
    // FlashUsed stays at -1 when the file has no flash tag.
    EXPECT_EQ(jpg.GetExifInfo().FlashUsed, -1);
    // Four bytes that are not a JPEG must be refused.
    CImageMemFile junk(reinterpret_cast<std::uint8_t*>(const_cast<char*>("junk")), 4);
    EXPECT_FALSE(jpg.DecodeExif(&junk));
}

TEST(ImageFixtures, ExifNumbersPastIntSaturate)
{
    // LONG and RATIONAL values of 3e9 to 4.3e9 where the reader keeps an int,
    // and resolutions of 1/4e9 and 4e9.
    std::FILE* file = std::fopen(Fixture("exif-out-of-range.jpg").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    CFaceImageJPG jpg;
    ASSERT_TRUE(jpg.DecodeExif(file));
    std::fclose(file);
    const CFaceImageJPG::EXIFINFO& info = jpg.GetExifInfo();
    // Each int field that receives a value above its range is capped at INT_MAX.
    for (int value : {info.Orientation, info.FlashUsed, info.ISOequivalent, info.Whitebalance, info.MeteringMode,
                      info.ExposureProgram, info.CompressionLevel})
        EXPECT_EQ(value, INT_MAX);
    // An unknown unit number gives 0, and the values that depend on it stay 0.
    EXPECT_EQ(info.ResolutionUnit, 0.0f);   // no unit of that number
    EXPECT_EQ(info.FocalplaneUnits, 0.0f);
    EXPECT_EQ(info.CCDWidth, 0.0f);
    // The exposure bias is capped at the lowest int.
    EXPECT_FLOAT_EQ(info.ExposureBias, -2147483648.0f);
    EXPECT_FLOAT_EQ(info.FocalLength, 4e9f);
    // The width comes from the picture itself.
    EXPECT_EQ(info.Width, 4);
}
