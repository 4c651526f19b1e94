// Reading and writing through the codec table: round trips, detection, errors.
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/qtconvert.h"
#include "tests/support/testtempdir.h"
#include "tests/platform/image/testpictures.h"

namespace {

// Encodes image in the given format into an in-memory file and copies the bytes out while the file
// is still alive. An encoding failure returns an empty vector, which callers use as the failure
// signal.
std::vector<std::uint8_t> EncodeToMemory(CFaceImage& image, int type)
{
    CImageMemFile file;
    file.Open();
    if (!image.Encode(&file, type)) return {};
    const std::uint8_t* data = file.GetBuffer(false);
    return std::vector<std::uint8_t>(data, data + file.Size());
}

// Joins the test temporary directory and a file name with a slash.
std::string TestPath(const char* name)
{
    return TestTempDir() + "/" + name;
}

// One row of the round-trip table: how to build the picture, the format to write it in, and what
// reading it back must give.
struct RoundTrip {
    const char* name;
    int type;
    // A plain function pointer, so each row can hold a capture-free lambda and each run builds a
    // fresh picture.
    CFaceImage (*make)();
    double minPsnr;  // 0: lossless, pixels equal
    int bppAfter;    // depth after reading back
};

// The expected depth after reading back matches the source for most rows. The grey rows expect 8
// bits. The jpeg palette row is built as an 8-bit palette picture but expects 24 bits back.
const RoundTrip kRoundTrips[] = {
    {"bmp 1", FORMAT_BMP, [] { return MakeIndexed(21, 7, 1); }, 0, 1},
    {"bmp 4", FORMAT_BMP, [] { return MakeIndexed(21, 7, 4); }, 0, 4},
    {"bmp 8", FORMAT_BMP, [] { return MakeIndexed(21, 7, 8); }, 0, 8},
    {"bmp 24", FORMAT_BMP, [] { return MakeGradient(21, 7); }, 0, 24},
    {"png 1", FORMAT_PNG, [] { return MakeIndexed(21, 7, 1); }, 0, 1},
    {"png 4", FORMAT_PNG, [] { return MakeIndexed(21, 7, 4); }, 0, 4},
    {"png 8", FORMAT_PNG, [] { return MakeIndexed(21, 7, 8); }, 0, 8},
    {"png 24", FORMAT_PNG, [] { return MakeGradient(21, 7); }, 0, 24},
    {"png grey", FORMAT_PNG, [] { auto i = MakeGradient(21, 7); i.GrayScale(); return i; }, 0, 8},
    {"gif 1", FORMAT_GIF, [] { return MakeIndexed(21, 7, 1); }, 0, 1},
    {"gif 4", FORMAT_GIF, [] { return MakeIndexed(21, 7, 4); }, 0, 4},
    {"gif 8", FORMAT_GIF, [] { return MakeIndexed(21, 7, 8); }, 0, 8},
    {"gif true colour", FORMAT_GIF, [] { return MakeGradient(40, 30); }, 0, 24},
    {"tiff 1", FORMAT_TIF, [] { return MakeIndexed(21, 7, 1); }, 0, 1},
    {"tiff 4", FORMAT_TIF, [] { return MakeIndexed(21, 7, 4); }, 0, 4},
    {"tiff 8", FORMAT_TIF, [] { return MakeIndexed(21, 7, 8); }, 0, 8},
    {"tiff 24", FORMAT_TIF, [] { return MakeGradient(21, 7); }, 0, 24},
    {"tiff grey", FORMAT_TIF, [] { auto i = MakeGradient(21, 7); i.GrayScale(); return i; }, 0, 8},
    {"jpeg 24", FORMAT_JPG, [] { return MakeSmooth(64, 48); }, 35, 24},
    {"jpeg grey", FORMAT_JPG, [] { auto i = MakeSmooth(64, 48); i.GrayScale(); return i; }, 35, 8},
    // The palette's banding edges cost a little more.
    {"jpeg palette", FORMAT_JPG, [] { auto i = MakeSmooth(64, 48); i.DecreaseBpp(8, false); return i; }, 30, 24},
};

}  // namespace

// Each case is encoded once at 150 DPI and decoded twice: first naming its format, then with
// FORMAT_UNKNOWN. Content detection must therefore report the same type, depth and pixels as the
// named reader.
TEST(ImageCodecs, RoundTripThroughEveryWritableFormat)
{
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        CFaceImage image = c.make();
        image.SetXDPI(150);
        image.SetYDPI(150);
        std::vector<std::uint8_t> bytes = EncodeToMemory(image, c.type);
        ASSERT_FALSE(bytes.empty()) << image.GetLastError();
        for (int asked : {c.type, static_cast<int>(FORMAT_UNKNOWN)}) {
            CFaceImage back;
            ASSERT_TRUE(back.Decode(bytes.data(), bytes.size(), asked)) << back.GetLastError();
            EXPECT_EQ(back.GetType(), c.type);
            EXPECT_EQ(back.GetBpp(), c.bppAfter);
            if (c.type != FORMAT_GIF) {  // GIF has no resolution
                EXPECT_EQ(back.GetXDPI(), 150);
            }
            std::string where;
            // A zero minPsnr selects exact pixel comparison. The lossy JPEG rows instead need a
            // PSNR above their floor.
            if (c.minPsnr == 0) {
                EXPECT_TRUE(SamePixels(back, image, &where)) << where;
            } else {
                EXPECT_GT(Psnr(back, image), c.minPsnr);
            }
        }
    }
}

TEST(ImageCodecs, AlphaSurvivesPngBmpAndTiff)
{
    // The same alpha round trip is checked for three formats, each decoded with FORMAT_UNKNOWN.
    for (int type : {FORMAT_PNG, FORMAT_BMP, FORMAT_TIF}) {
        CFaceImage image = MakeGradient(9, 5);
        image.AlphaCreate();
        // Row 2 of the alpha channel gets x * 30, so column 7 holds 210.
        for (int x = 0; x < 9; ++x) image.AlphaSet(x, 2, static_cast<std::uint8_t>(x * 30));
        std::vector<std::uint8_t> bytes = EncodeToMemory(image, type);
        CFaceImage back;
        ASSERT_TRUE(back.Decode(bytes.data(), bytes.size(), FORMAT_UNKNOWN)) << back.GetLastError();
        ASSERT_TRUE(back.AlphaIsValid()) << type;
        EXPECT_EQ(back.AlphaGet(7, 2), 210);
        // Row 3 was never set, and must come back as 255, the value the test expects from a newly
        // created channel.
        EXPECT_EQ(back.AlphaGet(7, 3), 255);
        EXPECT_TRUE(SamePixels(back, image));
    }
}

TEST(ImageCodecs, PngPaletteTransparency)
{
    // The transparent palette index must survive a PNG round trip, and the pixel holding that
    // index must convert to a fully transparent Qt pixel.
    CFaceImage image = MakeIndexed(6, 6, 8);
    image.SetTransIndex(3);
    std::vector<std::uint8_t> bytes = EncodeToMemory(image, FORMAT_PNG);
    CFaceImage back;
    ASSERT_TRUE(back.Decode(bytes.data(), bytes.size(), FORMAT_PNG));
    EXPECT_EQ(back.GetTransIndex(), 3);
    EXPECT_EQ(qAlpha(ToQImage(back).pixel(3, 5)), 0);  // index 3 at (3, 0) from the bottom

    // Partial palette alpha comes back as palette alpha.
    CFaceImage soft = MakeIndexed(4, 4, 4);
    // Only entry 2 gets a partial alpha of 100. The loop below makes the other 15 entries of the
    // 16-colour palette opaque.
    RGBQUAD q = soft.GetPaletteColor(2);
    q.rgbReserved = 100;
    soft.SetPaletteColor(2, q);
    soft.AlphaPaletteEnable(true);
    for (int i = 0; i < 16; ++i)
        if (i != 2) {
            RGBQUAD e = soft.GetPaletteColor(static_cast<std::uint8_t>(i));
            e.rgbReserved = 255;
            soft.SetPaletteColor(static_cast<std::uint8_t>(i), e);
        }
    bytes = EncodeToMemory(soft, FORMAT_PNG);
    ASSERT_TRUE(back.Decode(bytes.data(), bytes.size(), FORMAT_PNG));
    EXPECT_TRUE(back.AlphaPaletteIsEnabled());
    EXPECT_EQ(back.GetPaletteColor(2).rgbReserved, 100);
}

TEST(ImageCodecs, JpegOptionsAndQuality)
{
    CFaceImage image = MakeSmooth(128, 96);
    // The same picture at quality 20 must encode smaller than at quality 95.
    image.SetJpegQuality(20);
    const size_t low = EncodeToMemory(image, FORMAT_JPG).size();
    image.SetJpegQuality(95);
    const size_t high = EncodeToMemory(image, FORMAT_JPG).size();
    EXPECT_LT(low, high);
    // With these option bits the test expects a progressive file. It checks this by searching for
    // the progressive start-of-frame marker, 0xFF 0xC2, and still requires 35 dB after decoding.
    image.SetCodecOption(16 | 8, FORMAT_JPG);
    std::vector<std::uint8_t> progressive = EncodeToMemory(image, FORMAT_JPG);
    CFaceImage back;
    ASSERT_TRUE(back.Decode(progressive.data(), progressive.size(), FORMAT_JPG));
    EXPECT_GT(Psnr(back, image), 35.0);
    // Find the progressive start-of-frame marker.
    bool sof2 = false;
    // The bound i + 1 < size keeps the pair read inside the buffer.
    for (size_t i = 0; i + 1 < progressive.size(); ++i) sof2 = sof2 || (progressive[i] == 0xFF && progressive[i + 1] == 0xC2);
    EXPECT_TRUE(sof2);
}

TEST(ImageCodecs, LoadAndSaveFiles)
{
    CFaceImage image = MakeGradient(12, 8);
    const std::string path = TestPath("saved.bmp");
    ASSERT_TRUE(image.Save(path.c_str(), FORMAT_BMP)) << image.GetLastError();
    // The constructor loads with FORMAT_UNKNOWN, so the type must come from the file content.
    CFaceImage loaded(path.c_str(), FORMAT_UNKNOWN);
    ASSERT_TRUE(loaded.IsValid()) << loaded.GetLastError();
    EXPECT_EQ(loaded.GetType(), FORMAT_BMP);
    EXPECT_TRUE(SamePixels(loaded, image));

    // A misnamed file is read by its content.
    const std::string misnamed = TestPath("misnamed.jpg");
    ASSERT_TRUE(image.Save(misnamed.c_str(), FORMAT_PNG));
    // JPEG is asked for, but the bytes are PNG. Load must still succeed and report PNG.
    ASSERT_TRUE(loaded.Load(misnamed.c_str(), FORMAT_JPG)) << loaded.GetLastError();
    EXPECT_EQ(loaded.GetType(), FORMAT_PNG);

    // Errors name the file and the reason.
    EXPECT_FALSE(loaded.Load("/nonexistent/picture.png", FORMAT_PNG));
    // A failed Load leaves the picture invalid, even though it held a picture before.
    EXPECT_FALSE(loaded.IsValid());
    EXPECT_NE(std::string(loaded.GetLastError()).find("/nonexistent/picture.png"), std::string::npos);
    EXPECT_FALSE(image.Save("/nonexistent/dir/out.png", FORMAT_PNG));
    EXPECT_NE(std::string(image.GetLastError()).find("/nonexistent/dir/out.png"), std::string::npos);
    EXPECT_FALSE(image.Save(TestPath("x.wmf").c_str(), FORMAT_WMF));  // read-only format
    // A picture with no pixels cannot be saved.
    CFaceImage empty;
    EXPECT_FALSE(empty.Save(TestPath("empty.png").c_str(), FORMAT_PNG));
}

TEST(ImageCodecs, FullDiskIsAWriteError)
{
    // On Linux, /dev/full opens but every write fails, so each encoder must return false and set
    // an error. Where the device is absent, the test is skipped.
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    CFaceImage image = MakeGradient(300, 300);
    for (int type : {FORMAT_BMP, FORMAT_PNG, FORMAT_JPG, FORMAT_GIF, FORMAT_TIF}) {
        EXPECT_FALSE(image.Encode(full, type)) << type;
        EXPECT_STRNE(image.GetLastError(), "");
        // Clears the stream's error flag, so the next format does not start with an error already
        // set.
        std::clearerr(full);
    }
    std::fclose(full);
}

TEST(ImageCodecs, BadInputGivesAnInvalidPictureAndAReason)
{
    CFaceImage good = MakeSmooth(40, 30);
    for (int type : {FORMAT_BMP, FORMAT_PNG, FORMAT_JPG, FORMAT_GIF, FORMAT_TIF}) {
        SCOPED_TRACE(type);
        // Each prefix of a good file, from empty to three bytes short, must fail to decode, leave
        // the picture invalid and set a reason.
        const std::vector<std::uint8_t> bytes = EncodeToMemory(good, type);
        // Every cut of the file: never valid, never a crash.
        for (size_t cut : {size_t(0), size_t(1), size_t(10), size_t(30), bytes.size() / 2, bytes.size() - 3}) {
            CFaceImage image;
            EXPECT_FALSE(image.Decode(bytes.data(), cut, type)) << "cut at " << cut;
            EXPECT_FALSE(image.IsValid());
            EXPECT_STRNE(image.GetLastError(), "");
        }
    }
    CFaceImage image;
    // The sizeof includes the terminating zero byte. Detection must fail with exactly this
    // message.
    const std::uint8_t noise[] = "this is not a picture at all";
    EXPECT_FALSE(image.Decode(noise, sizeof noise, FORMAT_UNKNOWN));
    EXPECT_STREQ(image.GetLastError(), "Unknown file format");
}

TEST(ImageCodecs, OversizedHeadersAreRefusedBeforeAllocating)
{
    // A BMP header that claims 65535 x 65535 at 24 bits with no pixels behind it.
    CFaceImage image = MakeGradient(2, 2);
    std::vector<std::uint8_t> bmp = EncodeToMemory(image, FORMAT_BMP);
    // Bytes 18 and 19 are the low half of the little-endian width in the BMP info header. For a
    // 2-pixel-wide source the upper half is zero, so this makes the width 65535.
    bmp[18] = bmp[19] = 0xFF;
    // The same for the height at offset 22. The decoder must answer "truncated" because the pixel
    // data is far shorter than the header claims.
    bmp[22] = bmp[23] = 0xFF;
    CFaceImage huge;
    EXPECT_FALSE(huge.Decode(bmp.data(), bmp.size(), FORMAT_BMP));
    EXPECT_NE(std::string(huge.GetLastError()).find("truncated"), std::string::npos) << huge.GetLastError();

    // A JPEG frame header of 65000 x 65000.
    CFaceImage small = MakeSmooth(16, 16);
    std::vector<std::uint8_t> jpg = EncodeToMemory(small, FORMAT_JPG);
    // Looks for the first baseline start-of-frame marker, 0xFF 0xC0. The bound i + 8 < size keeps
    // every write below inside the buffer.
    for (size_t i = 0; i + 8 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
            // Bytes 5–6 after the marker are the big-endian height and bytes 7–8 the width. 0xFD
            // 0xE8 makes each 65000, which the decoder must refuse as "too large".
            jpg[i + 5] = jpg[i + 7] = 0xFD;
            jpg[i + 6] = jpg[i + 8] = 0xE8;
            break;
        }
    EXPECT_FALSE(huge.Decode(jpg.data(), jpg.size(), FORMAT_JPG));
    EXPECT_NE(std::string(huge.GetLastError()).find("too large"), std::string::npos) << huge.GetLastError();
}

TEST(ImageCodecs, DibForTheClipboard)
{
    // A 24-bit and a 4-bit picture each go through EncodeDIB and CreateFromDIB, and must come back
    // with equal pixels.
    for (CFaceImage image : {MakeGradient(5, 3), MakeIndexed(5, 3, 4)}) {
        std::vector<std::uint8_t> dib = image.EncodeDIB();
        ASSERT_FALSE(dib.empty());
        CFaceImage back;
        ASSERT_TRUE(back.CreateFromDIB(dib.data(), dib.size())) << back.GetLastError();
        EXPECT_TRUE(SamePixels(back, image));
        // Twenty bytes are shorter than a bitmap info header, so creation must fail.
        EXPECT_FALSE(back.CreateFromDIB(dib.data(), 20));
    }
}

TEST(ImageCodecs, DetectType)
{
    CFaceImage image = MakeGradient(4, 4);
    // DetectType must name each format from its bytes alone.
    for (int type : {FORMAT_BMP, FORMAT_PNG, FORMAT_JPG, FORMAT_GIF, FORMAT_TIF}) {
        std::vector<std::uint8_t> bytes = EncodeToMemory(image, type);
        CImageMemFile file(bytes.data(), bytes.size());
        EXPECT_EQ(CFaceImage::DetectType(&file), type);
        // Detection must rewind to the start, so a reader can begin at the first byte.
        EXPECT_EQ(file.Tell(), 0);
    }
}
