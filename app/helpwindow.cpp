#include "app/helpwindow.h"

#include "platform/ui/openlink.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

void CHelpWindow::Show(const QString& path, QWidget* owner)
{
    static QPointer<QTextBrowser> window;
    if (!window) {
        window = new QTextBrowser(owner);
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle("Orvane 帮助");
        window->resize(720, 560);
        // Pages link to each other; outside links go to the desktop browser.
        window->setOpenLinks(false);
        QObject::connect(window, &QTextBrowser::anchorClicked, window, [](const QUrl& url) {
            if (url.isLocalFile() || url.isRelative())
                window->setSource(url);
            else
                OpenLink(url.toString());
        });
    }
    if (QFileInfo::exists(path))
        window->setSource(QUrl::fromLocalFile(path));
    else
        window->setPlainText(QString("The help file was not found:\n%1").arg(path));
    window->show();
    window->raise();
    window->activateWindow();
}
