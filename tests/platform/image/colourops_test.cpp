// Per-pixel colour operations, the histogram family and light compensation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "platform/image/faceimage.h"
#include "platform/image/rowbands.h"
#include "tests/platform/image/testpictures.h"

namespace {

// Every depth the kit holds, with an alpha channel and a selection, so that
// identities can check they carry everything.
std::vector<CFaceImage> AllDepths()
{
    // Four pictures result: indexed at 1, 4 and 8 bits, plus a 24-bit gradient.
    std::vector<CFaceImage> pictures;
    for (int bpp : {1, 4, 8}) pictures.push_back(MakeIndexed(21, 9, bpp));
    pictures.push_back(MakeGradient(21, 9));
    for (CFaceImage& p : pictures) {
        // Every picture gets alpha 77 at (3, 4) and the same selection rectangle. The Threshold
        // test checks for these exact values.
        p.AlphaCreate();
        p.AlphaSet(3, 4, 77);
        p.SelectionAddRect(CRect(2, 5, 9, 1));
    }
    return pictures;
}

bool SameEverything(const CFaceImage& a, const CFaceImage& b)
{
    // Compares depth and size first. A mismatch there would make the row and pixel loops below
    // read out of range.
    if (a.GetBpp() != b.GetBpp() || a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int y = 0; y < a.GetHeight(); ++y) {
        // Compares the whole effective row width, so row padding bytes must match too.
        if (!std::equal(a.GetBits(y), a.GetBits(y) + a.GetEffWidth(), b.GetBits(y))) return false;
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.AlphaGet(x, y) != b.AlphaGet(x, y) || a.SelectionGet(x, y) != b.SelectionGet(x, y)) return false;
    }
    // Palette entries are compared up to GetNumColors, so indexed pictures must also keep their
    // palette.
    for (int i = 0; i < a.GetNumColors(); ++i)
        if (!(a.GetPaletteColor(std::uint8_t(i)) == b.GetPaletteColor(std::uint8_t(i)))) return false;
    return true;
}

// Checks that op changes each channel value v of every pixel into f(v, channel).
void ExpectChannelMap(const char* name, const std::function<bool(CFaceImage&)>& op,
                      const std::function<int(int, int)>& f, const CFaceImage& source = MakeGradient(33, 24))
{
    // The operation runs on a copy, so source stays the reference for every pixel.
    CFaceImage image(source);
    ASSERT_TRUE(op(image)) << name << ": " << image.GetLastError();
    // ASSERT_EQ stops at the first wrong pixel. f receives channel 0 for red, 1 for green and 2
    // for blue.
    for (int y = 0; y < source.GetHeight(); ++y)
        for (int x = 0; x < source.GetWidth(); ++x) {
            const RGBQUAD s = source.GetPixelColor(x, y), d = image.GetPixelColor(x, y);
            ASSERT_EQ(d.rgbRed, f(s.rgbRed, 0)) << name << " at " << x << "," << y;
            ASSERT_EQ(d.rgbGreen, f(s.rgbGreen, 1)) << name << " at " << x << "," << y;
            ASSERT_EQ(d.rgbBlue, f(s.rgbBlue, 2)) << name << " at " << x << "," << y;
        }
}

// Builds a 24-bit picture whose first 3 * w bytes of every row are v, so all three channels equal
// v. Padding bytes are left as Create made them.
CFaceImage Grey(int w, int h, std::uint8_t v)
{
    CFaceImage image;
    image.Create(w, h, 24);
    for (int y = 0; y < h; ++y) std::fill(image.GetBits(y), image.GetBits(y) + 3 * w, v);
    return image;
}

void Paint(CFaceImage& image, int first, int count, std::uint8_t v)
{
    // Paints count pixels from linear index first in row-major order. Index i maps to (i % width,
    // i / width); for example, at width 30, index 299 is (29, 9).
    for (int i = first; i < first + count; ++i)
        image.SetPixelColor(i % image.GetWidth(), i / image.GetWidth(), RGBQUAD{v, v, v, 0});
}

}  // namespace

TEST(ImageColourOps, NegativeTwiceIsTheIdentityAtEveryDepth)
{
    // The first Negative must change something, which the two-step check relies on. The second
    // must restore bytes, alpha, selection and palette.
    for (const CFaceImage& source : AllDepths()) {
        CFaceImage image(source);
        ASSERT_TRUE(image.Negative());
        EXPECT_FALSE(SameEverything(image, source)) << source.GetBpp();
        ASSERT_TRUE(image.Negative());
        EXPECT_TRUE(SameEverything(image, source)) << source.GetBpp();
    }
    // A palette picture inverts its palette and keeps its indices.
    CFaceImage indexed = MakeIndexed(5, 5, 4);
    // For a 4-bit picture, Negative keeps depth and indices and inverts the palette entries
    // instead.
    const CFaceImage before(indexed);
    ASSERT_TRUE(indexed.Negative());
    EXPECT_EQ(indexed.GetBpp(), 4);
    EXPECT_EQ(indexed.GetPixelIndex(3, 2), before.GetPixelIndex(3, 2));
    const RGBQUAD p = before.GetPaletteColor(7), q = indexed.GetPaletteColor(7);
    EXPECT_EQ(q.rgbRed, 255 - p.rgbRed);
    EXPECT_EQ(q.rgbBlue, 255 - p.rgbBlue);
}

TEST(ImageColourOps, ChannelMapsFollowTheirFormulas)
{
    // Negative maps each channel v to 255 - v.
    ExpectChannelMap("Negative", [](CFaceImage& i) { return i.Negative(); }, [](int v, int) { return 255 - v; });
    // The float product 1230 * 0.001f is used on both sides, so the reference sees the same
    // rounded gamma value as the operation.
    ExpectChannelMap("Gamma 1.23", [](CFaceImage& i) { return i.Gamma(1230 * 0.001f); },
                     [](int v, int) { return int(std::lround(255.0 * std::pow(v / 255.0, 1.0 / double(1230 * 0.001f)))); });
    // With gamma 0.5 the exponent 1 / g is 2, so 255 * (v / 255)^2 reduces to v * v / 255. For
    // example, 128 gives 64.25, which rounds to 64.
    ExpectChannelMap("Gamma 0.5", [](CFaceImage& i) { return i.Gamma(0.5f); },
                     [](int v, int) { return int(std::lround(v * v / 255.0)); });
    // Shifts are clamped to 0..255, so a red of 230 plus 50 stays at 255.
    ExpectChannelMap("ShiftRGB", [](CFaceImage& i) { return i.ShiftRGB(50, 0, -50); },
                     [](int v, int c) { return std::clamp(v + (c == 0 ? 50 : c == 1 ? 0 : -50), 0, 255); });
    // At the extremes, red always becomes 255 and green always 0, while blue is unchanged.
    ExpectChannelMap("ShiftRGB limits", [](CFaceImage& i) { return i.ShiftRGB(255, -255, 0); },
                     [](int v, int c) { return c == 0 ? 255 : c == 1 ? 0 : v; });
}

TEST(ImageColourOps, ThresholdMakesBlackAndWhiteAboveTheLevel)
{
    for (const CFaceImage& source : AllDepths()) {
        CFaceImage image(source);
        // Threshold must give 1 bit at every depth and keep the alpha value and selection set by
        // AllDepths.
        const int level = 100;
        ASSERT_TRUE(image.Threshold(level));
        EXPECT_EQ(image.GetBpp(), 1);
        EXPECT_EQ(image.AlphaGet(3, 4), 77);
        EXPECT_TRUE(image.SelectionIsInside(3, 3));
        for (int y = 0; y < source.GetHeight(); ++y)
            for (int x = 0; x < source.GetWidth(); ++x) {
                const RGBQUAD c = source.GetPixelColor(x, y);
                // A pixel is white only if its grey is strictly above the level, so a grey of
                // exactly 100 turns black.
                const bool white = CFaceImage::GrayOf(c.rgbRed, c.rgbGreen, c.rgbBlue) > level;
                ASSERT_EQ(image.GetPixelColor(x, y).rgbRed, white ? 255 : 0) << source.GetBpp() << " " << x << "," << y;
            }
    }
}

TEST(ImageColourOps, MeanIsTheAverageGrey)
{
    // Grey(10, 10, 127) then Paint gives 90 pixels at 128 and 10 at 127: (11520 + 1270) / 100 =
    // 127.9.
    CFaceImage image = Grey(10, 10, 127);
    Paint(image, 0, 90, 128);  // 90 of 100 pixels at 128: mean 127.9
    EXPECT_FLOAT_EQ(image.Mean(), 127.9f);
    EXPECT_EQ(static_cast<std::uint8_t>(image.Mean()), 127);  // the threshold preset
    CFaceImage empty;
    // A picture with no pixels has mean 0.
    EXPECT_EQ(empty.Mean(), 0.0f);
}

TEST(ImageColourOps, ColorizeTintsByLightnessAndBlends)
{
    // A blend of 0 must leave every pixel as it was.
    CFaceImage source = MakeGradient(17, 13);
    CFaceImage none(source);
    ASSERT_TRUE(none.Colorize(12, 50, 0.0f));
    EXPECT_TRUE(SamePixels(none, source));

    CFaceImage full(source);
    ASSERT_TRUE(full.Colorize(12, 50, 1.0f));
    CFaceImage half(source);
    ASSERT_TRUE(half.Colorize(12, 50, 0.5f));
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 17; ++x) {
            const RGBQUAD s = source.GetPixelColor(x, y);
            // Lightness is (max + min + 1) / 2 in integers, which rounds halves up. For example,
            // max 200 and min 51 give 126.
            const int light = (std::max({s.rgbRed, s.rgbGreen, s.rgbBlue}) + std::min({s.rgbRed, s.rgbGreen, s.rgbBlue}) + 1) / 2;
            // As these tests build it, the HSL colour holds lightness in the blue field,
            // saturation in green and hue in red.
            const RGBQUAD tint = CFaceImage::HSLtoRGB(RGBQUAD{std::uint8_t(light), 50, 12, 0});
            ASSERT_EQ(full.GetPixelColor(x, y), tint) << x << "," << y;
            const RGBQUAD h = half.GetPixelColor(x, y);
            // Half blending is the average rounded half up. For example, a tint of 100 and a
            // source of 51 give floor(75.5 + 0.5) = 76.
            EXPECT_EQ(h.rgbRed, int(std::floor(0.5 * tint.rgbRed + 0.5 * s.rgbRed + 0.5)));
            EXPECT_EQ(h.rgbBlue, int(std::floor(0.5 * tint.rgbBlue + 0.5 * s.rgbBlue + 0.5)));
        }
    // An 8-bit picture keeps its indices and tints its palette.
    CFaceImage grey = MakeIndexed(6, 6, 8);
    // With a grey palette, entry 128 must become hue 170, saturation 255, lightness 128, and the
    // depth must stay 8.
    grey.SetGrayPalette();
    ASSERT_TRUE(grey.Colorize(170, 255, 1.0f));
    EXPECT_EQ(grey.GetBpp(), 8);
    EXPECT_EQ(grey.GetPaletteColor(128), CFaceImage::HSLtoRGB(RGBQUAD{128, 255, 170, 0}));
}

TEST(ImageColourOps, HuePaletteRunsFromBlueToRed)
{
    CFaceImage image = MakeIndexed(8, 8, 8);
    ASSERT_TRUE(image.GrayScale());
    ASSERT_TRUE(image.HuePalette(1.0f));
    // Entry 0 gets hue 170 (blue), entry 255 hue 0 (red), entry 128 about hue 85 (green).
    EXPECT_EQ(image.GetPaletteColor(0), CFaceImage::HSLtoRGB(RGBQUAD{128, 255, 170, 0}));
    EXPECT_EQ(image.GetPaletteColor(255), CFaceImage::HSLtoRGB(RGBQUAD{128, 255, 0, 0}));
    EXPECT_EQ(image.GetPaletteColor(128), CFaceImage::HSLtoRGB(RGBQUAD{128, 255, 84, 0}));
    EXPECT_GT(image.GetPaletteColor(0).rgbBlue, 250);
    EXPECT_GT(image.GetPaletteColor(255).rgbRed, 250);
    // HuePalette works on palettes only, so a 24-bit picture is refused.
    CFaceImage rgb = MakeGradient(4, 4);
    EXPECT_FALSE(rgb.HuePalette(1.0f));
}

TEST(ImageColourOps, DitherGivesBlackAndWhiteWithTheGreyLevelKept)
{
    // Each of methods 0 to 7 must turn a quarter grey into about 25 % white, counted as the sum of
    // 1-bit indices, with a tolerance of 0.02.
    for (long method = 0; method <= 7; ++method) {
        CFaceImage image = Grey(64, 64, 64);  // a quarter grey
        ASSERT_TRUE(image.Dither(method)) << method;
        EXPECT_EQ(image.GetBpp(), 1);
        long white = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) white += image.GetPixelIndex(x, y);
        EXPECT_NEAR(white / 4096.0, 0.25, 0.02) << "method " << method;
        // Pure black and pure white must stay pure, checked inside the picture and at the last
        // column of the first row.
        for (std::uint8_t v : {0, 255}) {
            CFaceImage flat = Grey(16, 16, v);
            ASSERT_TRUE(flat.Dither(method));
            EXPECT_EQ(flat.GetPixelIndex(5, 5), v ? 1 : 0) << method;
            EXPECT_EQ(flat.GetPixelIndex(15, 0), v ? 1 : 0) << method;
        }
    }
    // The 4x4 Bayer matrix of a half grey gives exactly half white in each 4x4 tile.
    CFaceImage half = Grey(4, 4, 128);
    // Eight of the sixteen pixels must be white.
    ASSERT_TRUE(half.Dither(7));
    int white = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) white += half.GetPixelIndex(x, y);
    EXPECT_EQ(white, 8);
}

TEST(ImageColourOps, HistogramOperationsEqualTheirReferenceMaps)
{
    // A dim picture: channel values 40..160.
    CFaceImage source;
    source.Create(30, 20, 24);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            source.SetPixelColor(x, y, RGBQUAD{std::uint8_t(40 + (x + y) * 2), std::uint8_t(40 + y * 6),
                                               std::uint8_t(40 + (x * 4) % 121), 0});
    long hist[4][256];
    source.Histogram(hist[0], hist[1], hist[2], hist[3]);
    const long n = 600;
    // Equalisation from cumulative counts, as a textbook writes it.
    auto cdfMap = [n](const long* h, int v) {
        // The reference equalisation is (cdf(v) - h[first]) * 255 / (n - h[first]), rounded, where
        // first is the lowest filled bin. The lowest value therefore maps to 0, the highest to
        // 255, and values below first to 0.
        int first = 0;
        while (h[first] == 0) ++first;
        long cdf = 0;
        for (int k = 0; k <= v; ++k) cdf += h[k];
        return v < first ? 0 : int(std::lround(double(cdf - h[first]) * 255.0 / double(n - h[first])));
    };
    // The reference stretch maps the lowest filled bin lo to 0 and the highest hi to 255. For
    // example, with lo 40 and hi 160, the value 100 gives 127.5, which rounds to 128.
    auto stretch = [](const long* h, int v) {
        int lo = 0, hi = 255;
        while (h[lo] == 0) ++lo;
        while (h[hi] == 0) --hi;
        return std::clamp(int(std::lround((v - lo) * 255.0 / (hi - lo))), 0, 255);
    };
    // top is the largest value present in any of red, green and blue. The Log and Root references
    // both map it to 255.
    int top = 255;  // the largest channel value
    while (!hist[0][top] && !hist[1][top] && !hist[2][top]) --top;
    struct Case {
        const char* name;
        std::function<bool(CFaceImage&)> op;
        std::function<int(int, int)> f;
    };
    // Equalize and Stretch 0 are checked against the fourth histogram for all channels. Normalize
    // and Stretch 1 are checked against each channel's own.
    const Case cases[] = {
        {"Equalize", [](CFaceImage& i) { return i.HistogramEqualize(); }, [&](int v, int) { return cdfMap(hist[3], v); }},
        {"Normalize", [](CFaceImage& i) { return i.HistogramNormalize(); },
         [&](int v, int c) { return cdfMap(hist[c], v); }},
        {"Stretch 0", [](CFaceImage& i) { return i.HistogramStretch(0); }, [&](int v, int) { return stretch(hist[3], v); }},
        {"Stretch 1", [](CFaceImage& i) { return i.HistogramStretch(1); },
         [&](int v, int c) { return stretch(hist[c], v); }},
        {"Log", [](CFaceImage& i) { return i.HistogramLog(); },
         [&](int v, int) { return int(std::lround(255.0 * std::log(1.0 + v) / std::log(1.0 + top))); }},
        {"Root", [](CFaceImage& i) { return i.HistogramRoot(); },
         [&](int v, int) { return int(std::lround(255.0 * std::sqrt(double(v) / top))); }},
    };
    for (const Case& c : cases) ExpectChannelMap(c.name, c.op, c.f, source);

    // Stretch 2 ignores the extreme 0.5 %: two outliers in 600 pixels do not hold the range.
    CFaceImage outliers = Grey(30, 20, 100);
    // Indices 0 to 298 become 80, index 299 becomes 0 and index 300 becomes 255, leaving 299
    // pixels at 100. Pixel (0, 0) is therefore at 80 and pixel (29, 19) at 100.
    Paint(outliers, 0, 299, 80);
    Paint(outliers, 299, 1, 0);
    Paint(outliers, 300, 1, 255);
    CFaceImage robust(outliers), plain(outliers);
    ASSERT_TRUE(robust.HistogramStretch(2));
    ASSERT_TRUE(plain.HistogramStretch(0));
    // With 0.5 % of 600 pixels being 3, the single 0 and single 255 are ignored, leaving 80..100
    // to stretch to 0..255.
    EXPECT_EQ(robust.GetPixelColor(0, 0).rgbRed, 0);      // 80 is now the darkest
    EXPECT_EQ(robust.GetPixelColor(29, 19).rgbRed, 255);  // 100 the brightest
    EXPECT_EQ(plain.GetPixelColor(0, 0).rgbRed, 80);      // the full range was already 0..255
    // A flat picture has nothing to stretch or equalise.
    for (long method : {0L, 1L, 2L}) {
        // With one grey value, lo equals hi, so nothing is stretched. Each method must still
        // succeed and leave 90.
        CFaceImage flat = Grey(5, 5, 90);
        ASSERT_TRUE(flat.HistogramStretch(method));
        EXPECT_EQ(flat.GetPixelColor(2, 2).rgbGreen, 90);
    }
    CFaceImage flat = Grey(5, 5, 90);
    ASSERT_TRUE(flat.HistogramEqualize());
    EXPECT_EQ(flat.GetPixelColor(2, 2).rgbGreen, 90);
}

TEST(ImageColourOps, LightCompensationScalesByTheBrightestFivePercent)
{
    // Below 2000 pixels nothing happens.
    CFaceImage small = Grey(44, 45, 100);
    // 44 by 45 is 1980 pixels, under the 2000 the operation needs, so it fails and leaves the
    // picture as it was.
    EXPECT_FALSE(small.LightCompensation());
    EXPECT_EQ(small.GetPixelColor(0, 0).rgbRed, 100);
    // 2000 pixels: one at 200 and 100 at 170 make the top 5 %, averaging 170:
    // gain 1.5.
    CFaceImage image = Grey(40, 50, 100);
    // Paint sets index 0 to 200 and indices 1 to 100 to 170. Pixel (5, 0) is index 5, and (20, 30)
    // is index 1220, still at 100, so it scales to 150.
    Paint(image, 0, 1, 200);
    Paint(image, 1, 100, 170);
    ASSERT_TRUE(image.LightCompensation());
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbRed, 255);   // 300 capped
    EXPECT_EQ(image.GetPixelColor(5, 0).rgbGreen, 255);  // 170 * 1.5
    EXPECT_EQ(image.GetPixelColor(20, 30).rgbBlue, 150);
    // Average 200: the single-precision gain 1.27499998 turns 200 into 254, 100 into 127.
    CFaceImage two = Grey(40, 50, 100);
    // Exactly the top 5 %, 100 of 2000 pixels, is at 200. The gain of 255 / 200 applied in single
    // precision lands just under whole values, and the results are truncated: 254 and 127.
    Paint(two, 0, 100, 200);
    ASSERT_TRUE(two.LightCompensation());
    EXPECT_EQ(two.GetPixelColor(0, 0).rgbRed, 254);
    EXPECT_EQ(two.GetPixelColor(20, 30).rgbRed, 127);
    // The alpha channel stays; a black picture is refused unchanged.
    CFaceImage black = Grey(50, 50, 0);
    // An all-black picture has a brightest average of 0 and no gain to compute, so it is refused
    // with a reason.
    black.AlphaCreate();
    black.AlphaSet(1, 1, 9);
    EXPECT_FALSE(black.LightCompensation());
    EXPECT_STRNE(black.GetLastError(), "");
    CFaceImage alpha = Grey(50, 50, 100);
    alpha.AlphaCreate();
    alpha.AlphaSet(1, 1, 9);
    ASSERT_TRUE(alpha.LightCompensation());
    EXPECT_EQ(alpha.AlphaGet(1, 1), 9);
    EXPECT_EQ(alpha.GetPixelColor(1, 1).rgbRed, 254);  // gain 2.55f is just below 2.55
}

TEST(ImageColourOps, HostileArgumentsLeaveThePictureUnchanged)
{
    // Each hostile value must fail, set an error and leave bytes, alpha, selection and palette
    // exactly as they were.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<bool(CFaceImage&)> op;
    };
    const Case cases[] = {
        {"Gamma 0", [](CFaceImage& i) { return i.Gamma(0.0f); }},
        {"Gamma -1", [](CFaceImage& i) { return i.Gamma(-1.0f); }},
        {"Gamma inf", [&](CFaceImage& i) { return i.Gamma(inf); }},
        {"Gamma NaN", [&](CFaceImage& i) { return i.Gamma(nan); }},
        {"ShiftRGB INT_MAX", [](CFaceImage& i) { return i.ShiftRGB(INT_MAX, INT_MIN, 0); }},
        {"ShiftRGB LONG_MIN", [](CFaceImage& i) { return i.ShiftRGB(0, 0, LONG_MIN); }},
        {"Colorize blend NaN", [&](CFaceImage& i) { return i.Colorize(1, 2, nan); }},
        {"Colorize blend 2", [](CFaceImage& i) { return i.Colorize(1, 2, 2.0f); }},
        {"HuePalette inf", [&](CFaceImage& i) { return i.HuePalette(inf); }},
        {"Dither 8", [](CFaceImage& i) { return i.Dither(8); }},
        {"Dither -1", [](CFaceImage& i) { return i.Dither(-1); }},
        {"HistogramStretch 3", [](CFaceImage& i) { return i.HistogramStretch(3); }},
    };
    // Clearing the error first makes the STRNE check prove that this call set it.
    for (const Case& c : cases) {
        CFaceImage image = MakeIndexed(9, 7, 8);
        const CFaceImage before(image);
        image.SetLastError("");
        EXPECT_FALSE(c.op(image)) << c.name;
        EXPECT_STRNE(image.GetLastError(), "") << c.name;
        EXPECT_TRUE(SameEverything(image, before)) << c.name;
    }
    // Without a picture every operation refuses.
    const std::function<bool(CFaceImage&)> empties[] = {
        [](CFaceImage& i) { return i.Negative(); },         [](CFaceImage& i) { return i.Threshold(3); },
        [](CFaceImage& i) { return i.Dither(0); },          [](CFaceImage& i) { return i.HistogramEqualize(); },
        [](CFaceImage& i) { return i.LightCompensation(); }, [](CFaceImage& i) { return i.Colorize(1, 1, 1.0f); },
        [](CFaceImage& i) { return i.SplitRGB(&i, nullptr, nullptr); }};
    // Each operation gets a fresh empty picture, so one failure cannot affect the next.
    for (const auto& op : empties) {
        CFaceImage empty;
        EXPECT_FALSE(op(empty));
        EXPECT_STRNE(empty.GetLastError(), "");
    }
}

TEST(ImageColourOps, CancelLeavesThePictureByteIdentical)
{
    // The 4000 by 3000 gradient makes the runs long enough to be cancelled.
    CFaceImage image = MakeGradient(4000, 3000);
    const CFaceImage before(image);
    // Cancelled before the first row: every banded operation stops.
    const std::function<bool(CFaceImage&)> banded[] = {
        [](CFaceImage& i) { return i.Negative(); }, [](CFaceImage& i) { return i.HistogramEqualize(); },
        [](CFaceImage& i) { return i.Threshold(9); }, [](CFaceImage& i) { return i.Colorize(1, 2, 0.5f); }};
    // The escape is set before each call, so the operation must stop at its first check. It is
    // cleared afterwards, so the next operation starts uncancelled.
    for (const auto& op : banded) {
        image.SetEscape(1);
        EXPECT_FALSE(op(image));
        EXPECT_STREQ(image.GetLastError(), "Operation cancelled");
        image.SetEscape(0);
    }
    // Cancelled while running: dithering 12 megapixels takes long enough to
    // see its progress move.
    std::atomic<bool> result{true};
    // Dither runs on a worker thread. The main thread waits until progress reaches 5 and then
    // cancels, and the picture must still match before.
    std::thread worker([&] { result = image.Dither(0); });
    while (image.GetProgress() < 5) std::this_thread::yield();
    image.SetEscape(1);
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_TRUE(SameEverything(image, before));

    // A negative works in place: cancelled half-way it maps back the rows it
    // did. One thread, so the run lasts long enough to be caught.
    image.SetEscape(0);
    // With one thread, the in-place negative runs long enough to be caught between rows.
    SetImageThreadCount(1);
    bool cancelledHalfway = false;
    // Up to 20 tries, because a cancel can arrive after the run has already finished.
    for (int attempt = 0; attempt < 20 && !cancelledHalfway; ++attempt) {
        // Progress is reset so that the wait below detects the start of this run, not an earlier
        // one.
        image.SetProgress(0);
        std::atomic<bool> negated{true};
        std::thread negative([&] { negated = image.Negative(); });
        while (image.GetProgress() == 0) std::this_thread::yield();
        image.SetEscape(1);
        negative.join();
        image.SetEscape(0);
        // A run that finished is undone by a second Negative, so every try starts from the
        // original picture.
        if (negated) {
            ASSERT_TRUE(image.Negative());  // finished before the cancel: undo it
        } else {
            // Progress above 0 on a failed run shows the cancel arrived mid-way, where the rows
            // already done had to be mapped back.
            cancelledHalfway = image.GetProgress() > 0;
            EXPECT_STREQ(image.GetLastError(), "Operation cancelled");
        }
        EXPECT_TRUE(SameEverything(image, before));
    }
    // The thread count is set back to 0 before the final check that at least one try was caught
    // half-way.
    SetImageThreadCount(0);
    EXPECT_TRUE(cancelledHalfway);
}
