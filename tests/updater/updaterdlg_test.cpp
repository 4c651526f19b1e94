/*
 * Drives the updater dialog against a local update world, with message boxes captured by hooks
 * instead of shown. RunCheck starts a check, confirms the controls are disabled while it runs,
 * then pumps the Qt event loop until it ends, so each test sees the final labels, progress and
 * boxes. Parameterised cases cover each result message with the close box ticked and unticked. The
 * other tests cover the question before downloading, a missing database, live progress during a
 * slow download, and cancelling by closing the window.
 */
#include "updater/updaterdlg.h"

#include "tests/updater/updateworld.h"

#include "platform/ui/bandprogressctrl.h"
#include "platform/ui/msgbox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <set>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Polls the condition while processing queued Qt events for up to 20 ms per turn, so the worker's
// signals reach the dialog. It returns false once the deadline passes, 15 s by default.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

struct Box {
    std::string text, caption;
    unsigned type;
};

// Records every box and answers the question with `yes`.
class BoxRecorder {
public:
    // The caption hook answers a yes/no box (low nibble of type equal to MB_YESNO) with IDYES or
    // IDNO, depending on yes, and any other box with IDOK. The previous plain hook is saved for
    // the destructor.
    explicit BoxRecorder(bool yes = true)
    {
        SetCaptionMessageBoxHook([this, yes](const CString& text, const CString& caption, unsigned type) {
            boxes.push_back({text.str(), caption.str(), type});
            return (type & 0x0F) == MB_YESNO ? (yes ? IDYES : IDNO) : IDOK;
        });
        m_plain = SetMessageBoxHook([this](const CString& text, unsigned type) {
            plainBoxes.push_back({text.str(), "", type});
            return IDOK;
        });
    }
    // Removes the caption hook and puts back the plain hook that was in place before construction.
    ~BoxRecorder()
    {
        SetCaptionMessageBoxHook(nullptr);
        SetMessageBoxHook(m_plain);
    }
    std::vector<Box> boxes, plainBoxes;

private:
    MessageBoxHook m_plain;
};

// The dialog is shown so that tests can later check whether it closed itself, and the
// close-after-download box is set as requested.
std::unique_ptr<CUpdaterDlg> MakeDialog(const CUpdateWorld& world, bool closeAfter)
{
    auto dialog = std::make_unique<CUpdaterDlg>(UpdaterSettings{CString(world.Base()), world.publicKeyHex});
    dialog->SetStallTimeoutForTests(5000);
    dialog->show();
    dialog->m_closeBox->setChecked(closeAfter);
    return dialog;
}

// OnCheckLatest returns while the work is still going. The controls must already be disabled by
// then, and the wait ends only when IsChecking turns false.
void RunCheck(CUpdaterDlg& dialog)
{
    dialog.OnCheckLatest();
    EXPECT_FALSE(dialog.m_checkButton->isEnabled());
    EXPECT_FALSE(dialog.m_closeBox->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !dialog.IsChecking(); }));
}

class UpdaterDialog : public ::testing::Test {
protected:
    std::unique_ptr<CUpdaterDlg> MakeDialog(bool closeAfter) { return ::MakeDialog(world, closeAfter); }

    CUpdateWorld world;
};

TEST_F(UpdaterDialog, StartsWithBlankLabelsAndTheBoxTicked)
{
    // Port 1 on loopback and an empty key are enough here, because this dialog is never asked to
    // check; only its initial state is inspected.
    CUpdaterDlg dialog(UpdaterSettings{"http://127.0.0.1:1/update/", ""});
    EXPECT_EQ(dialog.windowTitle(), "Orvane在线升级");
    EXPECT_EQ(dialog.m_checkButton->text(), "检查最新版本");
    EXPECT_EQ(dialog.m_closeBox->text(), "下载完成后关闭对话框");
    EXPECT_TRUE(dialog.m_closeBox->isChecked());
    EXPECT_EQ(dialog.m_fileLabel->text(), "");
    EXPECT_EQ(dialog.m_sizeLabel->text(), "");
    EXPECT_EQ(dialog.m_progress->GetPos(), 0);
    EXPECT_FALSE(dialog.windowIcon().isNull());
}

// Compares edge pixels with the palette's WindowText colour at both ends of the range. When the
// bar is empty, the middle shows the background colour. When it is full, the pixels just inside
// the edge show the first bar colour.
TEST(UpdaterDialogLook, TheDownloadBarHasABorderThatShowsItEmptyAndFramesItFull)
{
    CUpdaterDlg dialog(UpdaterSettings{"http://127.0.0.1:1/update/", ""});
    CBandProgressCtrl& bar = *dialog.m_progress;
    const QRgb border = bar.palette().color(QPalette::WindowText).rgb();
    const QRgb back = qRgb(GetRValue(bar.GetBkColor()), GetGValue(bar.GetBkColor()), GetBValue(bar.GetBkColor()));
    // If the two colours were equal, every pixel comparison below would pass trivially.
    ASSERT_NE(border, back);
    const int w = bar.width(), h = bar.height();
    const QPoint edges[] = {{0, 0}, {w / 2, 0}, {w - 1, h / 2}, {w / 2, h - 1}, {0, h - 1}};

    bar.SetRange(0, 100);
    bar.SetPos(0);
    QImage empty = bar.grab().toImage();
    for (QPoint at : edges) EXPECT_EQ(empty.pixel(at), border) << at.x() << "," << at.y();
    EXPECT_EQ(empty.pixel(w / 2, h / 2), back);

    bar.SetPos(100);
    QImage full = bar.grab().toImage();
    for (QPoint at : edges) EXPECT_EQ(full.pixel(at), border) << at.x() << "," << at.y();
    const COLORREF stop = bar.GetBarColors().front();
    // (1, 1) and (w-2, h-2) sit one pixel inside the outermost rows and columns, where a full bar
    // must show its first colour.
    for (QPoint at : {QPoint(1, 1), QPoint(w - 2, h - 2)})
        EXPECT_EQ(full.pixel(at), qRgb(GetRValue(stop), GetGValue(stop), GetBValue(stop)));
}

// One result case. setUp decides what the server offers, answerYes is the recorder's reply to the
// question, and text is the expected result box text.
struct MessageCase {
    const char* name;
    std::function<void(CUpdateWorld&)> setUp;
    bool answerYes;
    const char* text;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class ResultMessages : public ::testing::TestWithParam<MessageCase> {};

// Each case runs twice, each time with a fresh world and dialog. Unticked, the dialog stays
// visible; ticked, it closes after the result box. In both runs the button is enabled again. The
// result box is the last box recorded, so it comes after any question.
TEST_P(ResultMessages, ShowTheirTextAndCloseOnlyWhenTicked)
{
    const MessageCase& c = GetParam();
    for (const bool ticked : {false, true}) {
        CUpdateWorld world;
        c.setUp(world);
        BoxRecorder recorder(c.answerYes);
        auto dialog = MakeDialog(world, ticked);
        RunCheck(*dialog);
        ASSERT_FALSE(recorder.boxes.empty());
        const Box& result = recorder.boxes.back();
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.caption, "在线升级");
        EXPECT_EQ(result.type, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(dialog->isVisible(), !ticked);
        EXPECT_TRUE(dialog->m_checkButton->isEnabled());
    }
}

// UpToDate publishes an empty list, while NoServer publishes nothing, so the served folder holds
// no list at all. Each test is named after its case's name.
INSTANTIATE_TEST_SUITE_P(
    Results, ResultMessages,
    ::testing::Values(
        MessageCase{"Done", [](CUpdateWorld& w) { w.Publish({{"a.txt", "1", 0, "new a"}}); }, true, "升级完成"},
        MessageCase{"UpToDate", [](CUpdateWorld& w) { w.Publish({}); }, true, "您的版本是最新的，不必要升级."},
        MessageCase{"Declined", [](CUpdateWorld& w) { w.Publish({{"b.txt", "1", 0, "b"}}); }, false,
                    "升级没有完成，请关闭主程序重试."},
        MessageCase{"NoServer", [](CUpdateWorld&) {}, true, "下载文件失败，请检查网络"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// Declining must stop before any file request. Two boxes are recorded, the question and then the
// result, and a.txt is never requested.
TEST_F(UpdaterDialog, AsksBeforeDownloading)
{
    world.Publish({{"a.txt", "1", 0, "new a"}});
    BoxRecorder recorder(false);
    auto dialog = MakeDialog(false);
    RunCheck(*dialog);
    ASSERT_EQ(recorder.boxes.size(), 2u);
    EXPECT_EQ(recorder.boxes[0].text, "Orvane升级程序检测到新版本，是否升级?");
    EXPECT_EQ(recorder.boxes[0].caption, "Orvane在线升级");
    EXPECT_EQ(recorder.boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(world.server.RequestCount("/update/a.txt"), 0);
}

// Without the registry file, the error goes to the captionless plain box, and the dialog stays
// open even though the close box is ticked.
TEST_F(UpdaterDialog, DatabaseErrorIsShownAndTheDialogStays)
{
    world.Publish({{"a.txt", "1", 0, "new a"}});
    fs::remove(world.programDir / "data/module.dat");
    BoxRecorder recorder;
    auto dialog = MakeDialog(true);
    RunCheck(*dialog);
    EXPECT_TRUE(recorder.boxes.empty());
    ASSERT_EQ(recorder.plainBoxes.size(), 1u);
    EXPECT_NE(recorder.plainBoxes[0].text.find("module.dat"), std::string::npos) << recorder.plainBoxes[0].text;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(fs::exists(world.programDir / "data/module.dat"));  // not made behind the user's back
}

// 100 KiB in 4096-byte chunks makes 25 chunks. A 10 ms timer on the GUI thread counts its ticks
// and collects distinct size texts. More than 40 ticks and at least five texts show that events
// kept flowing and the label moved during the download.
TEST_F(UpdaterDialog, TricklingDownloadKeepsTheWindowLiveAndTheTextsMoving)
{
    const std::string body(100 * 1024, 'p');
    world.Publish({{"p.bin", "1", 0, body}});
    HttpTestResponse slow = HttpTestResponse::Ok(body);
    slow.trickleBytes = 4096;
    slow.trickleInterval = 40ms;  // about one second
    world.server.Serve("/update/p.bin", slow);
    BoxRecorder recorder;
    auto dialog = MakeDialog(false);
    int ticks = 0;
    std::set<QString> sizes;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        sizes.insert(dialog->m_sizeLabel->text());
    });
    timer.start(10);

    RunCheck(*dialog);

    EXPECT_GT(ticks, 40);
    EXPECT_GE(sizes.size(), 5u);
    EXPECT_EQ(dialog->m_fileLabel->text(), "正在下载文件:p.bin");
    EXPECT_EQ(dialog->m_sizeLabel->text(), "文件已经下载 100.00/100.00K");
    EXPECT_EQ(dialog->m_progress->GetPos(), 100);
    EXPECT_EQ(ReadBytes(world.programDir / "p.bin"), body);
}

// An installed c.bin at version 1 must survive a cancelled update to version 2, with the temporary
// folder left empty. The close comes only after more than 20000 bytes have gone out.
TEST_F(UpdaterDialog, ClosingCancelsTheCheckWithoutAMessage)
{
    const std::string body(400 * 1024, 'c');
    WriteBytes(world.programDir / "c.bin", "installed c");
    world.AddRow(0, "c.bin", "1");
    world.Publish({{"c.bin", "2", 0, body}});
    HttpTestResponse slow = HttpTestResponse::Ok(body);
    slow.trickleBytes = 4096;
    slow.trickleInterval = 100ms;  // ten seconds
    world.server.Serve("/update/c.bin", slow);
    BoxRecorder recorder;
    auto dialog = MakeDialog(false);
    dialog->OnCheckLatest();
    ASSERT_TRUE(WaitFor([&] { return world.server.BodyBytesSent("/update/c.bin") > 20000; }));

    dialog->close();
    EXPECT_TRUE(dialog->isVisible());  // until the worker has stopped
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }));
    // The worker stopped at its next turn, not at the file's end: the
    // server, whose trickle takes ten seconds whatever the machine's load,
    // was cut off midway.
    EXPECT_TRUE(world.server.WaitIdle(5s));
    EXPECT_LT(world.server.BodyBytesSent("/update/c.bin"), static_cast<std::int64_t>(body.size()));

    EXPECT_FALSE(dialog->IsChecking());
    EXPECT_EQ(recorder.boxes.size(), 1u);  // the question only
    EXPECT_TRUE(recorder.plainBoxes.empty());
    EXPECT_EQ(ReadBytes(world.programDir / "c.bin"), "installed c");
    EXPECT_TRUE(fs::is_empty(world.tempDir));
}

}  // namespace
