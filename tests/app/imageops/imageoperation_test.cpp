// The image commands' one path: a table row asks for its parameters, takes an
// undo step, runs as a job on a copy of the picture or in place on the UI
// thread, and its result becomes the picture or new windows.
#include "tests/support/imagedoctestsupport.h"

#include "app/commandids.h"
#include "app/imageops/imageoperation.h"
#include "platform/image/qtconvert.h"
#include "platform/ui/cmdui.h"

#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Pumps events in up to 2000 rounds of 2 ms while the worker runs; the final Pump lets queued
// events run once more after it stops, so the result is applied before the caller checks.
bool WaitIdle(CDemoDoc* doc)
{
    for (int i = 0; i < 2000 && doc->IsWorkerRunning(); ++i) {
        Pump();
        QThread::msleep(2);
    }
    Pump();
    return !doc->IsWorkerRunning();
}

// True when every pixel has equal red, green and blue; an empty picture counts as grey.
bool IsGrey(const CFaceImage& picture)
{
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const RGBQUAD c = picture.GetPixelColor(x, y, false);
            if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue) return false;
        }
    return true;
}

// Lists the image template's documents in the template's order, each cast to CDemoDoc.
std::vector<CDemoDoc*> Documents(ImageDocWorld& world)
{
    std::vector<CDemoDoc*> docs;
    for (CDocument* d : world.run->app->ImageTemplate()->GetDocuments()) docs.push_back(dynamic_cast<CDemoDoc*>(d));
    return docs;
}

}  // namespace

TEST(ImageOperation, GreyScaleRunsAsAJobOnACopyAndUndoBringsTheColoursBack)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(64, 48));
    // before points at the picture held when the command starts; it is read only before WaitIdle,
    // while the job still works on its copy.
    const CFaceImage* before = doc->GetPicture();
    CMainFrame* frame = world.Frame();
    ASSERT_TRUE(frame->IsCommandEnabled(ID_GRAYSCALE));
    ASSERT_TRUE(frame->SendCommand(ID_GRAYSCALE));
    EXPECT_FALSE(IsGrey(*before)) << "the job works on a copy";
    ASSERT_TRUE(WaitIdle(doc));
    EXPECT_TRUE(IsGrey(*doc->GetPicture()));
    EXPECT_EQ(doc->GetUndoLevel(), 1);
    // rfind with position 0 tests that the third pane's text starts with the timing prefix.
    EXPECT_EQ(world.Pane(2).rfind("花费时间(s): ", 0), 0u) << world.Pane(2);
    // The snapshot the views draw from must match the new picture, checked at one pixel.
    EXPECT_EQ(doc->GetSnapshot().pixel(10, 10), ToQImage(*doc->GetPicture()).pixel(10, 10)) << "the views show it";

    ASSERT_TRUE(frame->SendCommand(ID_EDIT_UNDO));
    // Undo brings back the gradient as it was first made, compared pixel by pixel against a fresh
    // one.
    EXPECT_TRUE(SamePixels(*doc->GetPicture(), *Gradient(64, 48)));
}

TEST(ImageOperation, OneJobAtATimeAndAClosingDocumentDropsTheResult)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(16, 16));
    QPointer<CDemoDoc> alive(doc);
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    // The job blocks until release, then greys its copy and asks for one new window; a window
    // appearing later would show that the result was not dropped.
    const ImageOperation held{.id = 0, .run = [&](CFaceImage& p, OpRun& run) {
                                  ++runs;
                                  while (!release) QThread::msleep(1);
                                  p.GrayScale();
                                  run.windows.push_back({std::make_unique<CFaceImage>(p), "Made %d"});
                              }};
    doc->RunOperation(held);
    ASSERT_TRUE(doc->IsWorkerRunning());
    // While the worker runs, CanRun refuses, and the frame disables the listed commands.
    EXPECT_FALSE(doc->CanRun(held));
    for (unsigned id : {unsigned(ID_GRAYSCALE), unsigned(ID_WINDOW_DUPLICATE), unsigned(ID_FILE_SAVE_AS)})
        EXPECT_FALSE(world.Frame()->IsCommandEnabled(id)) << id;
    // A second start while the first job runs is ignored, so runs stays at 1.
    doc->RunOperation(held);
    world.View(doc)->GetParentFrame()->close();
    release = true;
    // Waits up to 2000 rounds for the closed document to be deleted, which happens only after the
    // released job ends.
    for (int i = 0; i < 2000 && alive; ++i) {
        Pump();
        QThread::msleep(2);
    }
    EXPECT_FALSE(alive);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(Documents(world).empty()) << "no window from a closed document's job";
    // The counter stays at 1 because the dropped result took no number.
    EXPECT_EQ(world.run->app->Services().ImageNumber(), 1);
}

// A row's dialog presets and sets the parameters, which the run sees and
// which persist for the next command; Cancel leaves everything as it was.
TEST(ImageOperation, TheDialogsParametersReachTheRunAndCancelChangesNothing)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(16, 16));
    bool answer = false;
    OpParams seen{}, preset{};
    // ask sees the document's current parameters, overwrites the first two and returns answer as
    // the dialog's verdict; OpThread::Ui runs the job in place, so seen is set before RunOperation
    // returns.
    const ImageOperation asking{.id = 0,
                                .run = [&](CFaceImage&, OpRun& run) { seen = run.params; },
                                .ask = [&](CDemoDoc& d, OpRun& run) {
                                    preset = run.params;
                                    run.params[0] = d.GetPicture()->GetWidth();
                                    run.params[1] = 12345;
                                    return answer;
                                },
                                .thread = OpThread::Ui};
    // With answer false the operation stops after ask: no undo step, run never called, stored
    // parameters unchanged.
    doc->RunOperation(asking);
    EXPECT_EQ(doc->GetUndoLevel(), 0);
    EXPECT_EQ(seen, OpParams{});
    EXPECT_EQ(doc->GetParams(), OpParams{});

    answer = true;
    doc->SetParams({0, 0, 0, 0, 7});  // set by an earlier command
    doc->RunOperation(asking);
    EXPECT_EQ(preset, (OpParams{0, 0, 0, 0, 7}));
    // The entries ask set replace the preset ones, the width 16 and 12345, while entry 4 keeps the
    // 7 from before.
    EXPECT_EQ(seen, (OpParams{16, 12345, 0, 0, 7}));
    EXPECT_EQ(doc->GetParams(), seen);
    EXPECT_EQ(doc->GetUndoLevel(), 1);
}

// New windows are numbered by the one counter: each takes its value and
// increments it (duplicate), or all share the value it is incremented to
// (the channel splits).
TEST(ImageOperation, NewWindowsAreNumberedAndTitledFromTheCounter)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(20, 10));
    doc->SetTitle("face.jpg");
    CAppServices& services = world.run->app->Services();
    // Two numbers are taken to move the counter from 1 to 3.
    services.TakeImageNumber();
    services.TakeImageNumber();  // 3 now
    // With SharedNew the counter goes from 3 to 4 and both channel windows use 4; the split takes
    // no undo step and leaves the picture as it is.
    const ImageOperation split{.id = 0,
                               .run = [](CFaceImage& p, OpRun& run) {
                                   for (const char* f : {"Red Channel %d from %s", "Green Channel %d from %s"})
                                       run.windows.push_back({std::make_unique<CFaceImage>(p), f});
                               },
                               .thread = OpThread::Ui,
                               .undoStep = false,
                               .changesPicture = false,
                               .numbering = OpNumbering::SharedNew};
    doc->RunOperation(split);
    // Makes the original the active window again, so the duplicate copies it and not a channel
    // window.
    world.View(doc)->GetParentFrame()->MDIActivate();
    Pump();
    ASSERT_TRUE(world.Frame()->SendCommand(ID_WINDOW_DUPLICATE));
    Pump();

    std::vector<std::string> titles;
    for (CDemoDoc* d : Documents(world)) titles.push_back(d->GetTitle().str());
    EXPECT_EQ(titles, (std::vector<std::string>{"face.jpg", "Red Channel 4 from face.jpg",
                                                "Green Channel 4 from face.jpg", "Copy 4 of face.jpg"}));
    // Duplicate took the 4 left by the split and moved the counter on to 5, hence Copy 4 and a
    // count of 5.
    EXPECT_EQ(services.ImageNumber(), 5);
    const CDemoDoc* copy = Documents(world).back();
    ASSERT_TRUE(copy->HasPicture());
    // The copy matches the original, which the split did not change.
    EXPECT_TRUE(SamePixels(*copy->GetPicture(), *doc->GetPicture()));
    EXPECT_EQ(doc->GetUndoLevel(), 0) << "making windows takes no undo step";
}
