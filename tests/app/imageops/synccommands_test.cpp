// The commands on the UI thread: the window counter and titles of the
// commands that make windows, crop from the selection, the JPEG test, and
// the choices of other documents that count as none.
#include "tests/app/imageops/imageopstestsupport.h"

#include "app/commandids.h"
#include "app/dialogs/combinedlg.h"
#include "app/dialogs/fftdlg.h"
#include "app/dialogs/jpegqualitydlg.h"
#include "app/imageops/cropselection.h"
#include "app/imageops/ellipsetransform.h"
#include "app/services/appservices.h"
#include "platform/image/imagefile.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// Titles of all image documents in the template's order. The tests compare whole lists, so the
// order in which windows are made matters.
std::vector<std::string> Titles(ImageDocWorld& world)
{
    std::vector<std::string> titles;
    for (CDocument* d : world.run->app->ImageTemplate()->GetDocuments()) titles.push_back(d->GetTitle().str());
    return titles;
}

// Makes the document's child window active and the frame the active window, then processes events,
// so that the next command is routed to that document.
void Activate(ImageDocWorld& world, CDemoDoc* doc)
{
    world.View(doc)->GetParentFrame()->MDIActivate();
    world.Frame()->activateWindow();
    Pump();
}

// Sends a command to the given document and processes events afterwards, so the windows it creates
// are listed before the caller checks them. Returns whether the command was handled.
bool Send(ImageDocWorld& world, CDemoDoc* doc, unsigned id)
{
    Activate(world, doc);
    const bool handled = world.Frame()->SendCommand(id);
    Pump();
    return handled;
}

} // namespace

// The splits share the number they increment the counter to; duplicate and
// combine take its value; FFT and mix increment it first.
TEST(SyncCommands, CounterAndTitlesFollowOneSequence)
{
    // Two takes move the counter to 3. Splitting RGB raises it to 4, and all three channels share
    // 4. Duplicate titles with 4 and leaves 5. Combine titles with 5 and leaves 6. FFT raises it
    // to 7 before titling both windows. Mix raises it to 8 and uses that.
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(32, 24));
    doc->SetTitle("face.jpg");
    CAppServices& services = world.run->app->Services();
    services.TakeImageNumber();
    services.TakeImageNumber();  // 3

    ASSERT_TRUE(Send(world, doc, ID_SPLIT_RGB));
    EXPECT_EQ(services.ImageNumber(), 4);
    ASSERT_TRUE(Send(world, doc, ID_WINDOW_DUPLICATE));
    EXPECT_EQ(services.ImageNumber(), 5);
    {
        DialogAnswer answer;  // sources 1 to 3: the first window; no alpha source
        ASSERT_TRUE(Send(world, doc, ID_COMBINE));
    }
    EXPECT_EQ(services.ImageNumber(), 6);
    {
        DialogAnswer answer([](CImageDlg& d) { dynamic_cast<CFftDlg&>(d).m_listImag->setCurrentIndex(1); });
        ASSERT_TRUE(Send(world, doc, ID_FFT));
    }
    EXPECT_EQ(services.ImageNumber(), 7);
    {
        DialogAnswer answer;  // face.jpg into the red channel
        ASSERT_TRUE(Send(world, doc, ID_MIX));
    }
    EXPECT_EQ(services.ImageNumber(), 8);
    EXPECT_EQ(Titles(world),
              (std::vector<std::string>{"face.jpg", "Red Channel 4 from face.jpg", "Green Channel 4 from face.jpg",
                                        "Blue Channel 4 from face.jpg", "Copy 4 of face.jpg", "NewImage5",
                                        "FFT Imag 7", "FFT Real 7", "Mix 8"}));
    // None of these commands changes the source picture.
    EXPECT_EQ(doc->GetUndoLevel(), 0);

    // A split of a picture the format string characters of which are in its
    // title: the title is an argument, never a format.
    doc->SetTitle("100%s%n.jpg");
    // The counter goes from 8 to 9, and the K channel window is created last. Its title keeps the
    // characters exactly as given.
    ASSERT_TRUE(Send(world, doc, ID_SPLIT_CMYK));
    EXPECT_EQ(Titles(world).back(), "K Channel 9 from 100%s%n.jpg");
}

// A source window without a picture (File New) makes nothing.
TEST(SyncCommands, CombineWithASourceWithoutPictureMakesNothing)
{
    // Opens a File New window with no picture. The dialog hook points the second source at it. The
    // combine then makes no window and leaves the counter at 1.
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(8, 8));
    ASSERT_TRUE(world.run->app->ImageTemplate()->OpenDocumentFile(CString()));
    Pump();
    const int windows = static_cast<int>(Titles(world).size());
    DialogAnswer answer([](CImageDlg& d) { dynamic_cast<CCombineDlg&>(d).m_listSource[1]->setCurrentIndex(1); });
    ASSERT_TRUE(Send(world, doc, ID_COMBINE));
    EXPECT_EQ(static_cast<int>(Titles(world).size()), windows);
    EXPECT_EQ(world.run->app->Services().ImageNumber(), 1);
}

// The expected size comes from encoding a copy at quality 50, the value the dialog presets here.
// The window number is 2 on a fresh counter.
TEST(SyncCommands, JpegTestTitleGivesQualityAndStreamSize)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(40, 30));
    CFaceImage expected(*doc->GetPicture());
    expected.SetJpegQuality(50);
    CImageMemFile stream;
    ASSERT_TRUE(expected.Encode(&stream, FORMAT_JPG));
    {
        DialogAnswer answer;
        ASSERT_TRUE(Send(world, doc, ID_JPEG_QUALITY));
    }
    EXPECT_EQ(Titles(world).back(), "Jpeg compr. 2, q = 50, size = " + std::to_string(stream.Size()));
    EXPECT_EQ(world.run->app->Services().ImageNumber(), 2);
    {
        DialogAnswer answer([](CImageDlg& d) { dynamic_cast<CJpegQualityDlg&>(d).m_editQuality->setText("90"); });
        ASSERT_TRUE(Send(world, doc, ID_JPEG_QUALITY));
    }
    // The second run at quality 90 takes number 3. Only the start of its title is checked: rfind
    // from position 0 returns 0 exactly when the title begins with that text.
    EXPECT_EQ(Titles(world).back().rfind("Jpeg compr. 3, q = 90, size = ", 0), 0u) << Titles(world).back();
}

// The bounding box of the selection, bottom-up, becomes rows from the top;
// a Shift rectangle is cut from its topmost corner.
TEST(SyncCommands, CropTakesTheSelectionBoxOrTheRotatedRectangle)
{
    // The rectangle runs from 10 to 30 across and from 20 to 40 in bottom-up rows. The request
    // keeps left and right, and turns the top and bottom into rows from the top. For example, a
    // box top of 40 in 100 rows becomes row 59.
    CFaceImage picture;
    picture.Create(100, 100, 24);
    picture.SelectionAddRect(CRect(10, 40, 30, 20));
    SelectionOutline outline;
    CropRequest request;
    ASSERT_TRUE(CropOfSelection(outline, picture, request));
    EXPECT_FALSE(request.rotated);
    EXPECT_EQ(request.box.left, 10);
    EXPECT_EQ(request.box.right, 30);
    CRect box;
    ASSERT_TRUE(picture.SelectionGetBox(box));
    EXPECT_EQ(request.box.top, 100 - box.top - 1);
    EXPECT_EQ(request.box.bottom, 100 - box.bottom - 1);

    // A Shift rectangle arrives as five points with the last repeating the first. The request
    // starts at the topmost corner, or the left one when two corners share the top row.
    struct Row {
        const char* name;
        std::vector<CPoint> corners;  // 0..3; point 4 repeats 0
        long x, y, width, height;
        float angle;
    };
    // The turned square has corners at (20, 0), (30, 10), (20, 20) and (10, 10). Its sides are
    // √200 ≈ 14.1, which gives 14, and its angle is atan2(10, 10) = π/4. In the last row, 100000²
    // = 10¹⁰, which is beyond a 32-bit int.
    const Row rows[] = {
        {"upright", {{10, 5}, {40, 5}, {40, 25}, {10, 25}}, 10, 5, 30, 20, 0.0f},
        {"two corners on the top row: the left one", {{40, 5}, {40, 25}, {10, 25}, {10, 5}}, 10, 5, 30, 20, 0.0f},
        {"turned", {{20, 0}, {30, 10}, {20, 20}, {10, 10}}, 20, 0, 14, 14, static_cast<float>(std::atan2(10.0, 10.0))},
        {"far corners need 64-bit squares", {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}, 0, 0, 100000, 100000,
         0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        outline.rect = true;
        outline.count = 5;
        for (int i = 0; i < 4; ++i) outline.points[i] = row.corners[i];
        outline.points[4] = row.corners[0];
        ASSERT_TRUE(CropOfSelection(outline, picture, request));
        EXPECT_TRUE(request.rotated);
        EXPECT_EQ(request.x, row.x);
        EXPECT_EQ(request.y, row.y);
        EXPECT_EQ(request.width, row.width);
        EXPECT_EQ(request.height, row.height);
        EXPECT_FLOAT_EQ(request.angle, row.angle);
    }
    // A zero width makes ApplyCrop refuse and leaves the 100-wide copy as it was.
    request.width = 0;
    CFaceImage untouched(picture);
    EXPECT_FALSE(ApplyCrop(untouched, request)) << "a side of 0 cuts nothing";
    EXPECT_EQ(untouched.GetWidth(), 100);
}

// The command is disabled until a selection exists. A box 20 wide and 20 tall crops the 64×48
// gradient to 20×20, and Undo restores the width of 64.
TEST(SyncCommands, CropThroughTheCommandNeedsASelectionAndUndoes)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(64, 48));
    EXPECT_FALSE(world.Frame()->IsCommandEnabled(ID_CROP));
    doc->GetPicture()->SelectionAddRect(CRect(10, 40, 30, 20));
    ASSERT_TRUE(Send(world, doc, ID_CROP));
    EXPECT_EQ(doc->GetPicture()->GetWidth(), 20);
    EXPECT_EQ(doc->GetPicture()->GetHeight(), 20);
    ASSERT_TRUE(world.Frame()->SendCommand(ID_EDIT_UNDO));
    EXPECT_EQ(doc->GetPicture()->GetWidth(), 64);
}

// The rows fit u = x·r/m and v = y·r/m, with r the distance from the origin and m the larger of
// |x| and |y|. For example, (3, 4) has r = 5 and m = 4, giving (3.75, 5). Points on an axis and
// the origin stay put.
TEST(SyncCommands, EllipseStretchMapsCirclesOntoSquares)
{
    struct Row {
        double x, y, u, v;
    };
    const Row rows[] = {{0, 0, 0, 0}, {3, 0, 3, 0}, {0, -2, 0, -2}, {3, 4, 3 * 5 / 4.0, 5}, {-1, 1, -std::sqrt(2.0), std::sqrt(2.0)}};
    for (const Row& r : rows) {
        const StretchPoint s = EllipseStretchPoint(r.x, r.y);
        EXPECT_DOUBLE_EQ(s.u, r.u) << r.x << "," << r.y;
        EXPECT_DOUBLE_EQ(s.v, r.v) << r.x << "," << r.y;
    }
}
