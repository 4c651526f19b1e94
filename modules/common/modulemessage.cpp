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
    const QString message = QString::fromUtf8(text);
    const QString title = caption ? QString::fromUtf8(caption) : QString();
    // The worker waits until the user has read the message, as a modal box would.
    const bool shown = RunOnUiThread([&message, &title] {
        QMessageBox::warning(QApplication::activeWindow(),
                             title.isEmpty() ? QApplication::applicationDisplayName() : title, message);
    });
    if (!shown) {
        std::fprintf(stderr, "%s\n", text);
        std::fflush(stderr);
    }
}
