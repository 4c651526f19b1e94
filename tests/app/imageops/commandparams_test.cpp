// What the dialogs' presets make of a command's parameters, and values out
// of range that run nothing.
#include "tests/app/imageops/imageopstestsupport.h"

#include "app/commandids.h"
#include "app/dialogs/gammadlg.h"
#include "app/dialogs/resampledlg.h"
#include "app/dialogs/rotatedlg.h"
#include "app/dialogs/skewdlg.h"
#include "app/dialogs/thresholddlg.h"
#include "app/imageops/opparams.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// A 24-bit picture of one grey level, used where a test needs a known pixel mean.
std::unique_ptr<CFaceImage> Flat(int width, int height, std::uint8_t grey)
{
    auto picture = std::make_unique<CFaceImage>();
    picture->Create(width, height, 24);
    picture->Clear(grey);
    return picture;
}

} // namespace

TEST(CommandParams, PresetsReachTheKitAsTheCommandsPassThem)
{
    // Only the first k entries of params are compared and the rest are not checked; a result size
    // of 0 skips the size check.
    struct Row {
        const char* name;
        unsigned id;
        int width, height;
        std::function<void(CImageDlg&)> edit;
        OpParams params;  // first k compared
        int k;
        int resultWidth, resultHeight;  // 0: not checked
    };
    // With no edit, DialogAnswer accepts each dialog's presets; the size row picks the second mode
    // and expects 100 × 66, which keeps the 3:2 shape of 300 × 200 with the height cut to whole
    // pixels (200 × 100 / 300 = 66.7).
    const Row rows[] = {
        {"rotate", ID_ROTATE, 30, 20, nullptr, {12345, 1, 0, 1, 0}, 4, 0, 0},
        {"resample by factor", ID_RESAMPLE, 300, 200, nullptr, {600, 400, 2, 0, 0}, 3, 600, 400},
        {"resample by size", ID_RESAMPLE, 300, 200,
         [](CImageDlg& d) { CImageDlg::CheckRadio(dynamic_cast<CResampleDlg&>(d).m_radiosMode, 1); },
         {100, 66, 2, 0, 0}, 3, 100, 66},
        {"gamma", ID_GAMMA, 8, 8, nullptr, {1230, 0, 0, 0, 0}, 1, 0, 0},
        {"colorize", ID_COLORIZE, 8, 8, nullptr, {1, 12, 50, 50, 0}, 4, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageDocWorld world;
        CDemoDoc* doc = world.NewDocument(Gradient(row.width, row.height));
        // Declared inside the loop, so each row's hook is removed before the next row installs its
        // own.
        DialogAnswer answer(row.edit);
        ASSERT_TRUE(world.Frame()->SendCommand(row.id));
        ASSERT_TRUE(WaitIdle(doc));
        // GetParams holds what the dialog handed to the run, so this checks the presets as they
        // reach the kit.
        for (int i = 0; i < row.k; ++i) EXPECT_EQ(doc->GetParams()[i], row.params[i]) << "p" << i;
        if (row.resultWidth) {
            EXPECT_EQ(doc->GetPicture()->GetWidth(), row.resultWidth);
            EXPECT_EQ(doc->GetPicture()->GetHeight(), row.resultHeight);
        }
    }
}

// The threshold level is preset to the picture's mean cut toward zero.
TEST(CommandParams, ThresholdPresetIsTheMeanCutTowardZero)
{
    auto picture = Flat(10, 1, 128);
    picture->SetPixelColor(0, 0, RGB(127, 127, 127));  // mean 127.9
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(std::move(picture));
    int preset = -1;
    DialogAnswer answer([&](CImageDlg& d) { preset = dynamic_cast<CThresholdDlg&>(d).m_nLevel; });
    ASSERT_TRUE(world.Frame()->SendCommand(ID_THRESHOLD));
    ASSERT_TRUE(WaitIdle(doc));
    // Nine pixels of 128 and one of 127 sum to 1279; 1279 / 10 is 127.9, which is cut to 127
    // rather than rounded to 128.
    EXPECT_EQ(preset, 127);
    EXPECT_EQ(doc->GetParams()[0], 127);
}

// A value that does not fit the parameters runs nothing: no job, no undo step.
TEST(CommandParams, ValuesOutOfRangeRunNothing)
{
    // MilliParam turns a float into thousandths: 12.345 gives 12345, and -0.0019 gives -1, so -1.9
    // is cut toward zero.
    EXPECT_EQ(MilliParam(12.345f), 12345);
    EXPECT_EQ(MilliParam(-0.0019f), -1);
    EXPECT_EQ(MilliParam(2147483.0f), 2147483000);
    // 2147484 × 1000 is past the int limit of 2147483647 while 2147483 × 1000 fits, so this value
    // and -3e9 give an empty result.
    EXPECT_FALSE(MilliParam(2147484.0f));
    EXPECT_FALSE(MilliParam(-3e9f));
    // RangeParam gives nothing when the unsigned value lies above the upper bound, as 4294967295
    // does here, and passes 7 through unchanged.
    EXPECT_EQ(RangeParam(4294967295u, 1, 2147483647), std::nullopt);
    EXPECT_EQ(RangeParam(7u, 1, 2147483647), 7);

    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(16, 16));
    struct Row {
        unsigned id;
        std::function<void(CImageDlg&)> edit;
    };
    // Each edit types a value whose parameter cannot be stored: 3000000 and 1e30 overflow as
    // thousandths, and a factor of 1e12 is far too large.
    const Row rows[] = {
        {ID_ROTATE, [](CImageDlg& d) { dynamic_cast<CRotateDlg&>(d).m_editAngle->setText("3000000"); }},
        {ID_GAMMA, [](CImageDlg& d) { dynamic_cast<CGammaDlg&>(d).m_editGamma->setText("1e30"); }},
        {ID_RESAMPLE,
         [](CImageDlg& d) {
             auto& dlg = dynamic_cast<CResampleDlg&>(d);
             dlg.m_editFactor->setText("1e12");
         }},
    };
    for (const Row& row : rows) {
        DialogAnswer answer(row.edit);
        ASSERT_TRUE(world.Frame()->SendCommand(row.id));
        // The command is still handled, yet no job starts, no undo step is taken and the stored
        // parameters keep their defaults.
        EXPECT_FALSE(doc->IsWorkerRunning()) << row.id;
        EXPECT_EQ(doc->GetUndoLevel(), 0) << row.id;
        EXPECT_EQ(doc->GetParams(), OpParams{}) << row.id;
        // A dialog shown offscreen keeps the activation when it hides, so the main window takes it
        // back before the next row sends its command.
        world.Frame()->activateWindow();
        Pump();
    }
}

// Skew is preset with the picture's size and interpolation on; its slopes
// reach the kit as p x 0.001 and its pivot as typed.
TEST(CommandParams, SkewPassesSlopesAndPivotAsTheDialogGaveThem)
{
    ImageDocWorld world;
    auto original = Gradient(40, 30);
    // The document gets a copy, so original stays untouched and the same skew can be replayed on
    // it.
    CDemoDoc* doc = world.NewDocument(std::make_unique<CFaceImage>(*original));
    int width = 0, height = 0, interpolate = 0;
    DialogAnswer answer([&](CImageDlg& d) {
        auto& dlg = dynamic_cast<CSkewDlg&>(d);
        width = dlg.m_nWidth;
        height = dlg.m_nHeight;
        interpolate = dlg.m_bInterpolate;
        dlg.m_editPivotX->setText("7");
        dlg.m_editPivotY->setText("5");
    });
    ASSERT_TRUE(world.Frame()->SendCommand(ID_SKEW));
    ASSERT_TRUE(WaitIdle(doc));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(interpolate, 1);
    const OpParams p = doc->GetParams();
    EXPECT_EQ(p[2], 7);
    EXPECT_EQ(p[3], 5);
    EXPECT_EQ(p[4], 1);
    // Replaying Skew with the slopes in thousandths and the typed pivot must give identical bytes,
    // alpha and selection included, as Bytes gathers them.
    original->Skew(p[0] * 0.001f, p[1] * 0.001f, 7, 5, true);
    EXPECT_TRUE(Bytes(*doc->GetPicture()) == Bytes(*original));
}
