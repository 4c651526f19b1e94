// A running program whose only scanner driver is the SANE test backend,
// configured per test, and waiting for what the scanner thread answers.
#pragma once

#include "tests/support/imagedoctestsupport.h"

#include "app/acquire/acquirecommands.h"
#include "app/commandids.h"
#include "app/acquire/scandlg.h"
#include "platform/ui/iconbutton.h"
#include "tests/support/sanetestbackend.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

// Pumps events until cond holds; false after timeoutMs.
inline bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// The test backend as the only driver: two devices drawing the grid at
// 100 dpi with a descriptor to wait on (see tests/platform/scan/sane/test.conf),
// and whatever lines of its configuration a test adds. Every test rewrites
// the one folder; the lines take effect when the program's scanner helper
// starts (its first scan command).
class TestScanners {
public:
    // backends: what the scanner library loads ("": no driver at all).
    explicit TestScanners(const QStringList& extra = {}, const char* backends = "test")
    {
        static QTemporaryDir dir;
        QFile dll(dir.path() + "/dll.conf");
        dll.open(QIODevice::WriteOnly | QIODevice::Truncate);
        dll.write(backends);
        dll.write("\n");
        QFile conf(dir.path() + "/test.conf");
        conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
        conf.write("number_of_devices 2\nresolution 100.0\nselect-fd true\ntest-picture \"Grid\"\n");
        for (const QString& line : extra)
            conf.write((line + "\n").toUtf8());
        UseTestScanners(dir.path().toUtf8().constData());
    }
};

class AcquireWorld : public ImageDocWorld {
public:
    CAcquireCommands* Acquire() const { return Frame()->Acquire(); }
    CScanDlg* ScanDialog() const { return Acquire()->GetScanDialog(); }
    bool ScanDialogUp() const { return ScanDialog() && ScanDialog()->isVisible() && Acquire()->m_bSourceEnabled; }
    std::vector<CDocument*> Documents() const { return run->app->ImageTemplate()->GetDocuments(); }
    // Acquire, and wait for the scan dialog.
    bool OpenScanDialog()
    {
        Frame()->SendCommand(ID_TWAIN_ACQUIRE);
        return WaitUntil([this] { return ScanDialogUp(); });
    }
    // "扫描", and wait for the scan to end.
    bool Scan()
    {
        ScanDialog()->ScanButton()->click();
        return WaitUntil([this] { return !ScanDialog()->IsScanning(); }, 60000);
    }
};
