// Hostile arguments and cancel for the geometry and neighbourhood operations:
// refused or cancelled, each leaves the picture byte-identical with a reason.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/image/faceimage.h"
#include "tests/platform/image/kitcontract.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Call {
    std::string what;
    std::function<bool(CFaceImage&)> run;
};

const std::int32_t kBlur[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
const std::int32_t kHuge[] = {INT_MAX, INT_MIN, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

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
    };
    for (int bpp : {1, 8, 24}) {
        const CFaceImage picture = RandomPicture(9, 7, bpp, true, true);
        for (const Call& c : calls) ExpectRefusedUnchanged(picture, c.run, c.what + " at " + std::to_string(bpp));
    }
    // Every operation refuses an empty picture.
    const CFaceImage empty;
    for (const Call& c : std::vector<Call>{
             {"Mirror", [](CFaceImage& i) { return i.Mirror(); }},
             {"Flip", [](CFaceImage& i) { return i.Flip(); }},
             {"RotateLeft", [](CFaceImage& i) { return i.RotateLeft(); }},
             {"Median", [](CFaceImage& i) { return i.Median(3); }},
             {"Contour", [](CFaceImage& i) { return i.Contour(); }},
             {"Jitter", [](CFaceImage& i) { return i.Jitter(1); }},
         })
        ExpectRefusedUnchanged(empty, c.run, c.what + " without picture");
}

TEST(ImageContract, CancelMidOperationLeavesThePictureUnchanged)
{
    const std::vector<Call> calls = {
        {"Mirror", [](CFaceImage& i) { return i.Mirror(); }},
        {"Flip", [](CFaceImage& i) { return i.Flip(); }},
        {"RotateLeft", [](CFaceImage& i) { return i.RotateLeft(); }},
        {"RotateRight", [](CFaceImage& i) { return i.RotateRight(); }},
        {"Filter", [](CFaceImage& i) { return i.Filter(kBlur, 3, 9, 0); }},
        {"Median", [](CFaceImage& i) { return i.Median(3); }},
        {"Erode", [](CFaceImage& i) { return i.Erode(2); }},
        {"Dilate", [](CFaceImage& i) { return i.Dilate(2); }},
        {"Edge", [](CFaceImage& i) { return i.Edge(2); }},
        {"Contour", [](CFaceImage& i) { return i.Contour(); }},
        {"Noise", [](CFaceImage& i) { return i.Noise(50); }},
        {"Jitter", [](CFaceImage& i) { return i.Jitter(2); }},
    };
    for (const Call& c : calls) ExpectCancelledUnchanged(c.run, c.what);
}
