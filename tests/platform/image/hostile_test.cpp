// Hostile arguments for the geometry and neighbourhood operations: refused,
// each leaves the picture byte-identical with a reason.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/image/faceimage.h"
#include "tests/platform/image/kitcontract.h"

namespace {

// Quiet NaN and infinity go in as angles, skew factors and strengths; NaN compares false with
// every number, so a range check made only of comparisons does not refuse it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One hostile call: the label goes into the failure message, and the function runs the operation
// on the picture it is given and returns the operation's success flag.
struct Call {
    std::string what;
    std::function<bool(CFaceImage&)> run;
};

// A valid 3 x 3 kernel of ones, so each Filter call using it can only be refused for its size or
// its missing-kernel argument.
const std::int32_t kBlur[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
// INT_MAX and INT_MIN add up to -1, and either one times a channel value above 1 overflows a
// 32-bit int, so the weight sum and the weighted pixel sums are both out of range.
const std::int32_t kHuge[] = {INT_MAX, INT_MIN, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

// Each call changes a single argument to a hostile value and keeps the others usable, so a refusal
// points at that one argument.
TEST(ImageContract, HostileArgumentsAreRefusedAndChangeNothing)
{
    const std::vector<Call> calls = {
        {"Filter without kernel", [](CFaceImage& i) { return i.Filter(nullptr, 3, 1, 0); }},
        {"Filter size 0", [](CFaceImage& i) { return i.Filter(kBlur, 0, 1, 0); }},
        {"Filter size -3", [](CFaceImage& i) { return i.Filter(kBlur, -3, 1, 0); }},
        {"Filter size 100", [](CFaceImage& i) { return i.Filter(kBlur, 100, 1, 0); }},
        {"Filter weights INT_MAX, INT_MIN", [](CFaceImage& i) { return i.Filter(kHuge, 3, 1, 0); }},
        {"Median 0", [](CFaceImage& i) { return i.Median(0); }},
        {"Median INT_MAX", [](CFaceImage& i) { return i.Median(INT_MAX); }},
        {"Erode -1", [](CFaceImage& i) { return i.Erode(-1); }},
        {"Dilate 100", [](CFaceImage& i) { return i.Dilate(100); }},
        {"Edge INT_MIN", [](CFaceImage& i) { return i.Edge(INT_MIN); }},
        {"Noise -1", [](CFaceImage& i) { return i.Noise(-1); }},
        {"Noise 256", [](CFaceImage& i) { return i.Noise(256); }},
        {"Jitter -1", [](CFaceImage& i) { return i.Jitter(-1); }},
        {"Jitter INT_MAX", [](CFaceImage& i) { return i.Jitter(INT_MAX); }},
        {"Rotate2 angle 1e30", [](CFaceImage& i) { return i.Rotate2(1e30); }},
        {"Rotate2 angle NaN", [](CFaceImage& i) { return i.Rotate2(kNaN); }},
        {"Rotate2 angle -inf", [](CFaceImage& i) { return i.Rotate2(-kInf); }},
        {"Rotate2 method 7", [](CFaceImage& i) { return i.Rotate2(10, nullptr, 7, 2); }},
        {"Rotate2 overflow 1", [](CFaceImage& i) { return i.Rotate2(10, nullptr, 2, 1); }},
        {"Rotate2 overflow 7", [](CFaceImage& i) { return i.Rotate2(10, nullptr, 2, 7); }},
        {"Resample2 0 x 0", [](CFaceImage& i) { return i.Resample2(0, 0); }},
        {"Resample2 -5 x 5", [](CFaceImage& i) { return i.Resample2(-5, 5); }},
        {"Resample2 100000 x 100000", [](CFaceImage& i) { return i.Resample2(100000, 100000); }},
        {"Resample2 LONG_MAX x 1", [](CFaceImage& i) { return i.Resample2(LONG_MAX, 1, 1); }},
        {"Resample2 method 0", [](CFaceImage& i) { return i.Resample2(5, 5, 0, 5); }},
        {"Resample2 overflow 0", [](CFaceImage& i) { return i.Resample2(5, 5, 2, 0); }},
        {"Skew 1e9", [](CFaceImage& i) { return i.Skew(1e9, 0); }},
        {"Skew NaN", [](CFaceImage& i) { return i.Skew(0, kNaN); }},
        {"Skew inf", [](CFaceImage& i) { return i.Skew(kInf, 0, LONG_MAX, LONG_MIN); }},
        {"CropRotatedRectangle 0 wide", [](CFaceImage& i) { return i.CropRotatedRectangle(1, 1, 0, 3, 0.5); }},
        {"CropRotatedRectangle angle NaN", [](CFaceImage& i) { return i.CropRotatedRectangle(1, 1, 3, 3, kNaN); }},
        {"CropRotatedRectangle corner LONG_MAX",
         [](CFaceImage& i) { return i.CropRotatedRectangle(LONG_MAX, 1, 3, 3, 0); }},
        {"CropRotatedRectangle 100000 x 100000",
         [](CFaceImage& i) { return i.CropRotatedRectangle(0, 0, 100000, 100000, 0.1); }},
        {"CircleTransform type 5", [](CFaceImage& i) { return i.CircleTransform(5); }},
        {"CircleTransform type -1", [](CFaceImage& i) { return i.CircleTransform(-1); }},
        {"CircleTransform radius -1", [](CFaceImage& i) { return i.CircleTransform(0, -1, 100); }},
        {"CircleTransform strength NaN", [](CFaceImage& i) { return i.CircleTransform(2, 0, kNaN); }},
        {"CircleTransform strength 1e9", [](CFaceImage& i) { return i.CircleTransform(4, 0, 1e9); }},
        {"CircleTransform strength -1", [](CFaceImage& i) { return i.CircleTransform(0, 0, -1); }},
        {"Light contrast LONG_MAX - 1", [](CFaceImage& i) { return i.Light(0, LONG_MAX - 1); }},
        {"Light contrast LONG_MIN", [](CFaceImage& i) { return i.Light(0, LONG_MIN); }},
        {"Light brightness LONG_MAX", [](CFaceImage& i) { return i.Light(LONG_MAX, 25); }},
        {"Light brightness -1000001", [](CFaceImage& i) { return i.Light(-1000001, 0); }},
    };
    // Depths 1, 8 and 24 give packed, palette and true-colour rows, and each takes its own code
    // path through the operations.
    for (int bpp : {1, 8, 24}) {
        const CFaceImage picture = RandomPicture(9, 7, bpp, true, true);
        // The depth is added to the label because one call may be refused at one depth and
        // accepted at another.
        for (const Call& c : calls) ExpectRefusedUnchanged(picture, c.run, c.what + " at " + std::to_string(bpp));
    }
    // Every operation refuses an empty picture.
    const CFaceImage empty;
    // These calls pass ordinary arguments, so the only reason to refuse them is the empty picture.
    for (const Call& c : std::vector<Call>{
             {"Mirror", [](CFaceImage& i) { return i.Mirror(); }},
             {"Flip", [](CFaceImage& i) { return i.Flip(); }},
             {"RotateLeft", [](CFaceImage& i) { return i.RotateLeft(); }},
             {"Median", [](CFaceImage& i) { return i.Median(3); }},
             {"Contour", [](CFaceImage& i) { return i.Contour(); }},
             {"Jitter", [](CFaceImage& i) { return i.Jitter(1); }},
             {"Rotate2", [](CFaceImage& i) { return i.Rotate2(10); }},
             {"Resample2", [](CFaceImage& i) { return i.Resample2(5, 5); }},
             {"Skew", [](CFaceImage& i) { return i.Skew(1, 1); }},
             {"CropRotatedRectangle", [](CFaceImage& i) { return i.CropRotatedRectangle(0, 0, 2, 2, 1); }},
             {"CircleTransform", [](CFaceImage& i) { return i.CircleTransform(0); }},
             {"Light", [](CFaceImage& i) { return i.Light(20); }},
         })
        ExpectRefusedUnchanged(empty, c.run, c.what + " without picture");
}

namespace {

// Seconds of processor time the process has used: unlike the wall clock it
// does not grow while a loaded machine runs other work.
double ProcessorSeconds()
{
    // std::clock counts processor time across all of the process's threads, so the time measured
    // is only that of the call under test while nothing else runs in the process.
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace

// Arguments far past the picture are taken, without overflow, at the cost of
// the picture: a second of processor time, far above that cost, catches a
// walk over the arguments (these calls run on one thread).
TEST(ImageContract, FarArgumentsCostWhatThePictureCosts)
{
    // A second is far more than a 40 x 30 selection or a 100000-pixel resample needs, yet short
    // enough to catch a loop that walks a span of about 2^31 coordinates.
    constexpr double kDeadline = 1.0;
    struct Polygon {
        const char* what;
        std::vector<CPoint> points;
        // Worked counts: a shape covering the whole picture gives 40 * 30 = 1200; the flat sliver
        // on y = 7 gives the 40 pixels of that row; the sliver on y = x gives the 30 pixels (0,0)
        // to (29,29); shapes lying wholly outside give 0.
        long selected;  // pixels of the 40 x 30 picture
    };
    // A difference of two corners such as INT_MAX - INT_MIN does not fit in an int, so spans and
    // edge slopes computed in int would overflow.
    constexpr int kMax = INT_MAX, kMin = INT_MIN, kBig = 1000000000;
    const Polygon polygons[] = {
        {"triangle of INT_MAX corners", {{kMin, kMin}, {kMax, kMin}, {0, kMax}}, 40 * 30},
        {"square of +-1e9", {{-kBig, -kBig}, {kBig, -kBig}, {kBig, kBig}, {-kBig, kBig}}, 40 * 30},
        {"sliver along row 7", {{-kBig, 7}, {kBig, 7}, {kMax, 7}}, 40},
        {"diagonal sliver", {{-kBig, -kBig}, {kBig, kBig}, {kMax, kMax}}, 30},
        {"far outside", {{kMin, kMin}, {kMin + 5, kMin}, {kMin, kMin + 5}}, 0},
        {"edge passing by", {{-kBig, -5}, {kBig, -5}, {0, -kBig}}, 0},
    };
    for (const Polygon& p : polygons) {
        SCOPED_TRACE(p.what);
        CFaceImage image = RandomPicture(40, 30, 24);
        const double start = ProcessorSeconds();
        // The call must succeed even though no corner falls inside the picture, and it is timed by
        // itself so that the counting loop below adds nothing to the measured cost.
        ASSERT_TRUE(image.SelectionAddPolygon(p.points.data(), static_cast<long>(p.points.size())));
        EXPECT_LT(ProcessorSeconds() - start, kDeadline);
        long selected = 0;
        // SelectionIsInside returns a bool, so each pixel adds 0 or 1, and the total is the number
        // of pixels selected.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) selected += image.SelectionIsInside(x, y);
        EXPECT_EQ(selected, p.selected);
    }
    // One axis shrinks 100000 times while the other grows as much: each
    // target pixel is still the source's colour.
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "100000 x 1 to 1 x 100000" : "1 x 100000 to 100000 x 1");
        CFaceImage image;
        // 100000 pixels along one axis and 1 along the other; the resample below swaps the two
        // extents.
        ASSERT_TRUE(image.Create(wide ? 100000 : 1, wide ? 1 : 100000, 24));
        // A flat grey picture, read back below as 90 in the blue, green and red channels with 0 in
        // the fourth, gives an exact colour to compare each target pixel with.
        image.Clear(90);
        const double start = ProcessorSeconds();
        // The last two arguments are the method and the overflow mode, in the same order as the
        // hostile Resample2 calls above; the shrinking axis packs all 100000 source pixels into a
        // single one.
        ASSERT_TRUE(image.Resample2(wide ? 1 : 100000, wide ? 100000 : 1, 4, 5));
        EXPECT_LT(ProcessorSeconds() - start, kDeadline);
        // Checks that the width and height have truly been swapped before any pixel is read.
        ASSERT_EQ(image.GetWidth(), wide ? 1 : 100000);
        // Stepping by 997 samples about 101 pixels spread along the long axis, far cheaper than
        // reading all 100000.
        for (int i = 0; i < 100000; i += 997)
            ASSERT_EQ(image.GetPixelColor(wide ? 0 : i, wide ? i : 0, false), (RGBQUAD{90, 90, 90, 0})) << i;
    }
}
