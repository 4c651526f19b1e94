// FFT2: against a naive DFT under the documented 8-bit mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "platform/image/faceimage.h"

namespace {

// kL is the log of 1 + 255√2. Dividing by it puts a magnitude of 255√2 at the top of each log
// scale below.
const double kPi = 3.14159265358979323846;
const double kL = std::log(1.0 + 255.0 * std::sqrt(2.0));

// Maps a real value to 0..255 with 128 as zero: the log of its size is scaled to 0..127 and then
// added to or taken from 128.
int Signed(double v)
{
    const double m = std::min(127.0, std::floor(127.0 * std::log(1.0 + std::fabs(v)) / kL + 0.5));
    return 128 + int(v < 0 ? -m : m);
}
int Magnitude(double v) { return int(std::floor(255.0 * std::log(1.0 + v) / kL + 0.5)); }
// Maps an angle from −π..π to 0..255. Phase(0) is floor(127.5 + 0.5) = 128.
int Phase(double a) { return int(std::floor((a + kPi) * 255.0 / (2 * kPi) + 0.5)); }
// Undoes Signed up to its rounding: the distance from 128 is turned back into a magnitude,
// negative below 128.
double Unsigned(int b)
{
    const double m = std::exp(std::abs(b - 128) / 127.0 * kL) - 1.0;
    return b < 128 ? -m : m;
}

// Builds an 8-bit picture whose index at each pixel is f(x, y).
CFaceImage GreyPicture(int w, int h, int (*f)(int, int))
{
    CFaceImage image;
    image.Create(w, h, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.SetPixelIndex(x, y, static_cast<std::uint8_t>(f(x, y)));
    return image;
}

// F(u, v) = 1/N sum f(x, y) e^(-2 pi i (ux/w + vy/h)), written out.
std::complex<double> Dft(const CFaceImage& re, int u, int v)
{
    const int w = re.GetWidth(), h = re.GetHeight();
    std::complex<double> sum;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum += double(re.GetPixelIndex(x, y)) * std::polar(1.0, -2 * kPi * (double(u) * x / w + double(v) * y / h));
    // The sum is divided by the pixel count, w × h, matching the 1/N in the formula.
    return sum / double(w * h);
}

}  // namespace

TEST(ImageFft, ForwardEqualsANaiveDftUnderTheMapping)
{
    CFaceImage source = GreyPicture(8, 8, [](int x, int y) { return (x * 29 + y * 13 + x * y * 7) % 256; });
    for (bool magnitude : {false, true}) {
        CFaceImage re(source), first, second;
        CFaceImage scratch;
        // The arguments are real, imaginary (null here), two destinations, direction 1 (forward),
        // no padding, and the magnitude flag. The flag selects magnitude and phase outputs instead
        // of real and imaginary.
        ASSERT_TRUE(scratch.FFT2(&re, nullptr, &first, &second, 1, false, magnitude)) << scratch.GetLastError();
        ASSERT_EQ(first.GetWidth(), 8);
        EXPECT_TRUE(first.IsGrayScale());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // The zero frequency sits in the middle.
                const std::complex<double> f = Dft(source, (x + 4) % 8, (y + 4) % 8);
                const int a = first.GetPixelIndex(x, y), b = second.GetPixelIndex(x, y);
                if (magnitude) {
                    EXPECT_NEAR(a, Magnitude(std::abs(f)), 1) << x << "," << y;
                    // The phase of a near-zero coefficient is mostly rounding noise, so it is
                    // checked only above 0.5.
                    if (std::abs(f) > 0.5) {
                        const int d = std::abs(b - Phase(std::arg(f)));
                        // 0 and 255 are neighbours on the phase scale.
                        EXPECT_TRUE(d <= 1 || d >= 254) << x << "," << y;  // the phase wraps
                    }
                } else {
                    EXPECT_NEAR(a, Signed(f.real()), 1) << x << "," << y;
                    EXPECT_NEAR(b, Signed(f.imag()), 1) << x << "," << y;
                }
            }
    }
    EXPECT_TRUE(source.IsValid());
}

TEST(ImageFft, AConstantPictureHasOnlyTheDcTerm)
{
    CFaceImage re = GreyPicture(6, 4, [](int, int) { return 100; });
    CFaceImage im;
    im.Create(6, 4, 8);  // black, as the command makes a missing part
    CFaceImage scratch;
    // Without destinations the results replace the two pictures.
    ASSERT_TRUE(scratch.FFT2(&re, &im, nullptr, nullptr, 1, false, true));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // The DC term sits at (3, 2), half of 6 by 4. Its magnitude is the mean, 100.
            const bool dc = x == 3 && y == 2;
            EXPECT_EQ(re.GetPixelIndex(x, y), dc ? Magnitude(100.0) : 0) << x << "," << y;
        }
    // A constant picture's DC term is real and positive, so its phase is 0, which maps to 128.
    EXPECT_EQ(im.GetPixelIndex(3, 2), Phase(0.0));

    // The inverse of a spectrum holding only its DC term is a constant picture.
    CFaceImage spectrum = GreyPicture(6, 4, [](int x, int y) { return x == 3 && y == 2 ? Signed(100.0) : 128; });
    CFaceImage back, imag;
    ASSERT_TRUE(scratch.FFT2(&spectrum, nullptr, &back, &imag, -1, false, false));
    // The expected value decodes the quantised Signed(100), not 100 itself, because the spectrum
    // only stores that byte.
    const int expected = int(std::floor(Unsigned(Signed(100.0)) + 0.5));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(back.GetPixelIndex(x, y), expected);
            EXPECT_EQ(imag.GetPixelIndex(x, y), 0);
        }
}

TEST(ImageFft, ForcePadsToPowersOfTwoAndBadCallsAreRefused)
{
    CFaceImage re = GreyPicture(5, 3, [](int x, int y) { return x * 40 + y; });
    CFaceImage a, b, scratch;
    // Padding raises 5 x 3 to the next powers of two, 8 x 4.
    ASSERT_TRUE(scratch.FFT2(&re, nullptr, &a, &b, 1, true, true));
    EXPECT_EQ(a.GetWidth(), 8);
    EXPECT_EQ(a.GetHeight(), 4);
    EXPECT_EQ(re.GetWidth(), 5);  // destinations leave the sources alone

    CFaceImage other = GreyPicture(4, 3, [](int, int) { return 1; }), empty;
    const CFaceImage before(re);
    struct Case {
        CFaceImage *re, *im;
        long direction;
    };
    // Refused in turn: sizes that differ, two null pictures, empty pictures, and directions 0 and
    // 2.
    const Case cases[] = {{&re, &other, 1}, {nullptr, nullptr, 1}, {&empty, &empty, 1}, {&re, nullptr, 0},
                          {&re, nullptr, 2}};
    for (const Case& c : cases) {
        scratch.SetLastError("");
        EXPECT_FALSE(scratch.FFT2(c.re, c.im, nullptr, nullptr, c.direction, false, false));
        EXPECT_STRNE(scratch.GetLastError(), "");
        EXPECT_EQ(re.GetWidth(), 5);
        // A refused call must leave the source's pixels untouched.
        EXPECT_EQ(re.GetPixelIndex(2, 1), before.GetPixelIndex(2, 1));
    }
}
