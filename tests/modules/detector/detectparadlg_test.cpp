/*
 * Tests CDetectParaDlg and ShowDetectorMessage on a shared QApplication. Controls are found by
 * object names that are the decimal form of their dialog IDs. The dialog shows the members set
 * before show, its PCA check box enables or disables the PCA path and browse controls, and accept
 * writes the controls back into the members. A message raised on a worker thread lets the worker
 * return at once, and the box then appears on the user interface thread once the event loop runs.
 */
#include "modules/detector/detectparadlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Creates one QApplication on first call and keeps it for the whole process; its argc and argv are
// static because QApplication keeps referring to them.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "detector_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

template <typename W>
W* Control(CDetectParaDlg& dlg, int id)
{
    // Returns null when no child carries that ID as its object name.
    return dlg.findChild<W*>(QString::number(id));
}

}  // namespace

TEST(DetectParaDlg, OpensWithTheCurrentParametersPcaIncluded)
{
    App();
    for (bool usePca : {true, false}) {
        CDetectParaDlg dlg;
        dlg.m_firstModelPath = "/m/first.mdl";
        dlg.m_secondModelPath = "/m/second.mdl";
        dlg.m_useMask = true;
        dlg.m_usePca = usePca;
        dlg.m_pcaPath = "/m/p.pca";
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("检测算法参数设置"));
        EXPECT_EQ(Control<QLineEdit>(dlg, CDetectParaDlg::IDC_FIRST_MODEL)->text(), "/m/first.mdl");
        EXPECT_EQ(Control<QLineEdit>(dlg, CDetectParaDlg::IDC_PCA_PATH)->text(), "/m/p.pca");
        EXPECT_EQ(Control<QCheckBox>(dlg, CDetectParaDlg::IDC_USE_PCA)->isChecked(), usePca);
        // With PCA off, the path edit and the browse button are both disabled.
        EXPECT_EQ(Control<QLineEdit>(dlg, CDetectParaDlg::IDC_PCA_PATH)->isEnabled(), usePca);
        EXPECT_EQ(Control<QPushButton>(dlg, CDetectParaDlg::IDC_BROWSE_PCA)->isEnabled(), usePca);

        // OK without changes changes nothing.
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_usePca, usePca);
        EXPECT_EQ(dlg.m_pcaPath, "/m/p.pca");
        EXPECT_EQ(dlg.m_secondModelPath, "/m/second.mdl");
        EXPECT_TRUE(dlg.m_useMask);
    }
}

TEST(DetectParaDlg, PcaCheckBoxEnablesItsControlsAndEditsReachTheMembers)
{
    App();
    CDetectParaDlg dlg;
    dlg.show();
    auto* check = Control<QCheckBox>(dlg, CDetectParaDlg::IDC_USE_PCA);
    check->click();
    // The member follows the click at once, before accept.
    EXPECT_TRUE(dlg.m_usePca);
    EXPECT_TRUE(Control<QLineEdit>(dlg, CDetectParaDlg::IDC_PCA_PATH)->isEnabled());
    Control<QLineEdit>(dlg, CDetectParaDlg::IDC_SECOND_MODEL)->setText("typed.mdl");
    check->click();
    EXPECT_FALSE(Control<QPushButton>(dlg, CDetectParaDlg::IDC_BROWSE_PCA)->isEnabled());
    dlg.accept();
    EXPECT_EQ(dlg.m_secondModelPath, "typed.mdl");
    EXPECT_FALSE(dlg.m_usePca);
}

// The worker goes on at once: a host closing meanwhile may be waiting for it.
TEST(ModuleMessage, RaisedOnAWorkerIsShownOnTheUserInterfaceThreadWithoutHoldingTheWorker)
{
    QApplication& app = App();
    std::atomic<bool> done{false};
    QString shown;
    bool onUiThread = false;
    QTimer poll;
    // The timer runs on the user interface thread, so this closes the modal box and records its
    // text and owning thread.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            onUiThread = box->thread() == app.thread();
            box->accept();
        }
    });
    poll.start(10);
    std::thread worker([&] {
        ShowDetectorMessage("模型参数有问题");
        done = true;
    });
    // The join can finish before the box is answered only if ShowDetectorMessage hands the box to
    // the event loop rather than waiting on it.
    worker.join();  // returned before anyone answered the box
    EXPECT_TRUE(done);
    EXPECT_TRUE(shown.isEmpty());
    // Pumps events for up to 500 rounds of 20 ms until the poll has seen the box.
    for (int i = 0; i < 500 && shown.isEmpty(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(shown, QStringLiteral("模型参数有问题"));
    EXPECT_TRUE(onUiThread);
}
