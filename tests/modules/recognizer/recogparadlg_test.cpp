/*
 * Tests the recognizer's parameter dialog on its own and through CVEK_PCARecognition. It covers
 * which kernel controls are enabled for each kernel and KPCA setting, how the component list
 * follows the sample count, and how malformed numbers keep the dialog open. It also checks how a
 * wrong probe size is reported when recognition runs on a worker thread. Dialog tests set the
 * members and then call OnInitDialog by hand, because the controls take their state from it.
 * Message boxes are modal, so MessageBoxCloser closes them from a timer, and every test first
 * needs the QApplication from TestApp.
 */
#include "tests/modules/recognizer/recognizertestdata.h"
#include "modules/recognizer/recogparadlg.h"
#include "tests/modules/recognizer/tumbrinmodule.h"
#include "modules/recognizer/vek_pcarecognition.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Enabled state of the four kernel controls, compared as one value so a case table can state a
// whole expected row.
struct Enabled {
    bool kernel, degree, gamma, coef0;
    bool operator==(const Enabled&) const = default;
};

// The strings are the object names the dialog gives its controls; they must match for findChild to
// return them.
Enabled EnabledOf(CRecogParaDlg& dlg)
{
    return {dlg.findChild<QComboBox*>("kernel")->isEnabled(), dlg.findChild<QLineEdit*>("degree")->isEnabled(),
            dlg.findChild<QLineEdit*>("gamma")->isEnabled(), dlg.findChild<QLineEdit*>("coef0")->isEnabled()};
}

// Closes the next message box that shows, keeping its text.
struct MessageBoxCloser {
    QString text;
    QTimer timer;
    // Polls instead of waiting for a signal, because a modal box blocks the test inside its own
    // exec(); the timer still fires in that nested loop and accepts the box, and the text is
    // copied first so the test can read it after the box is gone.
    MessageBoxCloser()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box->isVisible()) {
                    text = box->text();
                    // Stopping before accepting means one closer handles exactly one box.
                    timer.stop();
                    box->accept();
                    return;
                }
            }
        });
        timer.start();
    }
};

}  // namespace

TEST(RecogParaDlg, KernelParametersFollowTheKernel)
{
    TestApp();
    // With KPCA off every control is disabled whatever the kernel; with it on the list is enabled
    // and each kernel enables just the edits its formula uses, e.g. rbf (2) only gamma, sigmoid
    // (3) gamma and coef0.
    const struct {
        bool kpca;
        int kernel;
        Enabled want;
    } cases[] = {
        {false, 1, {false, false, false, false}}, {false, 2, {false, false, false, false}},
        {true, 0, {true, false, false, false}},   {true, 1, {true, true, true, true}},
        {true, 2, {true, false, true, false}},    {true, 3, {true, false, true, true}},
    };
    for (const auto& c : cases) {
        CRecogParaDlg dlg;
        dlg.m_bKPCA = c.kpca;
        dlg.m_nKernel = c.kernel;
        dlg.OnInitDialog();
        EXPECT_TRUE(EnabledOf(dlg) == c.want) << "kpca " << c.kpca << " kernel " << c.kernel;
    }
    // No kernel selected: the edits keep whatever state they had.
    CRecogParaDlg dlg;
    dlg.m_bKPCA = true;
    dlg.m_nKernel = 1;
    dlg.OnInitDialog();
    // -1 stands for no selection; EnableControls then leaves every edit as kernel 1 set it, so all
    // four stay enabled.
    dlg.m_nKernel = -1;
    dlg.EnableControls();
    EXPECT_TRUE(EnabledOf(dlg) == (Enabled{true, true, true, true}));
}

TEST(RecogParaDlg, TickingKernelPCAWithRbfEnablesListAndGammaOnly)
{
    TestApp();
    CRecogParaDlg dlg;
    dlg.m_nKernel = 2;
    // With 12 samples the component list offers 1..12; stored index 29 means 30 components, which
    // is not offered, so nothing is selected.
    dlg.m_nSamples = 12;
    dlg.m_nComponentIndex = 29;
    dlg.OnInitDialog();
    EXPECT_TRUE(EnabledOf(dlg) == (Enabled{false, false, false, false}));
    EXPECT_EQ(dlg.m_comboComponents->count(), 12);
    EXPECT_EQ(dlg.m_comboComponents->currentIndex(), -1);  // 30 is not offered
    // A real click toggles the box and fires its signal, which must update m_bKPCA and the
    // controls for the rbf kernel chosen before.
    dlg.findChild<QCheckBox*>("kpca")->click();
    EXPECT_TRUE(dlg.m_bKPCA);
    EXPECT_TRUE(EnabledOf(dlg) == (Enabled{true, false, true, false}));
    auto* kernel = dlg.findChild<QComboBox*>("kernel");
    kernel->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, the user-only signal the dialog reacts to, so the
    // test emits it to imitate a user's pick.
    emit kernel->activated(1);
    EXPECT_EQ(dlg.m_nKernel, 1);
    EXPECT_TRUE(EnabledOf(dlg) == (Enabled{true, true, true, true}));
}

TEST(RecogParaDlg, MalformedNumbersKeepTheDialogOpen)
{
    TestApp();
    CRecogParaDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    // The trailing x makes the value unparsable.
    dlg.findChild<QLineEdit*>("gamma")->setText("0.5x");
    MessageBoxCloser closer;
    // accept validates first; the error box is closed by the closer, and the dialog stays visible
    // with result 0.
    dlg.accept();
    EXPECT_EQ(closer.text, "Please enter a number.");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);
    // Surrounding spaces are accepted, so the text is trimmed before it is converted.
    dlg.findChild<QLineEdit*>("gamma")->setText(" 0.5 ");
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.m_gamma, 0.5);
}

TEST(RecogParaDlg, DegreeIsAWholeNumberAndAnEmptyListKeepsTheComponents)
{
    // ParaSet opens the dialog modally; WithModalDialog's timer acts on it once it shows.
    CVEK_PCARecognition r;
    r.m_para.degree = 2.7;
    r.m_para.components = 5;
    WithModalDialog([&] { r.ParaSet(); }, [](ParaDialog d) {
        // 2.7 shows as "2", truncated rather than rounded, and OK then stores 2.0.
        EXPECT_EQ(d.edit("degree")->text(), "2");
        // No samples were set, so the list is empty; OK must then keep the stored 5 components
        // instead of reading an empty selection.
        EXPECT_EQ(d.components()->count(), 0);  // no samples
        d.button("确定")->click();
    });
    EXPECT_EQ(r.m_para.degree, 2.0);
    EXPECT_EQ(r.m_para.components, 5);
}

TEST(RecogParaDlg, WrongProbeSizeIsReportedOnTheUiThread)
{
    TestApp();
    // Six random pictures of 48 grey values, seed 31, trained as 8 rows of 6.
    SampleSet set(6, 48, 31);
    CVEK_PCARecognition r;
    r.SetSample(set.data(), 6, 8, 6);
    r.m_para.components = 3;
    r.Train();
    ASSERT_TRUE(r.m_bTrained);

    MessageBoxCloser closer;
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::vector<foundFace> out;
    // Recognition runs on a worker with a 7 x 6 probe (42 values) against an 8 x 6 model; the
    // error box is expected on the UI thread, so this thread must spin an event loop for the box
    // and the closer to run.
    std::thread worker([&] {
        std::vector<int> small(42, 0);
        std::vector<int*> rows = RowPointers(small, 7, 6);
        r.Recognition(rows.data(), 7, 6, out);  // returns once the box is closed
        done = true;
        // Queued, so quit runs in the loop's own thread and not on the worker.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Guard of ten seconds: if no box appears the loop still ends, and done stays false.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(closer.text, QString::fromUtf8("图像大小不对，无法识别"));
    // A size mismatch yields no matches.
    EXPECT_TRUE(out.empty());
}
