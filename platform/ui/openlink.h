// Opens a link through the desktop. Only http, https and mailto links are
// opened; anything else is refused. True when the desktop took the link.
#pragma once

#include <QString>

bool IsOpenableLink(const QString& target);
bool OpenLink(const QString& target);
