// CString <-> QString for the face database widgets (both UTF-8 based).
#pragma once

#include "platform/base/cstring.h"

#include <QString>

inline QString ToQString(const CString& text) { return QString::fromUtf8(text.GetString(), text.GetLength()); }
inline CString FromQString(const QString& text) { return CString(text.toUtf8().toStdString()); }
