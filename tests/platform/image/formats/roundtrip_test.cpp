// Writing and reading back every writable format written here.
#include "tests/platform/image/formats/formatsupport.h"
#include "platform/image/codecs/rawcodecs.h"

#include <gtest/gtest.h>

using namespace formattest;

namespace {

// One row of the table. type is both the format written and the type expected back from either
// decode. option goes to SetCodecOption for that type, and 0 leaves the codec's default.
// keepsAlpha is what AlphaIsValid must report after reading back.
struct RoundTrip {
    const char* name;
    int type;
    int bpp;
    bool alpha;
    bool grey;
    std::uint32_t option;
    bool keepsAlpha;
};

// In every row here keepsAlpha equals alpha. Rows differ only by bit depth, grey, or a codec
// option such as plain PNM, RLE TGA or the cursor flavour of ICO. "cur_8" is still written as
// FORMAT_ICO, so it must read back as FORMAT_ICO.
const RoundTrip kRoundTrips[] = {
    {"pnm_bitmap", FORMAT_PNM, 1, false, false, 0, false},
    {"pnm_grey", FORMAT_PNM, 8, false, true, 0, false},
    {"pnm_palette", FORMAT_PNM, 4, false, false, 0, false},
    {"pnm_colour", FORMAT_PNM, 24, false, false, 0, false},
    {"pnm_plain_bitmap", FORMAT_PNM, 1, false, false, imagecodec::kPnmPlain, false},
    {"pnm_plain_grey", FORMAT_PNM, 8, false, true, imagecodec::kPnmPlain, false},
    {"pnm_plain_colour", FORMAT_PNM, 24, false, false, imagecodec::kPnmPlain, false},
    {"tga_1", FORMAT_TGA, 1, false, false, 0, false},
    {"tga_4", FORMAT_TGA, 4, false, false, 0, false},
    {"tga_8", FORMAT_TGA, 8, false, false, 0, false},
    {"tga_24", FORMAT_TGA, 24, false, false, 0, false},
    {"tga_alpha", FORMAT_TGA, 24, true, false, 0, true},
    {"tga_palette_alpha", FORMAT_TGA, 8, true, false, 0, true},
    {"tga_rle_8", FORMAT_TGA, 8, false, false, imagecodec::kTgaRle, false},
    {"tga_rle_24", FORMAT_TGA, 24, false, false, imagecodec::kTgaRle, false},
    {"tga_rle_alpha", FORMAT_TGA, 24, true, false, imagecodec::kTgaRle, true},
    {"pcx_1", FORMAT_PCX, 1, false, false, 0, false},
    {"pcx_4", FORMAT_PCX, 4, false, false, 0, false},
    {"pcx_8", FORMAT_PCX, 8, false, false, 0, false},
    {"pcx_24", FORMAT_PCX, 24, false, false, 0, false},
    {"pcx_alpha", FORMAT_PCX, 24, true, false, 0, true},
    {"wbmp", FORMAT_WBMP, 1, false, false, 0, false},
    {"ras_1", FORMAT_RAS, 1, false, false, 0, false},
    {"ras_4", FORMAT_RAS, 4, false, false, 0, false},
    {"ras_8", FORMAT_RAS, 8, false, false, 0, false},
    {"ras_24", FORMAT_RAS, 24, false, false, 0, false},
    {"pgx", FORMAT_PGX, 8, false, true, 0, false},
    {"ico_1", FORMAT_ICO, 1, false, false, 0, false},
    {"ico_4", FORMAT_ICO, 4, false, false, 0, false},
    {"ico_8", FORMAT_ICO, 8, false, false, 0, false},
    {"ico_24", FORMAT_ICO, 24, false, false, 0, false},
    {"ico_alpha", FORMAT_ICO, 24, true, false, 0, true},
    {"cur_8", FORMAT_ICO, 8, false, false, imagecodec::kIcoCursor, false},
    {"jp2_grey", FORMAT_JP2, 8, false, true, 0, false},
    {"jp2_colour", FORMAT_JP2, 24, false, false, 0, false},
    {"jp2_alpha", FORMAT_JP2, 24, true, false, 0, true},
    {"jpc_palette", FORMAT_JPC, 8, false, false, 0, false},
    {"jpc_colour", FORMAT_JPC, 24, false, false, 0, false},
};

// Each kRoundTrips row becomes one instance of the test through INSTANTIATE_TEST_SUITE_P below.
class RoundTripTest : public testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, PixelsSurviveAndContentIsRecognised)
{
    const RoundTrip& c = GetParam();
    // The source picture is built from the row's depth, alpha and grey flags. The option is set
    // before encoding, so it shapes the bytes written.
    CFaceImage original = MakePicture(c.bpp, c.alpha, c.grey);
    ASSERT_TRUE(original.IsValid());
    original.SetCodecOption(c.option, c.type);
    // This is set on every row but matters for the JP2 and JPC rows: without it they would not
    // decode to the exact pixels Difference needs.
    original.SetJpegQuality(100); // JPEG 2000: lossless
    const Bytes file = EncodeToBytes(original, c.type);
    ASSERT_FALSE(file.empty()) << original.GetLastError();

    // The same bytes are read twice: once naming the format, and once as FORMAT_UNKNOWN. The
    // second read means detection from content alone must arrive at c.type.
    for (const int readAs : {c.type, int(FORMAT_UNKNOWN)}) {
        CFaceImage back;
        ASSERT_TRUE(DecodeBytes(back, file, readAs)) << "read as " << readAs << ": " << back.GetLastError();
        EXPECT_EQ(back.GetType(), c.type);
        // Difference returns an empty string on a match and a description otherwise, so a mismatch
        // shows up in the failure message.
        EXPECT_EQ(Difference(original, back, c.keepsAlpha), "");
        // Formats without alpha must not report one after decoding, and those that keep it must
        // report it.
        EXPECT_EQ(back.AlphaIsValid(), c.keepsAlpha);
    }
}

// The row's name becomes the test's suffix, so names must stay unique and hold only letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest, testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// Formats that hold only black and white (or grey) reduce colour pictures
// by luminance, with the kit's grey weights.
TEST(RoundTripReduction, ColourToBlackAndWhiteAndGrey)
{
    CFaceImage colour;
    colour.Create(4, 1, 24);
    // RGBQUAD is blue, green, red, reserved, so this row is red, green, blue and a light grey of
    // 200.
    const RGBQUAD pixels[] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {200, 200, 200, 0}};
    for (int x = 0; x < 4; ++x)
        colour.SetPixelColor(x, 0, pixels[x]);

    CFaceImage bw;
    ASSERT_TRUE(DecodeBytes(bw, EncodeToBytes(colour, FORMAT_WBMP), FORMAT_WBMP));
    const int expectWhite[] = {0, 1, 0, 1}; // red 76, green 150, blue 29, light grey 200
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(bw.GetPixelColor(x, 0).rgbRed, expectWhite[x] * 255) << x;

    CFaceImage grey;
    ASSERT_TRUE(DecodeBytes(grey, EncodeToBytes(colour, FORMAT_PGX), FORMAT_PGX));
    const int expectGrey[] = {76, 150, 29, 200};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(grey.GetPixelColor(x, 0).rgbGreen, expectGrey[x]) << x;
}

// Quality 100 is lossless, and lower qualities must give smaller files with PSNR above 35 dB at 90
// and 25 dB at 20. The q20 file is written as JP2 and the others as JPC, so the size check between
// q90 and q20 crosses the two containers.
TEST(RoundTripJpeg2000, LossyQualityTradesSizeForFidelity)
{
    CFaceImage original = MakeSmoothPicture(160, 120);
    original.SetJpegQuality(100);
    const Bytes lossless = EncodeToBytes(original, FORMAT_JPC);
    original.SetJpegQuality(90);
    const Bytes q90 = EncodeToBytes(original, FORMAT_JPC);
    original.SetJpegQuality(20);
    const Bytes q20 = EncodeToBytes(original, FORMAT_JP2);
    ASSERT_FALSE(lossless.empty());
    ASSERT_FALSE(q90.empty());
    ASSERT_FALSE(q20.empty());
    EXPECT_LT(q90.size(), lossless.size());
    EXPECT_LT(q20.size(), q90.size());

    // One image is decoded into twice; each Decode replaces what the earlier one left.
    CFaceImage back;
    ASSERT_TRUE(DecodeBytes(back, q90, FORMAT_JPC)) << back.GetLastError();
    EXPECT_GT(Psnr(original, back), 35.0);
    ASSERT_TRUE(DecodeBytes(back, q20, FORMAT_JP2)) << back.GetLastError();
    EXPECT_GT(Psnr(original, back), 25.0);
}

// ICO keeps no transparent index, so the writer must turn it into the mask. Every pixel with the
// transparent index reads back with alpha 0, and every other pixel with 255.
TEST(RoundTripIcon, TransparentIndexBecomesTheMask)
{
    CFaceImage original = MakePicture(8, false);
    // Choosing the index at (0, 0) guarantees at least one masked pixel.
    original.SetTransIndex(original.GetPixelIndex(0, 0));
    CFaceImage back;
    ASSERT_TRUE(DecodeBytes(back, EncodeToBytes(original, FORMAT_ICO), FORMAT_ICO));
    ASSERT_TRUE(back.AlphaIsValid());
    for (int y = 0; y < original.GetHeight(); ++y)
        for (int x = 0; x < original.GetWidth(); ++x)
            EXPECT_EQ(back.AlphaGet(x, y), original.GetPixelIndex(x, y) == original.GetTransIndex() ? 0 : 255);
}

// The width is one more than 256, the largest icon side. Encode must fail and leave a non-empty
// error.
TEST(RoundTripIcon, RefusesPicturesAboveTheFormatsSize)
{
    CFaceImage big;
    big.Create(257, 8, 24);
    CImageMemFile mem;
    mem.Open();
    EXPECT_FALSE(big.Encode(&mem, FORMAT_ICO));
    EXPECT_NE(std::string(big.GetLastError()), "");
}

} // namespace
