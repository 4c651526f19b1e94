/*
 * Runs callbacks on the QApplication's thread and uses this to show module messages. When the
 * process has no widget application, messages go to stderr instead.
 */
#include "uithread.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>

bool RunOnUiThread(const std::function<void()>& fn)
{
    // A bare QCoreApplication cannot show widgets.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return false;
    // A blocking queued call from the application's own thread would wait on itself, so that case
    // calls fn directly.
    if (QThread::currentThread() == app->thread())
        fn();
    else
        QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
    return true;
}

void ShowModuleMessage(const char* text)
{
    const QString message = QString::fromUtf8(text);
    // Capturing message by reference works because RunOnUiThread returns only after fn has
    // finished.
    const bool shown = RunOnUiThread([&message] {
        QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
    });
    // Also taken when the process runs without a QApplication, so the text is not lost.
    if (!shown) {
        std::fprintf(stderr, "%s\n", text);
        std::fflush(stderr);
    }
}
