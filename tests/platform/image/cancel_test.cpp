// Cancel mid-operation on a 4000 x 3000 picture, for the geometry and
// neighbourhood operations: false, a reason, the picture byte-identical.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/image/faceimage.h"
#include "tests/platform/image/kitcontract.h"

namespace {

struct Call {
    std::string what;
    std::function<bool(CFaceImage&)> run;
};

const std::int32_t kBlur[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

}  // namespace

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
        {"Rotate2", [](CFaceImage& i) { return i.Rotate2(12.345, nullptr, 2, 2); }},
        {"Resample2", [](CFaceImage& i) { return i.Resample2(8000, 6000, 4, 5); }},
        {"Skew", [](CFaceImage& i) { return i.Skew(0.01, -0.01, 0, 0, true); }},
        {"CropRotatedRectangle", [](CFaceImage& i) { return i.CropRotatedRectangle(100, 100, 3000, 2000, 0.2); }},
        {"CircleTransform", [](CFaceImage& i) { return i.CircleTransform(2, 0, 100); }},
    };
    for (const Call& c : calls) ExpectCancelledUnchanged(c.run, c.what);
}
