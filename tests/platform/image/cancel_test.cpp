// Cancel mid-operation on a 4000 x 3000 picture, for the geometry and
// neighbourhood operations: false, a reason, the picture byte-identical.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/image/faceimage.h"
#include "tests/platform/image/kitcontract.h"

namespace {

struct Call {
    std::string what;
    std::function<bool(CFaceImage&)> run;
};

const std::int32_t kBlur[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

// Seconds of processor time the process has used, all its threads: unlike the
// wall clock it does not grow while a loaded machine runs other work.
double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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
        {"Light", [](CFaceImage& i) { return i.Light(20, 25); }},
        {"Resample2 narrower and taller", [](CFaceImage& i) { return i.Resample2(40, 9000, 4, 5); }},
    };
    for (const Call& c : calls) ExpectCancelledUnchanged(c.run, c.what);
}

// The transform of a large picture stops soon after the cancel, in its
// transform passes as well as around them, and leaves the pictures alone.
// Soon is counted in processor time: what the transform's threads do after
// the cancel (their rows or blocks in hand, and freeing the buffers) takes a
// fifth of a second of it, whatever else the machine runs, where going on
// to the end of a pass would take seconds; the whole transform takes about
// fourteen. The wall clock, which a loaded machine stretches, only has to
// show that nothing waits.
TEST(ImageContract, CancelledFourierTransformReturnsPromptly)
{
    using Clock = std::chrono::steady_clock;
    CFaceImage source;
    ASSERT_TRUE(source.Create(10000, 10000, 8));
    for (int y = 0; y < 10000; y += 7) source.GetBits(y)[y % 10000] = 200;
    // Progress (and a wait after it): reading, row pass, column pass, and half
    // a second into the transform whatever its passes report.
    const std::pair<int, int> stages[] = {{15, 0}, {30, 0}, {60, 0}, {30, 500}};
    for (const auto& [stage, wait] : stages) {
        SCOPED_TRACE("cancelled at " + std::to_string(stage) + " % + " + std::to_string(wait) + " ms");
        CFaceImage scratch, re(source);
        std::atomic<bool> finished{false};
        Clock::time_point cancelledAt{};
        double processorAtCancel = 0;
        std::thread canceller([&, stage = stage, wait = wait] {
            while (!finished.load() && scratch.GetProgress() < stage)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            processorAtCancel = ProcessorSeconds();
            cancelledAt = Clock::now();
            scratch.SetEscape(1);
        });
        const bool result = scratch.FFT2(&re, nullptr, nullptr, nullptr, 1, false, true);
        const double processorAtReturn = ProcessorSeconds();
        const Clock::time_point returned = Clock::now();
        finished.store(true);
        canceller.join();
        ASSERT_FALSE(result);
        EXPECT_STREQ(scratch.GetLastError(), "Operation cancelled");
        EXPECT_LT(processorAtReturn - processorAtCancel, 1.0) << "processor seconds after the cancel";
        EXPECT_LT(returned - cancelledAt, std::chrono::seconds(10));
        EXPECT_TRUE(Identical(re, source));
    }
}
