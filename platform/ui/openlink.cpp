/*
 * Lets only well-formed http and https links that have a host, and mailto links with a non-empty
 * path, reach the desktop's URL handler.
 */
#include "platform/ui/openlink.h"

#include <QDesktopServices>
#include <QUrl>

bool IsOpenableLink(const QString& target)
{
    // StrictMode refuses malformed input instead of repairing it. A bare host with no scheme has
    // an empty scheme and is refused below.
    QUrl url(target, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    QString scheme = url.scheme().toLower();
    if (scheme == "mailto")
        return !url.path().isEmpty();
    return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

bool OpenLink(const QString& target)
{
    if (!IsOpenableLink(target))
        return false;
    return QDesktopServices::openUrl(QUrl(target));
}
