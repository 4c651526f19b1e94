// A message box the loaded module raises on a worker shows on the UI thread;
// the module may be unloaded while the box is open (a window closing or the
// program quitting meanwhile), and closing the box afterwards must not run
// code of the unloaded module. This program links none of the module's code,
// as the host does not.
#include "tests/modules/recognizer/tumbrinmodule.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMessageBox>

#include <thread>

TEST(ModuleMessage, BoxOutlivesTheModuleThatRaisedIt)
{
    TestApp();
    TumbrinModule m;
    ASSERT_TRUE(m.Load()) << m.lib.GetLastError().GetString();
    std::vector<int> pictures(4 * 48);
    for (size_t i = 0; i < pictures.size(); ++i) pictures[i] = int(i * 37 % 256);
    std::vector<int*> samples = {&pictures[0], &pictures[48], &pictures[96], &pictures[144]};
    m.SetSample(samples.data(), 4, 8, 6);
    m.Train();

    // A probe of the wrong size, recognised on a worker: the box is queued.
    std::thread worker([&m, &pictures] {
        std::vector<int*> rows = {&pictures[0]};
        std::vector<foundFace> out;
        m.Recognize(rows.data(), 1, 6, &out);
    });
    worker.join();

    bool closed = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        timer.stop();
        EXPECT_EQ(box->text(), QString::fromUtf8("图像大小不对，无法识别"));
        m.lib.Unload();
        box->button(QMessageBox::Ok)->click();
        closed = true;
    });
    timer.start();
    QElapsedTimer waited;
    waited.start();
    while (!closed && waited.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(m.lib.IsLoaded());
}
