// The main window's saved rectangle (profile section "Screen").
#pragma once

#include "platform/base/geometry.h"

#include <QList>
#include <QRect>

class CWinApp;

// The rectangle read at start-up (defaults 0, 0, 850, 650), and whether the
// profile holds all four values, as closing writes them.
struct SavedWindowRect {
    CRect rect;
    bool stored = false;
};
SavedWindowRect ReadWindowRect(const CWinApp& app);
// A saved rectangle is used only when all four values are non-zero or were
// all stored, it has a positive size and it overlaps one of the screens: a
// window closed at the screen's top-left corner comes back there, while a
// profile without them leaves the placement to the system.
bool IsUsableWindowRect(const SavedWindowRect& saved, const QList<QRect>& screens);
// What closing stores: left and top pulled back to at most the screen size
// less 100, right and bottom as they are.
CRect RectToSave(const CRect& windowRect, int screenWidth, int screenHeight);
void WriteWindowRect(CWinApp& app, const CRect& rect);
