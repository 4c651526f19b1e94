// The commands that change the picture in place on the UI thread: alpha and
// transparency, the transparent pick, the text stamp, opacity, the codec
// options with the file's EXIF record.
#include "tests/app/imageops/imageopstestsupport.h"

#include "app/commandids.h"
#include "app/dialogs/opacitydlg.h"
#include "app/dialogs/optionsdlg.h"
#include "app/services/appservices.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a 16×12 gradient whose alpha at (x, y) is x * 10 + y, so the value at (3, 2) is 32. The
// invert and split checks below depend on that value. The largest value, 15 * 10 + 11 = 161, still
// fits in a byte.
std::unique_ptr<CFaceImage> WithAlpha()
{
    auto picture = Gradient(16, 12);
    picture->AlphaCreate();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) picture->AlphaSet(x, y, static_cast<std::uint8_t>(x * 10 + y));
    return picture;
}

} // namespace

// Each command takes one undo step, and Undo gives back the picture.
TEST(PictureCommands, AlphaCommandsChangeThePictureAndUndo)
{
    // One alpha command: a name for the trace, the command id, and a predicate that the picture
    // must satisfy after the command runs.
    struct Row {
        const char* name;
        unsigned id;
        std::function<bool(const CFaceImage&)> check;
    };
    // Inverting turns the alpha of 32 at (3, 2) into 223. For alpha from lightness, the expected
    // alpha at (5, 5) is the grey index of the picture's negative at that pixel. Pseudo colours
    // must leave an 8-bit picture that is not greyscale.
    const Row rows[] = {
        {"remove alpha", ID_REMOVE_ALPHA, [](const CFaceImage& p) { return !p.AlphaIsValid() && p.AlphaGetMax() == 255; }},
        {"invert alpha", ID_INVERT_ALPHA, [](const CFaceImage& p) { return p.AlphaGet(3, 2) == 255 - 32; }},
        {"strip alpha", ID_STRIP_ALPHA, [](const CFaceImage& p) { return !p.AlphaIsValid(); }},
        {"alpha from lightness", ID_ALPHA_FROM_LIGHTNESS,
         [](const CFaceImage& p) {
             CFaceImage grey(p, true, false, false);
             grey.Negative();
             grey.GrayScale();
             return p.AlphaIsValid() && p.AlphaGet(5, 5) == grey.GetPixelIndex(5, 5);
         }},
        {"ellipse", ID_ELLIPSE_TRANSFORM, [](const CFaceImage& p) { return p.GetWidth() == 16 && p.AlphaIsValid(); }},
        {"pseudo colours", ID_PSEUDO_COLORS, [](const CFaceImage& p) { return p.GetBpp() == 8 && !p.IsGrayScale(); }},
    };
    // Each row gets a fresh world and document, so the undo level of 1 counts only that row's
    // command and no row sees another's result.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImageDocWorld world;
        CDemoDoc* doc = world.NewDocument(WithAlpha());
        // The bytes before the command, so the check after Undo can compare byte for byte.
        const auto before = Bytes(*doc->GetPicture());
        ASSERT_TRUE(world.Frame()->IsCommandEnabled(row.id));
        ASSERT_TRUE(world.Frame()->SendCommand(row.id));
        EXPECT_FALSE(doc->IsWorkerRunning()) << "on the UI thread";
        EXPECT_TRUE(row.check(*doc->GetPicture()));
        EXPECT_EQ(doc->GetUndoLevel(), 1);
        ASSERT_TRUE(world.Frame()->SendCommand(ID_EDIT_UNDO));
        EXPECT_TRUE(Bytes(*doc->GetPicture()) == before);
    }
}

// The 8×8 gradient lacks alpha, transparency and a selection, so commands needing these are
// disabled. Commands that add alpha or work on any picture stay enabled.
TEST(PictureCommands, AlphaCommandsFollowWhatThePictureHas)
{
    ImageDocWorld world;
    world.NewDocument(Gradient(8, 8));
    for (unsigned id : {ID_REMOVE_ALPHA, ID_INVERT_ALPHA, ID_STRIP_ALPHA, ID_SPLIT_ALPHA, ID_REMOVE_TRANSPARENCY,
                        ID_TOGGLE_ALPHA_PALETTE, ID_PALETTE, ID_CROP})
        EXPECT_FALSE(world.Frame()->IsCommandEnabled(id)) << id;
    for (unsigned id : {ID_OPACITY, ID_ALPHA_FROM_LIGHTNESS, ID_OPTIONS, ID_DECREASE_BPP, ID_INCREASE_BPP,
                        ID_ELLIPSE_TRANSFORM, ID_SET_TRANSPARENCY, ID_JPEG_QUALITY})
        EXPECT_TRUE(world.Frame()->IsCommandEnabled(id)) << id;
}

// Splitting takes the next window number, 2 on a fresh counter. The new picture's index at (3, 2)
// equals the alpha there, 32. The source keeps no undo step.
TEST(PictureCommands, AlphaSplitMakesANumberedWindow)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(WithAlpha());
    doc->SetTitle("a.png");
    ASSERT_TRUE(world.Frame()->SendCommand(ID_SPLIT_ALPHA));
    // Processes pending events before the document list is read.
    Pump();
    const auto docs = world.run->app->ImageTemplate()->GetDocuments();
    ASSERT_EQ(docs.size(), 2u);
    // The newest document is last in the template's list.
    auto* alpha = dynamic_cast<CDemoDoc*>(docs.back());
    EXPECT_EQ(alpha->GetTitle().str(), "Alpha Channel 2 from a.png");
    EXPECT_EQ(alpha->GetPicture()->GetPixelIndex(3, 2), 32);
    EXPECT_EQ(doc->GetUndoLevel(), 0);
}

// The dialog opens on 255 for a picture without alpha. Setting 77 creates alpha with that maximum
// in one undo step. Cancelling a second run adds no step.
TEST(PictureCommands, OpacitySetsTheAlphaMaximumAndCancelChangesNothing)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(8, 8));
    int preset = -1;
    {
        DialogAnswer answer([&](CImageDlg& d) {
            auto& dlg = dynamic_cast<COpacityDlg&>(d);
            preset = dlg.m_nLevel;
            dlg.m_editLevel->setText("77");
        });
        ASSERT_TRUE(world.Frame()->SendCommand(ID_OPACITY));
    }
    EXPECT_EQ(preset, 255);
    EXPECT_TRUE(doc->GetPicture()->AlphaIsValid());
    EXPECT_EQ(doc->GetPicture()->AlphaGetMax(), 77);
    EXPECT_EQ(doc->GetUndoLevel(), 1);
    // The previous hook is kept and put back after the command, so the cancel-clicking hook stays
    // limited to this one run.
    CImageDlg::ModalHook prev = CImageDlg::SetModalHook([](CImageDlg& d) { d.m_btnCancel->click(); });
    world.Frame()->activateWindow();
    Pump();
    ASSERT_TRUE(world.Frame()->SendCommand(ID_OPACITY));
    CImageDlg::SetModalHook(prev);
    EXPECT_EQ(doc->GetUndoLevel(), 1);
}

// The pick takes the clicked pixel (rows from the top) once, with an undo step.
TEST(PictureCommands, TransparentPickTakesTheClickedPixelOnce)
{
    // Rows are stored bottom-up: in a 4-row picture, row 2 from the top is stored row 4 - 1 - 2 =
    // 1. The grey palette makes index 77 red 77.
    ImageDocWorld world;
    auto picture = std::make_unique<CFaceImage>();
    picture->Create(4, 4, 8);
    picture->SetGrayPalette();
    picture->SetPixelIndex(1, 4 - 1 - 2, 77);  // (1, 2) from the top
    CDemoDoc* doc = world.NewDocument(std::move(picture));
    ASSERT_TRUE(world.Frame()->SendCommand(ID_SET_TRANSPARENCY));
    ASSERT_TRUE(doc->IsPickingTransparency());
    doc->PickTransparentColour(1, 2);
    EXPECT_FALSE(doc->IsPickingTransparency());
    EXPECT_EQ(doc->GetPicture()->GetTransIndex(), 77);
    EXPECT_EQ(doc->GetPicture()->GetTransColor().rgbRed, 77);
    EXPECT_EQ(doc->GetUndoLevel(), 1);
    EXPECT_TRUE(world.Frame()->IsCommandEnabled(ID_REMOVE_TRANSPARENCY));

    // Re-arms the pick. A click at (9, 9) falls outside the 4×4 picture, so it only disarms and
    // the undo level stays at 1.
    ASSERT_TRUE(world.Frame()->SendCommand(ID_SET_TRANSPARENCY));
    doc->PickTransparentColour(9, 9);  // outside: disarmed, nothing changes
    EXPECT_FALSE(doc->IsPickingTransparency());
    EXPECT_EQ(doc->GetUndoLevel(), 1);
}

// White "Hi" on a black 200×80 picture. Choosing the tool arms mode 3, and the first click stamps
// the text and drops back to -1 with every tool check cleared.
TEST(PictureCommands, TextToolStampsOnceWithAnUndoStep)
{
    ImageDocWorld world;
    auto picture = std::make_unique<CFaceImage>();
    picture->Create(200, 80, 24);
    picture->Clear(0);
    CDemoDoc* doc = world.NewDocument(std::move(picture));
    world.run->app->Services().TextInfo().text = "Hi";
    world.run->app->Services().TextInfo().textColor = RGB(255, 255, 255);
    {
        DialogAnswer answer;
        ASSERT_TRUE(world.Frame()->SendCommand(ID_TOOL_TEXT));
    }
    EXPECT_EQ(doc->GetToolMode(), 3);
    world.Frame()->activateWindow();
    Pump();
    EXPECT_EQ(world.Frame()->QueryCommand(ID_TOOL_TEXT).m_nCheck, 1);
    CDemoView* view = world.View(doc);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    Pump();
    EXPECT_EQ(doc->GetToolMode(), -1);
    for (unsigned id : {ID_TOOL_MOVE, ID_TOOL_SELECT, ID_TOOL_ZOOM, ID_TOOL_TEXT, ID_TOOL_TRACKER})
        EXPECT_EQ(world.Frame()->QueryCommand(id).m_nCheck, 0) << id;
    EXPECT_EQ(doc->GetUndoLevel(), 1);
    // Counts pixels with red above 128. On the black background only drawn text can reach that, so
    // more than 20 shows the stamp.
    int lit = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x) lit += doc->GetPicture()->GetPixelColor(x, y).rgbRed > 128;
    EXPECT_GT(lit, 20) << "the text is drawn";
    // After a stamp the tool is released, so a second click at the same point must add no undo
    // step.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    Pump();
    EXPECT_EQ(doc->GetUndoLevel(), 1) << "one stamp per choice of the tool";
}

// The options dialog shows the codec settings and the EXIF record of the
// file; OK sets them and the program's JPEG quality, with no undo step.
TEST(PictureCommands, OptionsShowTheFilesExifAndSetTheCodecs)
{
    // Opens a JPEG fixture with EXIF. The dialog hook records whether the EXIF button is enabled
    // and sets quality 33 and an x resolution of 300. OK applies both to the picture and applies
    // the quality to the services, without an undo step.
    ImageDocWorld world;
    CDemoDoc* doc = world.Open(ORVANE_SOURCE_DIR "/tests/app/dialogs/fixtures/kodak-exif.jpg");
    ASSERT_TRUE(doc && doc->HasPicture());
    EXPECT_TRUE(doc->GetExif().IsExif);
    bool exif = false;
    DialogAnswer answer([&](CImageDlg& d) {
        auto& dlg = dynamic_cast<COptionsDlg&>(d);
        exif = dlg.m_btnExif->isEnabled();
        dlg.m_editJpegQuality->setText("33");
        dlg.m_editXResolution->setText("300");
    });
    ASSERT_TRUE(world.Frame()->SendCommand(ID_OPTIONS));
    EXPECT_TRUE(exif);
    EXPECT_EQ(doc->GetPicture()->GetJpegQuality(), 33);
    EXPECT_EQ(doc->GetPicture()->GetXDPI(), 300);
    EXPECT_EQ(world.run->app->Services().GetJpegQuality(), 33);
    EXPECT_EQ(doc->GetUndoLevel(), 0);
}
