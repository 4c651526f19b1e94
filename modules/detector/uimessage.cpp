#include "uimessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cstdio>

void ShowModuleMessage(const CString& text)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        std::fprintf(stderr, "%s\n", text.GetString());
        return;
    }
    const QString message = QString::fromUtf8(text.GetString());
    auto show = [message] { QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("SVM人脸检测"), message); };
    if (QThread::currentThread() == app->thread()) show();
    // The worker waits until the user has read the message, as a modal box would.
    else QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
}
