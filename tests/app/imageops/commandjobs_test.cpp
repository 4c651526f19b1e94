// Commands and running jobs: every image command waits while a job of its
// document runs, and closing a document during a long filter neither blocks
// the UI nor keeps the document.
#include "tests/app/imageops/imageopstestsupport.h"

#include "app/commandids.h"
#include "app/imageops/imageoperation.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers slow the kit's loops and the UI thread's allocations tenfold.
constexpr int kCloseWithinMs = 10000;
constexpr int kLongestTickGapMs = 3000;
#else
constexpr int kCloseWithinMs = 1000;
constexpr int kLongestTickGapMs = 250;
#endif

// A picture on which every row's own condition holds: alpha, an alpha
// palette, a transparent index, a selection.
std::unique_ptr<CFaceImage> EverythingPicture()
{
    auto picture = std::make_unique<CFaceImage>();
    picture->Create(16, 16, 8);
    picture->SetGrayPalette();
    RGBQUAD entry = picture->GetPaletteColor(3);
    entry.rgbReserved = 100;
    picture->SetPaletteColor(3, entry);
    picture->AlphaPaletteEnable(true);
    picture->SetTransIndex(3);
    picture->AlphaCreate();
    picture->SelectionAddRect(CRect(2, 10, 10, 2));
    return picture;
}

} // namespace

TEST(CommandJobs, EveryCommandWaitsForTheDocumentsJob)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(EverythingPicture());
    CMainFrame* frame = world.Frame();
    std::vector<unsigned> ids{ID_SET_TRANSPARENCY, ID_EDIT_UNDO, ID_FILE_SAVE_AS};
    for (const ImageOperation& op : ImageOperations()) ids.push_back(op.id);
    for (unsigned id : ids) {
        if (id != ID_EDIT_UNDO) {
            EXPECT_TRUE(frame->IsCommandEnabled(id)) << id;
        }
    }

    std::atomic<bool> release{false};
    const ImageOperation held{.id = 0, .run = [&](CFaceImage&, OpRun&) {
                                  while (!release) QThread::msleep(1);
                              }};
    doc->RunOperation(held);
    ASSERT_TRUE(doc->IsWorkerRunning());
    for (unsigned id : ids) EXPECT_FALSE(frame->IsCommandEnabled(id)) << id;
    // A command that arrives anyway does nothing.
    const int level = doc->GetUndoLevel();
    frame->SendCommand(ID_NEGATIVE);
    doc->RunOperation(*FindImageOperation(ID_MIRROR));
    doc->PickTransparentColour(1, 1);
    doc->StampText(1, 1);
    EXPECT_EQ(doc->GetUndoLevel(), level);

    release = true;
    ASSERT_TRUE(WaitIdle(doc));
    for (unsigned id : ids) EXPECT_TRUE(frame->IsCommandEnabled(id)) << id;
}

// Closing while Median(3) works on 12 megapixels: the UI loop keeps turning
// and the document goes as soon as the kit gives up.
TEST(CommandJobs, ClosingDuringALongFilterKeepsTheUiRunningAndEndsSoon)
{
    ImageDocWorld world;
    auto picture = std::make_unique<CFaceImage>();
    ASSERT_TRUE(picture->Create(4000, 3000, 24));
    picture->Clear(90);
    CDemoDoc* doc = world.NewDocument(std::move(picture));
    QPointer<CDemoDoc> alive(doc);
    ASSERT_TRUE(world.Frame()->SendCommand(ID_MEDIAN));
    ASSERT_TRUE(doc->IsWorkerRunning());

    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    timer.start();
    clock.start();
    world.View(doc)->GetParentFrame()->close();
    while (alive && clock.elapsed() < 3 * kCloseWithinMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    const qint64 gone = clock.elapsed();
    EXPECT_FALSE(alive);
    EXPECT_LT(gone, kCloseWithinMs);
    RecordProperty("gone_ms", static_cast<int>(gone));
    RecordProperty("longest_tick_gap_ms", static_cast<int>(std::max(longestGap, gone - lastTick)));
    EXPECT_LT(std::max(longestGap, gone - lastTick), kLongestTickGapMs)
        << "the 50 ms timer kept firing: " << ticks << " ticks in " << gone << " ms";
    EXPECT_EQ(world.run->app->ImageTemplate()->GetDocuments().size(), 0u);
}
