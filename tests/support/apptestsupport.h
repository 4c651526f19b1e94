// Runs the program's start-up in a private program directory.
#pragma once

#include "platform/base/appdir.h"
#include "app/demoapp.h"
#include "app/mainframe.h"
#include "app/services/appservices.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

// The running program's services, and the single face windows as they know them.
inline CAppServices& Services() { return AfxGetDemoApp()->Services(); }
// Each helper reaches the services through AfxGetDemoApp(), so it reads whatever app that returns.
inline bool IsFaceDBOpen() { return Services().IsFaceWindowOpen(CAppServices::FaceWindow::Database); }
inline bool IsRecognitionOpen() { return Services().IsFaceWindowOpen(CAppServices::FaceWindow::Recognition); }
inline CDocument* FaceDBDocument() { return Services().GetFaceWindow(CAppServices::FaceWindow::Database); }
inline CDocument* RecognitionDocument() { return Services().GetFaceWindow(CAppServices::FaceWindow::Recognition); }

inline void Pump()
{
    // Each round handles events, then delivers deferred deletions; a deletion posted during one
    // round is delivered in a later one.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs the UI loop until done() holds, at most for the given time.
template <typename Done>
inline bool PumpUntil(Done done, int seconds = 10)
{
    // Up to seconds * 200 rounds with a 5 ms sleep each: 10 seconds gives at most 2000 rounds. The
    // final done() reports the state after the last round.
    for (int i = 0; i < seconds * 200 && !done(); ++i) {
        Pump();
        QThread::msleep(5);
    }
    return done();
}

class ProgramDir {
public:
    // The temporary directory is the program directory for this object's life; the destructor sets
    // it back to an empty CString.
    ProgramDir() { SetAppDir(CString(m_dir.path().toStdString())); }
    ~ProgramDir() { SetAppDir(CString()); }
    QString Path(const QString& name) const { return m_dir.path() + "/" + name; }
    QString Ini() const { return Path("Orvane.ini"); }
    void Write(const QString& key, const QVariant& value)
    {
        // Each call opens its own QSettings, which writes the value out when it goes out of scope,
        // so a later Read sees it.
        QSettings ini(Ini(), QSettings::IniFormat);
        ini.setValue(key, value);
    }
    QVariant Read(const QString& key) const
    {
        QSettings ini(Ini(), QSettings::IniFormat);
        return ini.value(key);
    }

private:
    QTemporaryDir m_dir;
};

// One run of the program: start-up, then closing the main window.
class ProgramRun {
public:
    explicit ProgramRun(const CString& commandLine = CString())
    {
        app = std::make_unique<CDemoApp>();
        app->SetCommandLine(commandLine);
        // A failed start still leaves app in place, so Close tears it down the same way.
        started = app->InitInstance();
        Pump();
    }
    ~ProgramRun() { Close(); }
    CMainFrame* Frame() const { return app->GetMainFrame(); }
    void Close()
    {
        // Close may run early and again from the destructor; the reset app makes the second call
        // return.
        if (!app)
            return;
        // The frame closes and deferred deletions run while the app still exists; the last Pump
        // handles those posted while the app is destroyed.
        if (Frame())
            Frame()->close();
        Pump();
        app->ExitInstance();
        app.reset();
        Pump();
    }

    std::unique_ptr<CDemoApp> app;
    bool started = false;
};
