// Every job command through the command route, on a 24-bit gradient and on
// an 8-bit palette picture with alpha and selection: the result is the one
// the kit gives for the command's call made directly, Undo brings back the
// original and Redo the result.
#include "tests/app/imageops/imageopstestsupport.h"

#include "app/commandids.h"
#include "app/imageops/imageoperation.h"
#include "app/imageops/octreequantizer.h"
#include "platform/image/filters/randomfield.h"

#include <gtest/gtest.h>

namespace {

// One job command: its id, a trace name, and the kit call made directly on a copy to produce the
// expected picture.
struct Case {
    unsigned id;
    const char* name;
    std::function<void(CFaceImage&)> direct;
};

// Takes the kernel by value, so a braced list can be passed straight in. The kernel is size × size
// values, applied with the given divisor and offset.
void Kernel(CFaceImage& p, std::vector<std::int32_t> k, int size, int divisor, int offset)
{
    p.Filter(k.data(), size, divisor, offset);
}

// Built once and reused by both test suites below. Its ids are compared with the job rows by the
// coverage test.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {ID_MIRROR, "mirror", [](CFaceImage& p) { p.Mirror(); }},
        {ID_FLIP, "flip", [](CFaceImage& p) { p.Flip(); }},
        {ID_NEGATIVE, "negative", [](CFaceImage& p) { p.Negative(); }},
        {ID_ROTATE_LEFT, "rotate left", [](CFaceImage& p) { p.RotateLeft(); }},
        {ID_ROTATE_RIGHT, "rotate right", [](CFaceImage& p) { p.RotateRight(); }},
        {ID_GRAYSCALE, "grey", [](CFaceImage& p) { p.GrayScale(); }},
        {ID_HISTOGRAM_STRETCH, "stretch", [](CFaceImage& p) { p.HistogramStretch(0); }},
        {ID_HISTOGRAM_STRETCH1, "stretch1", [](CFaceImage& p) { p.HistogramStretch(1); }},
        {ID_HISTOGRAM_STRETCH2, "stretch2", [](CFaceImage& p) { p.HistogramStretch(2); }},
        {ID_HISTOGRAM_EQUALIZE, "equalize", [](CFaceImage& p) { p.HistogramEqualize(); }},
        {ID_HISTOGRAM_NORMALIZE, "normalize", [](CFaceImage& p) { p.HistogramNormalize(); }},
        {ID_HISTOGRAM_LOG, "log", [](CFaceImage& p) { p.HistogramLog(); }},
        {ID_HISTOGRAM_ROOT, "root", [](CFaceImage& p) { p.HistogramRoot(); }},
        {ID_LIGHTEN, "lighten", [](CFaceImage& p) { p.Light(20, 0); }},
        {ID_DARKEN, "darken", [](CFaceImage& p) { p.Light(-20, 0); }},
        {ID_MORE_CONTRAST, "more contrast", [](CFaceImage& p) { p.Light(0, 25); }},
        {ID_LESS_CONTRAST, "less contrast", [](CFaceImage& p) { p.Light(0, -25); }},
        {ID_FILTER_BLUR, "blur", [](CFaceImage& p) { Kernel(p, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 3, 9, 0); }},
        {ID_FILTER_SOFTEN, "soften", [](CFaceImage& p) { Kernel(p, {1, 1, 1, 1, 8, 1, 1, 1, 1}, 3, 16, 0); }},
        {ID_FILTER_GAUSSIAN3, "gauss3", [](CFaceImage& p) { Kernel(p, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 3, 16, 0); }},
        {ID_FILTER_GAUSSIAN5, "gauss5",
         [](CFaceImage& p) {
             // Weights sum to 4 + 12 + 20 + 12 + 4 = 52, the divisor. Likewise blur sums to 9,
             // soften and gauss3 to 16, and sharpen to 15 - 8 = 7.
             Kernel(p, {0, 1, 2, 1, 0, 1, 3, 4, 3, 1, 2, 4, 8, 4, 2, 1, 3, 4, 3, 1, 0, 1, 2, 1, 0}, 5, 52, 0);
         }},
        {ID_FILTER_SHARPEN, "sharpen", [](CFaceImage& p) { Kernel(p, {-1, -1, -1, -1, 15, -1, -1, -1, -1}, 3, 7, 0); }},
        {ID_FILTER_EDGE, "edge kernel", [](CFaceImage& p) { Kernel(p, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 3, -1, 255); }},
        {ID_FILTER_EMBOSS, "emboss", [](CFaceImage& p) { Kernel(p, {0, 0, -1, 0, 0, 0, 1, 0, 0}, 3, 0, 127); }},
        {ID_NOISE, "noise", [](CFaceImage& p) { p.Noise(50); }},
        {ID_MEDIAN, "median", [](CFaceImage& p) { p.Median(3); }},
        {ID_ERODE, "erode", [](CFaceImage& p) { p.Erode(2); }},
        {ID_DILATE, "dilate", [](CFaceImage& p) { p.Dilate(2); }},
        {ID_CONTOUR, "contour", [](CFaceImage& p) { p.Contour(); }},
        {ID_EDGE, "edge", [](CFaceImage& p) { p.Edge(2); }},
        {ID_JITTER, "jitter", [](CFaceImage& p) { p.Jitter(2); }},
        {ID_LIGHT_COMPENSATION, "light compensation", [](CFaceImage& p) { p.LightCompensation(); }},
        {ID_PINCH, "pinch", [](CFaceImage& p) { p.CircleTransform(1, 0, 100.0); }},
        {ID_PUNCH, "punch", [](CFaceImage& p) { p.CircleTransform(0, 0, 100.0); }},
        {ID_TWIRL, "twirl", [](CFaceImage& p) { p.CircleTransform(2, 0, 100.0); }},
        {ID_CYLINDER, "cylinder", [](CFaceImage& p) { p.CircleTransform(3, 0, 100.0); }},
        {ID_BATHROOM, "bathroom", [](CFaceImage& p) { p.CircleTransform(4, 0, 1.0); }},
        // The dialogs answered on their presets.
        {ID_ROTATE, "rotate",
         [](CFaceImage& p) {
             // The original's corner colour is passed to the rotation, and 12345 * 0.001f gives
             // the 12.345 that the preset dialog supplies.
             const RGBQUAD corner = p.GetPixelColor(0, 0, true);
             p.Rotate2(12345 * 0.001f, nullptr, 2, 2, &corner, true, true);
         }},
        {ID_RESAMPLE, "resample",
         [](CFaceImage& p) { p.Resample2(2 * p.GetWidth(), 2 * p.GetHeight(), 2, 5, nullptr, false); }},
        {ID_DITHER, "dither", [](CFaceImage& p) { p.Dither(0); }},
        {ID_THRESHOLD, "threshold",
         [](CFaceImage& p) { p.Threshold(static_cast<std::uint8_t>(static_cast<long>(p.Mean()))); }},
        {ID_COLORIZE, "colorize", [](CFaceImage& p) { p.Colorize(12, 50, 50 * 0.01f); }},
        {ID_GAMMA, "gamma", [](CFaceImage& p) { p.Gamma(1230 * 0.001f); }},
        // The dialog opens on 4 bits with the optimised palette, so 16 colours.
        {ID_DECREASE_BPP, "decrease bpp",
         [](CFaceImage& p) {
             // Reproduces the command's path: a 16-entry palette from the quantizer over the
             // picture's DIB, a reduction to 4 bits with that palette, and the alpha palette
             // disabled if it is not valid.
             RGBQUAD palette[16] = {};
             COctreeQuantizer quantizer(16, 8);
             const std::vector<std::uint8_t> dib = p.GetDIB();
             quantizer.AddImage(dib.data(), dib.size());
             quantizer.BuildPalette(palette, 16);
             p.DecreaseBpp(4, false, palette, 16);
             if (!p.AlphaPaletteIsValid()) p.AlphaPaletteEnable(false);
         }},
        {ID_INCREASE_BPP, "increase bpp", [](CFaceImage& p) { p.IncreaseBpp(24); }},
    };
    return cases;
}

// The parameter chooses the 8-bit palette picture with alpha and selection (true) or the 24-bit
// gradient (false).
class WorkerCommands : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(WorkerCommands, EveryJobGivesTheKitsResultAndUndoRedoRoundTrips)
{
    const bool palette = GetParam();
    auto original = palette ? PalettePicture(64, 48) : Gradient(64, 48);
    const std::vector<std::uint8_t> before = Bytes(*original);
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(std::make_unique<CFaceImage>(*original));
    CMainFrame* frame = world.Frame();
    DialogAnswer presets;
    // A fixed seed makes the random commands, such as noise and jitter, repeatable. It is put back
    // to 0 after the loop.
    SetImageRandomSeed(7);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy of the original, not from the previous case's result.
        // Undo is therefore expected to return exactly to the original bytes.
        doc->SetPicture(std::make_unique<CFaceImage>(*original));
        CFaceImage expected(*original);
        c.direct(expected);

        ASSERT_TRUE(frame->IsCommandEnabled(c.id));
        ASSERT_TRUE(frame->SendCommand(c.id));
        // The job's end is taken on the UI thread, so it still runs here.
        ASSERT_TRUE(doc->IsWorkerRunning()) << "a job";
        frame->activateWindow();
        EXPECT_FALSE(frame->IsCommandEnabled(c.id)) << "disabled while its job runs";
        ASSERT_TRUE(WaitIdle(doc));
        EXPECT_TRUE(frame->IsCommandEnabled(c.id)) << "enabled again after it is done";
        const std::vector<std::uint8_t> result = Bytes(*doc->GetPicture());
        EXPECT_TRUE(result == Bytes(expected));

        // Undo must give back the original bytes and Redo the job's result, proving that the job
        // recorded exactly one step.
        ASSERT_TRUE(frame->SendCommand(ID_EDIT_UNDO));
        EXPECT_TRUE(Bytes(*doc->GetPicture()) == before) << "undo";
        ASSERT_TRUE(frame->SendCommand(ID_EDIT_REDO));
        EXPECT_TRUE(Bytes(*doc->GetPicture()) == result) << "redo";
    }
    SetImageRandomSeed(0);
}

// Runs the suite once per picture kind, with readable suite names.
INSTANTIATE_TEST_SUITE_P(Pictures, WorkerCommands, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Palette8WithAlphaAndSelection" : "Gradient24"; });

// Every row that runs as a job is in the table above.
TEST(WorkerCommandsTable, CoversEveryJobRow)
{
    // Collects every worker-thread operation except ID_SKEW and compares the sorted ids with the
    // table's. A new job without a case, or a case listed twice, makes the vectors differ.
    std::vector<unsigned> jobs, tested;
    for (const ImageOperation& op : ImageOperations())
        if (op.thread == OpThread::Worker && op.id != ID_SKEW) jobs.push_back(op.id);
    for (const Case& c : Cases()) tested.push_back(c.id);
    std::sort(jobs.begin(), jobs.end());
    std::sort(tested.begin(), tested.end());
    EXPECT_EQ(jobs, tested);
}
