/*
 * Shows help pages in one reused text-browser window placed over its owner; links inside the pages
 * are handled by the window itself.
 */
#include "app/helpwindow.h"

#include "platform/ui/openlink.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

QRect CHelpWindow::PlaceOnScreen(QWidget* window, QWidget* owner)
{
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return window->geometry();
    // Centred over the owner, then pulled wholly onto its screen.
    const QRect avail = screen->availableGeometry();
    // Bounding the size first keeps each clamp range valid: on a 1920-wide area, a 720-wide window
    // may start anywhere from 0 to 1200.
    QRect r(QPoint(), window->size().boundedTo(avail.size()));
    r.moveCenter(owner ? owner->frameGeometry().center() : avail.center());
    r.moveLeft(std::clamp(r.left(), avail.left(), avail.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), avail.top(), avail.bottom() - r.height() + 1));
    window->setGeometry(r);
    return r;
}

void CHelpWindow::Show(const QString& path, QWidget* owner)
{
    // Becomes null once the window is deleted on close, so the next call builds a new one.
    static QPointer<QTextBrowser> window;
    if (!window) {
        // Parented to owner, so the window is also deleted with the owner.
        window = new QTextBrowser(owner);
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle("Orvane 帮助");
        window->resize(720, 560);
        PlaceOnScreen(window, owner);
        // Pages link to each other; outside links go to the desktop browser.
        window->setOpenLinks(false);
        QObject::connect(window, &QTextBrowser::anchorClicked, window, [](const QUrl& url) {
            if (url.isLocalFile() || url.isRelative())
                window->setSource(url);
            else
                OpenLink(url.toString());
        });
    }
    // A missing file replaces the page with the message, so a previous page is not left showing.
    if (QFileInfo::exists(path))
        window->setSource(QUrl::fromLocalFile(path));
    else
        window->setPlainText(QString("找不到帮助文件:\n%1").arg(path));
    window->show();
    window->raise();
    window->activateWindow();
}
