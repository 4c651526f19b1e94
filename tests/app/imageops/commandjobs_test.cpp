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

#include <atomic>
#include <string>

namespace {

// Ticks of a 5 ms timer the UI loop must handle while a job is known to run:
// counted on the UI thread, read by the job.
constexpr int kTicks = 20;
// Waits for what must come: a fault alone runs them out, so they leave room
// for a machine loaded with other work.
constexpr int kWaitMs = 30000;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers slow the kit's loops and the UI thread's copies and frees of
// the picture tenfold.
constexpr int kScale = 10;
#else
constexpr int kScale = 1;
#endif
// From the close to the document's end, the job held for kTicks ticks after
// it: a tenth of a second unloaded, a few seconds under the sanitizers; the
// bound leaves room for a loaded machine.
constexpr int kGoneWithinMs = 10000 * kScale;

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
// while the filter runs, before the close and after it, the close reaches the
// filter, which gives up instead of finishing, and the document goes when the
// job has ended. Counted, not timed, so a loaded machine does not matter: the
// job filters again and again until the close stops it, so whenever the
// close comes it lands during a filter; and after the filter has given up the
// job holds until the UI has turned kTicks times more, which a UI thread that
// waits for the job, or for a lock the job holds, never does.
TEST(CommandJobs, ClosingDuringALongFilterKeepsTheUiRunningAndEndsSoon)
{
    // What the job reads outlives the program, which waits for the job; what
    // the document's signals write outlives the document.
    std::atomic<int> ticks{0};
    std::atomic<bool> filtering{false}, jobEnded{false}, cancelled{false};
    std::atomic<int> ticksAtClose{-1}, ticksAfterClose{-1}, filters{0};
    int reports = 0;
    ImageDocWorld world;
    auto picture = std::make_unique<CFaceImage>();
    ASSERT_TRUE(picture->Create(4000, 3000, 24));
    picture->Clear(90);
    CDemoDoc* doc = world.NewDocument(std::move(picture));
    QPointer<CDemoDoc> alive(doc);

    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    QObject::connect(doc, &CDemoDoc::progress, [&](int) { ++reports; });

    const ImageOperation* median = FindImageOperation(ID_MEDIAN);
    ASSERT_NE(median, nullptr);
    ImageOperation filter = *median;
    filter.run = [&, medianRun = median->run](CFaceImage& p, OpRun& run) {
        filtering = true;
        QElapsedTimer waited;
        waited.start();
        do {
            medianRun(p, run);
            ++filters;
        } while (std::string(p.GetLastError()) != "Operation cancelled" && waited.elapsed() < kWaitMs);
        cancelled = std::string(p.GetLastError()) == "Operation cancelled";
        // Held until the UI has turned after the close.
        waited.restart();
        while ((ticksAtClose < 0 || ticks - ticksAtClose < kTicks) && waited.elapsed() < kWaitMs)
            QThread::msleep(1);
        ticksAfterClose = ticksAtClose < 0 ? -1 : ticks - ticksAtClose;
        jobEnded = true;
    };
    doc->RunOperation(filter);
    ASSERT_TRUE(doc->IsWorkerRunning());

    // Before the close: the UI turns, the job's progress shown, while the
    // filters run (they run until the close).
    ASSERT_TRUE(PumpUntil([&] { return filtering.load(); }, kWaitMs / 1000));
    const int ticksAtStart = ticks;
    PumpUntil([&] { return ticks - ticksAtStart >= kTicks && reports >= 1; }, kWaitMs / 1000);
    EXPECT_GE(ticks - ticksAtStart, kTicks) << "the UI stalled while the filter ran";
    EXPECT_GE(reports, 1) << "no progress shown while the filter ran";
    EXPECT_FALSE(jobEnded);

    QElapsedTimer clock;
    clock.start();
    ticksAtClose = ticks.load();
    world.View(doc)->GetParentFrame()->close();  // returns at once
    while (alive && clock.elapsed() < 4 * kWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    const qint64 gone = clock.elapsed();
    RecordProperty("gone_ms", static_cast<int>(gone));
    RecordProperty("filters", filters.load());
    EXPECT_TRUE(cancelled) << "the close did not stop the filter: " << filters << " filters ran";
    EXPECT_GE(ticksAfterClose, kTicks) << "the UI stalled after the close while the job ran";
    EXPECT_FALSE(alive);
    EXPECT_LT(gone, kGoneWithinMs);
    EXPECT_EQ(world.run->app->ImageTemplate()->GetDocuments().size(), 0u);
}
