// The file dialog's preview pane and the image file prompt.
#include "tests/support/imagedoctestsupport.h"
#include "tests/support/uiticker.h"

#include "app/imagetypes.h"
#include "app/previewjob.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Selects path and lets its preview job end.
void Select(CImageFileDialog& dialog, const QString& path)
{
    // Hands the path to the dialog as a selection change; the preview is decoded as a job, so the
    // wait pumps events until the dialog reports no preview pending.
    dialog.OnSelectionChanged(path);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsPreviewPending(); }));
}

// Holds every preview decode until released, recording the files asked for.
// The state is shared with the workers, which may outlive the holder.
class HeldDecoder {
public:
    HeldDecoder()
    {
        // Installs a decoder that logs each path and blocks on the gate before the real load. The
        // lambda holds its own copy of the shared_ptr, so a worker still waiting after this object
        // is gone keeps the gate alive; the previous decoder is kept for the destructor.
        m_previous = SetPreviewDecoder([gate = m_gate](const char* path, int side, PreviewPicture& out) {
            {
                std::unique_lock lock(gate->mutex);
                gate->paths.push_back(path);
                // The 20 second limit lets a held decode go on by itself, so a test that never
                // releases still ends; the predicate keeps a spurious wakeup from letting it
                // through early.
                gate->cv.wait_for(lock, std::chrono::seconds(20), [&] { return gate->open; });
            }
            return LoadPreviewPicture(path, side, out);
        });
    }
    ~HeldDecoder()
    {
        // Opens the gate before restoring the old decoder, so decodes already waiting finish with
        // LoadPreviewPicture instead of sitting until the timeout.
        Release();
        SetPreviewDecoder(m_previous);
    }
    void Release()
    {
        std::lock_guard lock(m_gate->mutex);
        m_gate->open = true;
        m_gate->cv.notify_all();
    }
    std::vector<std::string> Paths() const
    {
        std::lock_guard lock(m_gate->mutex);
        return m_gate->paths;
    }

private:
    // Shared by the holder and every decode: open only ever goes from false to true, and paths
    // lists the requests in the order the decodes reached the gate.
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool open = false;
        std::vector<std::string> paths;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    PreviewDecoder m_previous;
};

// Writes a gradient of the given size and format into dir and returns its path; it uses EXPECT
// because gtest's ASSERT macros only work in functions that return void.
QString SavedGradient(const QTemporaryDir& dir, const char* name, int width, int height, int format)
{
    const QString path = dir.path() + "/" + name;
    EXPECT_TRUE(Gradient(width, height)->Save(path.toUtf8().constData(), format));
    return path;
}

} // namespace

TEST(ImageFileDialog, PreviewShowsTheSelectedPictureAndItsFacts)
{
    QTemporaryDir dir;
    const QString colour = dir.path() + "/colour.bmp";
    const QString grey = dir.path() + "/grey.bmp";
    const QString text = dir.path() + "/readme.txt";
    ASSERT_TRUE(Gradient(640, 480)->Save(colour.toUtf8().constData(), FORMAT_BMP));
    auto g = Gradient(30, 60);
    g->GrayScale();
    ASSERT_TRUE(g->Save(grey.toUtf8().constData(), FORMAT_BMP));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text");
    f.close();

    CJobRunner jobs; // outlives the dialog's jobs
    // s_bPreview is static and carries the box's state to the next dialog, so each test sets it
    // before building one.
    CImageFileDialog::s_bPreview = true;
    CImageFileDialog dialog(true);
    dialog.SetPreviewJobs(&jobs);
    EXPECT_TRUE(dialog.PreviewBox()->isChecked());
    EXPECT_EQ(dialog.GetFilterCount(), 1); // "所有文件 (*.*)" without a caller's filter

    Select(dialog, colour);
    // HasBitmap is called on the class, not on this dialog, so what it reports is not tied to one
    // dialog.
    EXPECT_TRUE(CPreviewPane::HasBitmap());
    EXPECT_EQ(dialog.InfoLine(0), "宽: 640 象素");
    EXPECT_EQ(dialog.InfoLine(1), "高: 480 象素");
    EXPECT_EQ(dialog.InfoLine(2), "颜色: 16M ");
    // The size line is the file's byte count shifted right by 10, a whole number of Kb cut toward
    // zero: 921,654 bytes would show 900.
    EXPECT_EQ(dialog.InfoLine(3), ("文件大小: " + std::to_string(QFileInfo(colour).size() >> 10) + " Kb").c_str());
    dialog.Pane()->grab(); // paints the fitted picture

    Select(dialog, grey);
    // The 30 × 60 picture was turned grey before saving, so its colour line reads 256 where the
    // colour picture read 16M.
    EXPECT_EQ(dialog.InfoLine(2), "颜色: 256");

    // A file that is no picture clears the lines and the bitmap.
    Select(dialog, text);
    EXPECT_FALSE(CPreviewPane::HasBitmap());
    EXPECT_EQ(dialog.InfoLine(0), "");

    // Clearing the box: no preview, and the next dialog starts cleared.
    Select(dialog, colour);
    // Clicking the checked box clears it, which drops the shown preview at once; the selection
    // that follows is not previewed.
    dialog.PreviewBox()->click();
    EXPECT_FALSE(CPreviewPane::HasBitmap());
    EXPECT_EQ(dialog.InfoLine(0), "");
    Select(dialog, colour);
    EXPECT_FALSE(CPreviewPane::HasBitmap());
    // A dialog built after the click starts with the box cleared, because the click left
    // s_bPreview false.
    CImageFileDialog next(true);
    EXPECT_FALSE(next.PreviewBox()->isChecked());
    CImageFileDialog::s_bPreview = true;
}

TEST(ImageFileDialog, ALargeJpegIsPreviewedAtReducedSizeWithTheFilesFacts)
{
    QTemporaryDir dir;
    // The facts must be the file's own 2400 × 1800, not the size of the reduced picture the pane
    // shows.
    const QString photo = SavedGradient(dir, "photo.jpg", 2400, 1800, FORMAT_JPG);
    CJobRunner jobs;
    CImageFileDialog::s_bPreview = true;
    CImageFileDialog dialog(true);
    dialog.SetPreviewJobs(&jobs);
    Select(dialog, photo);
    EXPECT_TRUE(CPreviewPane::HasBitmap());
    EXPECT_EQ(dialog.InfoLine(0), "宽: 2400 象素");
    EXPECT_EQ(dialog.InfoLine(1), "高: 1800 象素");
    EXPECT_EQ(dialog.InfoLine(2), "颜色: 16M ");
}

TEST(ImageFileDialog, ASlowPreviewNeverHoldsTheDialogAndTheLastSelectionWins)
{
    QTemporaryDir dir;
    const QString a = SavedGradient(dir, "a.bmp", 40, 30, FORMAT_BMP);
    const QString b = SavedGradient(dir, "b.bmp", 50, 30, FORMAT_BMP);
    const QString c = SavedGradient(dir, "c.bmp", 60, 30, FORMAT_BMP);
    CJobRunner jobs;
    HeldDecoder held;
    CImageFileDialog::s_bPreview = true;
    CImageFileDialog dialog(true);
    dialog.SetPreviewJobs(&jobs);

    // The ticker counts turns of the UI loop; comparing its counts shows whether the loop kept
    // running while a's decode is held.
    Ticker ticker;
    dialog.OnSelectionChanged(a); // returns with a's decode held
    // Waits until the worker has reached the gate, so a's decode is known to be blocked before the
    // counting starts.
    ASSERT_TRUE(PumpUntil([&] { return held.Paths().size() == 1; }));
    const int ticks = ticker.Ticks();
    // A predicate that never holds pumps events until the limit in the second argument runs out;
    // at least 20 ticks in that time shows that OnSelectionChanged left the decode to the job.
    PumpUntil([] { return false; }, 1);
    EXPECT_GE(ticker.Ticks() - ticks, 20) << "the dialog waited for the preview";
    EXPECT_TRUE(dialog.IsPreviewPending());
    EXPECT_EQ(dialog.InfoLine(0), "");

    // Chosen while a is decoded: b waits, c takes its place, a's result is dropped.
    dialog.OnSelectionChanged(b);
    // With a's decode still held, b is queued and then replaced by c, so the decoder never sees b;
    // a finishes after the release, but its result is discarded because c was chosen later.
    dialog.OnSelectionChanged(c);
    held.Release();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsPreviewPending(); }));
    EXPECT_EQ(held.Paths(), (std::vector<std::string>{a.toStdString(), c.toStdString()}));
    // 60 is c's width; a would have shown 40.
    EXPECT_EQ(dialog.InfoLine(0), "宽: 60 象素");
    EXPECT_TRUE(CPreviewPane::HasBitmap());
}

TEST(ImageFileDialog, APreviewFinishedAfterTheUserMovedOnIsDropped)
{
    QTemporaryDir dir;
    const QString a = SavedGradient(dir, "a.bmp", 40, 30, FORMAT_BMP);
    enum class MoveOn { ClearTheBox, CloseTheDialog };
    // Both ways of leaving a preview behind run the same steps, each pass with its own runner,
    // decoder hold and dialog.
    for (MoveOn way : {MoveOn::ClearTheBox, MoveOn::CloseTheDialog}) {
        CJobRunner jobs;
        HeldDecoder held;
        CImageFileDialog::s_bPreview = true;
        auto dialog = std::make_unique<CImageFileDialog>(true);
        dialog->SetPreviewJobs(&jobs);
        dialog->OnSelectionChanged(a);
        ASSERT_TRUE(PumpUntil([&] { return held.Paths().size() == 1; }));
        // Clearing the box keeps the dialog alive; reset destroys it while its decode is still
        // blocked at the gate.
        if (way == MoveOn::ClearTheBox) dialog->PreviewBox()->click();
        else dialog.reset();
        held.Release();
        // Waiting on the runner rather than the dialog works in both passes, since the dialog may
        // be gone; a result delivered after this point must not set the bitmap.
        ASSERT_TRUE(PumpUntil([&] { return jobs.ActiveJobs() == 0; }));
        EXPECT_FALSE(CPreviewPane::HasBitmap()) << int(way);
        if (dialog) {
            EXPECT_EQ(dialog->InfoLine(0), "");
        }
    }
    // The first pass clicked the box and left the static flag false, so it is set again for the
    // tests that follow.
    CImageFileDialog::s_bPreview = true;
}

TEST(ImageFileDialog, PromptPreselectsAndReportsTheType)
{
    QTemporaryDir dir;
    int filters = 0, preset = 0;
    QString answer = dir.path() + "/out.png";
    int choose = 0;
    CJobRunner jobs;
    // The hook stands in for running the dialog: it records how many filters were offered and
    // which was preselected, picks an entry if the case asks for one, selects answer and reports
    // OK. The returned hook is kept and restored at the end.
    auto previous = CImageFileDialog::SetModalHook([&](CImageFileDialog& d) {
        filters = d.GetFilterCount();
        preset = d.GetFilterIndex();
        if (choose) d.SetFilterIndex(choose);
        d.selectFile(answer);
        return IDOK;
    });

    // Open dialogs offer 16 filter entries and save dialogs 15; preset and choose are 1-based, and
    // reported is what the prompt writes back into type.
    struct Case {
        bool open;
        int type;     // preselected
        int filters;
        int preset;   // 1-based entry shown
        int choose;   // entry the user picks, 0 none
        int reported;
    } cases[] = {
        {true, 0, 16, 2, 0, 1},     // nothing given: BMP
        {true, -1, 16, 1, 0, -1},   // "Supported files"
        {false, 14, 15, 15, 0, 14}, // PNM is the last save entry
        {false, 10, 15, 1, 0, -1},  // WMF cannot be saved: first entry
        {false, 4, 15, 5, 1, -1},   // the user picks "Supported files"
    };
    for (const Case& c : cases) {
        int type = c.type;
        choose = c.choose;
        CString name;
        // type goes in as the preselection and comes back as the chosen format; the rows show -1
        // coming back whenever the chosen or preselected entry is the first one.
        ASSERT_TRUE(PromptForImageFileName(name, 0, 0, c.open, &type, jobs));
        EXPECT_EQ(filters, c.filters);
        EXPECT_EQ(preset, c.preset) << c.type;
        EXPECT_EQ(type, c.reported) << c.type;
        EXPECT_EQ(name.str(), answer.toStdString());
    }
    // A cancelled prompt returns false and leaves type as the caller set it.
    CImageFileDialog::SetModalHook([](CImageFileDialog&) { return IDCANCEL; });
    CString name("keep");
    int type = 3;
    EXPECT_FALSE(PromptForImageFileName(name, 0, 0, false, &type, jobs));
    EXPECT_EQ(type, 3);
    CImageFileDialog::SetModalHook(previous);
}
