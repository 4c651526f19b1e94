#include "modules/common/modulemessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>

bool RunOnUiThread(const std::function<void()>& fn)
{
    // A bare QCoreApplication cannot show widgets.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return false;
    if (QThread::currentThread() == app->thread())
        fn();
    else
        QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
    return true;
}

void ShowModuleMessage(const char* text, const char* caption)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        std::fprintf(stderr, "%s\n", text);
        std::fflush(stderr);
        return;
    }
    const QString message = QString::fromUtf8(text);
    const QString title = caption ? QString::fromUtf8(caption) : QApplication::applicationDisplayName();
    auto show = [message, title] { QMessageBox::warning(QApplication::activeWindow(), title, message); };
    // A worker does not wait for the user: a window closing meanwhile waits
    // for the worker, and must not find it waiting for a box in turn.
    if (QThread::currentThread() == app->thread())
        show();
    else
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
}
