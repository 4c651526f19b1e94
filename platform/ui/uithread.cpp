/*
 * Tells whether the caller runs on the application's thread, and queues calls onto an object's
 * thread.
 */
#include "platform/ui/uithread.h"

#include <QCoreApplication>
#include <QThread>

bool IsUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void PostToUi(QObject* context, std::function<void()> fn)
{
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}
