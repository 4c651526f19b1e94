// The neighbourhood filters against naive per-pixel computations written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/filters/randomfield.h"
#include "tests/platform/image/kitcontract.h"

namespace {

// Channel numbers follow RGBQUAD's field order: 0 is blue, 1 green and any other number red, so
// loops over c = 0..2 visit each colour once.
std::uint8_t Channel(const RGBQUAD& q, int c)
{
    return c == 0 ? q.rgbBlue : c == 1 ? q.rgbGreen : q.rgbRed;
}

// Source colour with the edge pixels repeated outside the picture.
RGBQUAD Clamped(const CFaceImage& image, int x, int y)
{
    // Clamping repeats the border: on a 17-wide picture x = -2 reads column 0 and x = 18 reads
    // column 16. std::clamp needs its low bound not above its high one, so the picture must be at
    // least one pixel each way.
    return image.GetPixelColor(std::clamp(x, 0, image.GetWidth() - 1), std::clamp(y, 0, image.GetHeight() - 1), false);
}

using Reference = std::function<int(const CFaceImage& source, int x, int y, int channel)>;

// ASSERT_EQ returns from this helper at the first mismatch, so a broken filter reports one
// position rather than every pixel.
void ExpectMatches(const CFaceImage& result, const CFaceImage& source, const Reference& reference,
                   const std::string& what)
{
    ASSERT_EQ(result.GetWidth(), source.GetWidth()) << what;
    for (int y = 0; y < source.GetHeight(); ++y)
        for (int x = 0; x < source.GetWidth(); ++x) {
            const RGBQUAD got = result.GetPixelColor(x, y, false);
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(Channel(got, c), reference(source, x, y, c)) << what << " at " << x << "," << y << " c" << c;
        }
}

Reference NaiveKernel(const std::vector<std::int32_t>& kernel, int size, int divisor, int offset)
{
    return [=](const CFaceImage& s, int x, int y, int c) {
        long long sum = 0;
        for (int i = 0; i < size; ++i)
            for (int j = 0; j < size; ++j)
                sum += static_cast<long long>(kernel[i * size + j]) *
                       Channel(Clamped(s, x + j - size / 2, y + size / 2 - i), c);
        // A zero divisor counts as 1, as emboss's does; a negative one flips the sign, so for edge
        // a flat area sums to 0 and 0 + 255 gives white.
        const double q = static_cast<double>(sum) / (divisor == 0 ? 1 : divisor);
        // llround rounds halves away from zero before the offset is added and the result clamped:
        // a blur sum of 814 gives 90.4, so 90; the even-size sum 9 over 3 gives 3, and 3 - 5
        // clamps to 0.
        return static_cast<int>(std::clamp<long long>(std::llround(q) + offset, 0, 255));
    };
}

// The sorted values of the centred window; an even size widens by one.
std::vector<int> Window(const CFaceImage& s, int x, int y, int c, int size)
{
    // r = size / 2 makes the window 2r + 1 wide: sizes 2 and 3 both give 3 x 3 (nine values), 8
    // gives 9 x 9, and 1 a single value.
    const int r = size / 2;
    std::vector<int> values;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) values.push_back(Channel(Clamped(s, x + dx, y + dy), c));
    // Sorting puts the minimum at the front, the maximum at the back and the median at the middle
    // index, with ties counted.
    std::sort(values.begin(), values.end());
    return values;
}

struct KernelCase {
    const char* name;
    std::vector<std::int32_t> kernel;
    int size, divisor, offset;
};

// The seven kernels of the image menu, and a lopsided one whose result
// shows which way up the kernel lies.
const std::vector<KernelCase> kKernels = {
    {"blur", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 3, 9, 0},
    {"soften", {1, 1, 1, 1, 8, 1, 1, 1, 1}, 3, 16, 0},
    {"gauss3", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 3, 16, 0},
    {"gauss5", {0, 1, 2, 1, 0, 1, 3, 4, 3, 1, 2, 4, 8, 4, 2, 1, 3, 4, 3, 1, 0, 1, 2, 1, 0}, 5, 52, 0},
    {"sharpen", {-1, -1, -1, -1, 15, -1, -1, -1, -1}, 3, 7, 0},
    {"edge", {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 3, -1, 255},
    {"emboss", {0, 0, -1, 0, 0, 0, 1, 0, 0}, 3, 0, 127},
    {"even size", {1, 2, 3, 4}, 2, 3, -5},
};

}  // namespace

TEST(ImageFilter, KernelsEqualANaiveConvolution)
{
    for (int bpp : {8, 24})
        for (const KernelCase& k : kKernels) {
            CFaceImage source = RandomPicture(17, 11, bpp, false, false, 3);
            // A grey palette gives all three channels the same value, so the result can stay
            // 8-bit, which the depth check below expects.
            if (bpp == 8) source.SetGrayPalette();
            CFaceImage image(source);
            ASSERT_TRUE(image.Filter(k.kernel.data(), k.size, k.divisor, k.offset)) << k.name;
            EXPECT_EQ(image.GetBpp(), bpp);
            ExpectMatches(image, source, NaiveKernel(k.kernel, k.size, k.divisor, k.offset), k.name);
        }
}

TEST(ImageFilter, KernelRowsLieTopDownOnScreen)
{
    // A picture bright in its top row only (kit row 2). A kernel that takes
    // the upper neighbour makes the middle row bright.
    CFaceImage image;
    image.Create(3, 3, 8);
    for (int x = 0; x < 3; ++x) image.SetPixelIndex(x, 2, 200);
    // The lone 1 is kernel row 0, column 1, read at (x, y + 1): one kit row higher, which is up on
    // screen. So (1, 1) takes 200 from row 2 and (1, 0) takes the unlit row 1.
    const std::int32_t up[] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(image.Filter(up, 3, 1, 0));
    EXPECT_EQ(image.GetPixelIndex(1, 1), 200);
    EXPECT_EQ(image.GetPixelIndex(1, 0), 0);
}

TEST(ImageFilter, WindowStatisticsEqualASortedWindow)
{
    // Median takes index count / 2 of the sorted values (4 of 9), Erode the smallest, Dilate the
    // largest and Edge their difference.
    const struct {
        const char* name;
        std::function<bool(CFaceImage&, int)> run;
        std::function<int(const std::vector<int>&)> pick;
    } cases[] = {
        {"Median", [](CFaceImage& i, int k) { return i.Median(k); },
         [](const std::vector<int>& v) { return v[v.size() / 2]; }},
        {"Erode", [](CFaceImage& i, int k) { return i.Erode(k); }, [](const std::vector<int>& v) { return v.front(); }},
        {"Dilate", [](CFaceImage& i, int k) { return i.Dilate(k); },
         [](const std::vector<int>& v) { return v.back(); }},
        {"Edge", [](CFaceImage& i, int k) { return i.Edge(k); },
         [](const std::vector<int>& v) { return v.back() - v.front(); }},
    };
    // Size 1 is a one-value window, so Edge gives 0 and the others return the source; sizes 2 and
    // 8 check the widening of even sizes.
    for (const auto& c : cases)
        for (int size : {1, 2, 3, 5, 8}) {
            // Few distinct values make ties, which a median must count right.
            CFaceImage source = RandomPicture(23, 14, 24, false, false, size);
            // Keeping the top three bits of each of the 23 x 3 bytes in a 24-bit row leaves eight
            // levels per channel (0x7F becomes 0x60), so windows hold many equal values.
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 23 * 3; ++x) source.GetBits(y)[x] &= 0xE0;
            CFaceImage image(source);
            ASSERT_TRUE(c.run(image, size)) << c.name << size;
            ExpectMatches(
                image, source, [&](const CFaceImage& s, int x, int y, int ch) { return c.pick(Window(s, x, y, ch, size)); },
                std::string(c.name) + " " + std::to_string(size));
        }
}

TEST(ImageFilter, ContourIsWhiteWhereFlat)
{
    const CFaceImage source = RandomPicture(15, 9, 24, false, false, 5);
    CFaceImage image(source);
    ASSERT_TRUE(image.Contour());
    ExpectMatches(image, source,
                  [](const CFaceImage& s, int x, int y, int c) {
                      // Contour is 255 minus how far the centre rises above its 3 x 3 minimum: a
                      // centre of 100 over a minimum of 40 gives 195, and a flat area, where
                      // centre equals minimum, gives 255.
                      return 255 - (Channel(s.GetPixelColor(x, y), c) - Window(s, x, y, c, 3).front());
                  },
                  "Contour");
}

TEST(ImageFilter, PaletteDepthRuleAlphaAndSelection)
{
    // 1-bit black and white and 4-bit grey become 8-bit grey, a colour
    // palette 24-bit; alpha stays as it was.
    const struct {
        int bpp;
        bool grey;
        int expectedBpp;
    } cases[] = {{1, true, 8}, {4, true, 8}, {4, false, 24}, {8, false, 24}};
    // Grey 1-bit and grey 4-bit pictures must become 8-bit grey, while colour 4-bit and 8-bit
    // pictures become 24-bit.
    for (const auto& c : cases) {
        CFaceImage source = RandomPicture(10, 6, c.bpp, true, false, 9);
        if (c.grey) source.SetGrayPalette();
        CFaceImage image(source);
        ASSERT_TRUE(image.Dilate(3));
        EXPECT_EQ(image.GetBpp(), c.expectedBpp);
        if (c.expectedBpp == 8) {
            EXPECT_TRUE(image.IsGrayScale());
        }
        // The reference reads the source through GetPixelColor, so palette colours are compared,
        // not indices.
        ExpectMatches(image, source, [](const CFaceImage& s, int x, int y, int ch) { return Window(s, x, y, ch, 3).back(); },
                      "Dilate on palette");
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) ASSERT_EQ(image.AlphaGet(x, y), source.AlphaGet(x, y));
    }
    // With a selection only the selected left half changes.
    const CFaceImage source = RandomPicture(10, 6, 24, false, true, 4);
    CFaceImage image(source);
    ASSERT_TRUE(image.Median(3));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            if (x >= 5) {
                ASSERT_EQ(image.GetPixelColor(x, y), source.GetPixelColor(x, y)) << x;
            } else {
                // Index 4 is the middle of nine sorted values, the 3 x 3 median; only the red
                // channel (2) is checked here.
                ASSERT_EQ(image.GetPixelColor(x, y).rgbRed, Window(source, x, y, 2, 3)[4]) << x;
            }
        }
}

TEST(ImageFilter, NoiseAndJitterStayWithinTheirLimits)
{
    const CFaceImage source = RandomPicture(40, 30, 24, true, false, 2);
    CFaceImage image(source);
    ASSERT_TRUE(image.Noise(0));
    EXPECT_TRUE(Identical(image, source));
    ASSERT_TRUE(image.Noise(20));
    int changed = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const RGBQUAD a = source.GetPixelColor(x, y), b = image.GetPixelColor(x, y);
            // 999 marks that no unclamped channel has been seen yet. Channels at 0 or 255 may have
            // been cut, so only the others must share one shift: moving (10, 250, 100) by +12
            // gives (22, 255, 112), and green is skipped.
            int shift = 999;
            for (int c = 0; c < 3; ++c) {
                const int d = Channel(b, c) - Channel(a, c);
                ASSERT_LE(std::abs(d), 20);
                // One shift for all three channels, unless clamping cut it.
                if (Channel(b, c) != 0 && Channel(b, c) != 255) {
                    if (shift != 999) {
                        ASSERT_EQ(d, shift);
                    }
                    shift = d;
                }
            }
            changed += !(a == b);
        }
    EXPECT_GT(changed, 40 * 30 / 2);

    // Jitter keeps the depth and moves whole pixels, alpha included.
    for (int bpp : {1, 8, 24}) {
        const CFaceImage src = RandomPicture(40, 30, bpp, true, false, bpp);
        CFaceImage j(src);
        ASSERT_TRUE(j.Jitter(0));
        EXPECT_TRUE(Identical(j, src));
        ASSERT_TRUE(j.Jitter(2));
        EXPECT_EQ(j.GetBpp(), bpp);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                bool found = false;
                // Each output pixel must equal some source pixel at most 2 away in each direction,
                // with coordinates clamped at the border; the loops stop at the first match.
                for (int dy = -2; dy <= 2 && !found; ++dy)
                    for (int dx = -2; dx <= 2 && !found; ++dx)
                        found = j.GetPixelColor(x, y) == src.GetPixelColor(std::clamp(x + dx, 0, 39), std::clamp(y + dy, 0, 29));
                ASSERT_TRUE(found) << bpp << " at " << x << "," << y;
            }
    }
}

TEST(ImageFilter, ResultsDoNotDependOnTheThreadCount)
{
    // The seed is fixed before the picture and the random-driven Noise and Jitter runs. It is set
    // back to 0 at the end so that later tests do not inherit 12345.
    SetImageRandomSeed(12345);
    const CFaceImage source = RandomPicture(700, 300, 24, false, false, 8);
    const std::int32_t gauss[] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    ExpectSameOnAnyThreadCount(source, {
        [&](CFaceImage& i) { return i.Filter(gauss, 3, 16, 0); },
        [](CFaceImage& i) { return i.Median(3); },
        [](CFaceImage& i) { return i.Median(7); },
        [](CFaceImage& i) { return i.Edge(4); },
        [](CFaceImage& i) { return i.Noise(30); },
        [](CFaceImage& i) { return i.Jitter(3); },
    });
    SetImageRandomSeed(0);
}
