// Scanning in the program, with the SANE test backend: choosing the source,
// the scan dialog, pages as documents, the feeder, device errors, a slow
// page that "关闭" ends, a driver that dies mid-page, and the session across a
// cancelled program close.
#include "tests/app/acquire/acquiretestsupport.h"

#include "app/acquire/scansourcedlg.h"
#include "platform/ui/iconbutton.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/menubuild.h"
#include "platform/ui/view.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QList>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Returns the frame action for the command that carries shortcuts. The tests read its list to see
// whether the keys are withdrawn while the scan dialog is up.
QAction* Accelerator(CMainFrame* frame, unsigned id)
{
    for (QAction* a : frame->actions())
        if (CommandIdOf(a) == id && !a->shortcuts().isEmpty())
            return a;
    return nullptr;
}

// The grid's squares alternate every 10 mm, white at the top left.
bool LooksLikeGrid(const CFaceImage& p)
{
    const int h = p.GetHeight();
    // One square is 100/2.54 ≈ 39.37 pixels, which is 10 mm at the resolution of 100 per inch set
    // in the grid test.
    const double square = 100 / 2.54;
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 7; ++i) {
            // Each sample is taken at a square's centre. The first is (19, 19) and the last (i =
            // 6, j = 8) is (255, 334), inside the 314×393 page.
            const int x = static_cast<int>((i + 0.5) * square), y = static_cast<int>((j + 0.5) * square);
            // Rows are counted from the bottom of the picture, so y is flipped to measure from the
            // top, where the first square is white.
            const bool white = p.GetPixelColor(x, h - 1 - y, false).rgbRed == 255;
            if (white != ((i + j) % 2 == 0))
                return false;
        }
    return true;
}
}  // namespace

TEST(Scanning, ChooserListsTheDevicesAndTheChoiceIsUsedNext)
{
    TestScanners scanners;
    AcquireWorld world;
    QStringList listed;
    // The hook waits for the device list, records every entry, then chooses test:1. The tests
    // check that this choice becomes the source for the next scan dialog.
    auto previous = CScanSourceDlg::SetModalHook([&](CScanSourceDlg& dialog) {
        if (!WaitUntil([&] { return dialog.IsListed(); }))
            return IDCANCEL;
        for (int i = 0; i < dialog.GetCount(); ++i)
            listed << dialog.GetItemText(i);
        dialog.Select("test:1");
        dialog.accept();
        return IDOK;
    });
    EXPECT_TRUE(world.Frame()->SendCommand(ID_TWAIN_SELECT_SOURCE));
    CScanSourceDlg::SetModalHook(previous);
    EXPECT_EQ(listed, QStringList({"Noname frontend-tester (test:0)", "Noname frontend-tester (test:1)"}));
    EXPECT_EQ(world.Acquire()->m_sourceId, "test:1");

    ASSERT_TRUE(world.OpenScanDialog());
    EXPECT_EQ(world.Acquire()->m_sourceId, "test:1");
    EXPECT_TRUE(world.ScanDialog()->findChildren<QLabel*>().front()->text().endsWith("(test:1)"));
}

TEST(Scanning, TheSearchForScannersShowsAndSaysWhenThereIsNone)
{
    TestScanners scanners({}, "");
    AcquireWorld world;
    auto previous = CScanSourceDlg::SetModalHook([&](CScanSourceDlg& dialog) {
        // Before the helper's answer can have been taken in.
        EXPECT_EQ(dialog.GetStatus(), "正在查找扫描仪…");
        EXPECT_EQ(dialog.cursor().shape(), Qt::BusyCursor);
        EXPECT_TRUE(WaitUntil([&] { return dialog.IsListed(); }));
        EXPECT_EQ(dialog.GetStatus(), "没有找到扫描仪");
        EXPECT_EQ(dialog.cursor().shape(), Qt::ArrowCursor);
        return IDCANCEL;
    });
    world.Frame()->SendCommand(ID_TWAIN_SELECT_SOURCE);
    CScanSourceDlg::SetModalHook(previous);

    // Acquiring with no source chosen looks for the default one.
    world.Frame()->SendCommand(ID_TWAIN_ACQUIRE);
    EXPECT_EQ(world.Pane(0), "正在查找扫描仪…");
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    ASSERT_TRUE(WaitUntil([&] { return world.Pane(0) != "正在查找扫描仪…"; }));
    EXPECT_EQ(world.Pane(0), "没有找到扫描仪");
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_FALSE(world.ScanDialogUp());
    EXPECT_TRUE(world.messages.empty());
}

TEST(Scanning, AGreyGridPageBecomesADocumentAndAcceleratorsWaitForTheDialog)
{
    TestScanners scanners;
    AcquireWorld world;
    CMainFrame* frame = world.Frame();
    QAction* open = Accelerator(frame, ID_FILE_OPEN);
    ASSERT_TRUE(open);
    const QList<QKeySequence> keys = open->shortcuts();

    // No source chosen: the first device is the default.
    ASSERT_TRUE(world.OpenScanDialog());
    EXPECT_EQ(world.Acquire()->m_sourceId, "test:0");
    EXPECT_TRUE(open->shortcuts().isEmpty()) << "Ctrl+O works while the scan dialog is up";
    EXPECT_TRUE(frame->IsCommandEnabled(ID_FILE_OPEN)) << "menus stay usable";
    // The frame updating its commands (after any command) leaves the keys locked.
    frame->UpdateCmdUI();
    EXPECT_TRUE(open->isEnabled());
    EXPECT_TRUE(open->shortcuts().isEmpty()) << "Ctrl+O works again after a command update";

    // The counter is read before the scan, so the title can be predicted and the increment
    // checked.
    const int number = world.run->app->Services().ImageNumber();
    ASSERT_TRUE(world.ScanDialog()->SetValue("resolution", "100"));
    ASSERT_TRUE(world.Scan());
    ASSERT_EQ(world.Documents().size(), 1u);
    auto* doc = dynamic_cast<CDemoDoc*>(world.Documents().front());
    ASSERT_TRUE(doc && doc->HasPicture());
    CString title;
    title.Format("Acquired Image %d", number);
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_EQ(world.run->app->Services().ImageNumber(), number + 1);
    EXPECT_EQ(doc->GetPicture()->GetWidth(), 314);
    EXPECT_EQ(doc->GetPicture()->GetHeight(), 393);
    EXPECT_EQ(doc->GetPicture()->GetBpp(), 8);
    EXPECT_TRUE(LooksLikeGrid(*doc->GetPicture()));
    EXPECT_EQ(world.ScanDialog()->GetStatus(), "1 page(s) scanned");

    // The source stays open for the next scan; "关闭" closes it.
    EXPECT_TRUE(world.ScanDialogUp());
    world.ScanDialog()->CloseButton()->click();
    EXPECT_FALSE(world.ScanDialogUp());
    // Closing the dialog restores exactly the shortcuts that were saved before it opened.
    EXPECT_EQ(open->shortcuts(), keys);
    EXPECT_TRUE(world.messages.empty());

    // Acquiring again before the device has closed opens it again after.
    ASSERT_TRUE(world.OpenScanDialog());
    EXPECT_TRUE(open->shortcuts().isEmpty());
}

TEST(Scanning, TheKeysThatSwitchWindowsWaitForTheDialogToo)
{
    TestScanners scanners;
    AcquireWorld world;
    CMainFrame* frame = world.Frame();
    frame->show();
    CDemoDoc* first = world.NewDocument(Gradient(20, 20));
    world.NewDocument(Gradient(20, 20));
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Ctrl+F6", Qt::Key_F6, Qt::ControlModifier},
        {"Ctrl+Shift+F6", Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
    };
    // Each key pressed in the frame, the user having gone back to it from the dialog.
    CMDIChildWnd* window = first->GetFirstView()->GetParentFrame();
    // Before each key, the first child window and the frame are activated again, so every key
    // starts from the same document. The lambda reports whether the active document changed.
    auto press = [&](const auto& k) {
        window->MDIActivate();
        QApplication::setActiveWindow(frame);
        Pump();
        QTest::keyClick(window->GetActiveView()->GetWidget(), k.key, k.modifiers);
        Pump();
        return frame->GetActiveDocument() != first;
    };
    ASSERT_TRUE(world.OpenScanDialog());
    for (const auto& k : keys)
        EXPECT_FALSE(press(k)) << k.name << " switched windows while the scan dialog is up";
    world.ScanDialog()->CloseButton()->click();
    ASSERT_FALSE(world.ScanDialogUp());
    for (const auto& k : keys)
        EXPECT_TRUE(press(k)) << k.name << " does not switch windows after the dialog";
}

TEST(Scanning, TheFeederGivesTenConsecutiveDocuments)
{
    TestScanners scanners;
    AcquireWorld world;
    ASSERT_TRUE(world.OpenScanDialog());
    ASSERT_TRUE(world.ScanDialog()->SetValue("source", "Automatic Document Feeder"));
    const int first = world.run->app->Services().ImageNumber();
    ASSERT_TRUE(world.Scan());
    ASSERT_EQ(world.Documents().size(), 10u);
    // The ten pages take consecutive numbers starting from the counter's value before the scan.
    for (int i = 0; i < 10; ++i) {
        CString title;
        title.Format("Acquired Image %d", first + i);
        EXPECT_EQ(world.Documents()[static_cast<size_t>(i)]->GetTitle(), title);
    }
    EXPECT_EQ(world.ScanDialog()->GetStatus(), "10 page(s) scanned");
}

TEST(Scanning, AReadErrorShowsTheDevicesTextAndMakesNothing)
{
    // This backend option makes reading fail with an I/O error. The device's text then appears in
    // the dialog's status instead of a message box.
    TestScanners scanners({"read-status-code \"SANE_STATUS_IO_ERROR\""});
    AcquireWorld world;
    ASSERT_TRUE(world.OpenScanDialog());
    // A page that fits the backend's pipe (see tests/platform/scan/sane/test.conf).
    ASSERT_TRUE(world.ScanDialog()->SetValue("resolution", "10"));
    ASSERT_TRUE(world.Scan());
    EXPECT_TRUE(world.Documents().empty());
    EXPECT_TRUE(world.messages.empty());
    EXPECT_EQ(world.ScanDialog()->GetStatus(), "Error during device I/O");
    EXPECT_TRUE(world.ScanDialogUp()) << "the user may try again";
}

TEST(Scanning, ASlowPageKeepsTheProgramResponsiveAndCloseEndsIt)
{
    TestScanners scanners({"read-delay true", "read-delay-duration 200000"});
    AcquireWorld world;
    ASSERT_TRUE(world.OpenScanDialog());
    ASSERT_TRUE(world.ScanDialog()->SetValue("resolution", "600"));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A 10 ms timer counts event-loop turns while the page is read, showing whether the UI thread
    // kept running.
    timer.start(10);
    world.ScanDialog()->ScanButton()->click();
    // Wait until the page is on its way, and a while longer.
    ASSERT_TRUE(WaitUntil([&] { return world.ScanDialog()->GetStatus().endsWith("%"); }));
    const int before = ticks;
    // The scan must still be running after 500 ms, so the ticks below are measured during a live
    // read.
    ASSERT_FALSE(WaitUntil([&] { return !world.ScanDialog()->IsScanning(); }, 500));
    // A UI thread that waited for the scanner ticks at most once in that
    // time; a loaded machine still ticks a few times.
    EXPECT_GT(ticks - before, 2) << "the UI thread waited for the scanner";

    world.ScanDialog()->CloseButton()->click();
    EXPECT_FALSE(world.ScanDialogUp());
    // Closing must release the source and stop the scan. The 300 ms wait with a predicate that
    // never holds then gives a late page time to show up as a document.
    ASSERT_TRUE(WaitUntil([&] { return !world.Acquire()->m_bSourceOpen && !world.ScanDialog()->IsScanning(); }));
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(world.Documents().empty());

    // The device opens again and scans.
    ASSERT_TRUE(world.OpenScanDialog());
    ASSERT_TRUE(world.ScanDialog()->SetValue("resolution", "10"));
    ASSERT_TRUE(world.Scan());
    EXPECT_EQ(world.Documents().size(), 1u);
}

TEST(Scanning, ACancelledProgramCloseLeavesScanningWorking)
{
    TestScanners scanners;
    AcquireWorld world;
    ASSERT_TRUE(world.OpenScanDialog());
    world.ScanDialog()->CloseButton()->click();

    // A document that asks to be saved; the user cancels the close.
    CDemoDoc* asking = world.NewDocument(Gradient(8, 8));
    asking->SetModifiedFlag(true);
    world.boxAnswer = IDCANCEL;
    // The modified document asks to be saved and the answer is cancel, so the close is refused.
    // The scanner manager must stay loaded.
    EXPECT_FALSE(world.Frame()->close());
    EXPECT_TRUE(world.Acquire()->IsManagerLoaded());

    ASSERT_TRUE(world.OpenScanDialog());
    ASSERT_TRUE(world.Scan());
    // Two documents: the modified one and the page just scanned.
    EXPECT_EQ(world.Documents().size(), 2u);

    // A close that goes through ends the scanner session.
    asking->SetModifiedFlag(false);
    EXPECT_TRUE(world.Frame()->close());
    EXPECT_FALSE(world.Acquire()->IsManagerLoaded());
    EXPECT_FALSE(world.Acquire()->GetScanDialog());
}

TEST(Scanning, ADriverThatDiesMidPageMakesNoPictureShowsWhyAndTheNextScanWorks)
{
    TestScanners scanners;
    AcquireWorld world;
    // The helper command is swapped for one that fails mid-page. The one put back afterwards must
    // scan normally in the same dialog.
    CScanHelperProcess::SetCommand(FaultyScanHelper("crash-mid-page"));
    ASSERT_TRUE(world.OpenScanDialog());
    ASSERT_TRUE(world.ScanDialog()->SetValue("resolution", "100"));
    ASSERT_TRUE(world.Scan());
    EXPECT_TRUE(world.Documents().empty());
    EXPECT_TRUE(world.messages.empty());
    EXPECT_EQ(world.ScanDialog()->GetStatus(), "扫描仪驱动意外退出");
    EXPECT_TRUE(world.ScanDialogUp()) << "the user may try again";

    CScanHelperProcess::SetCommand({ScanHelperProgram()});
    ASSERT_TRUE(world.Scan());
    ASSERT_EQ(world.Documents().size(), 1u);
    EXPECT_EQ(world.ScanDialog()->GetStatus(), "1 page(s) scanned");
}
