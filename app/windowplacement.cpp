/*
 * Reads, checks and writes the main window's rectangle in the "Screen" profile section. Reading
 * also records whether all four keys exist. The check uses that record to tell a stored zero from
 * a default. Closing prepares the rectangle and stores all four values.
 */
#include "app/windowplacement.h"

#include "platform/ui/winapp.h"

#include <algorithm>

namespace {
const char* const kScreen = "Screen";
}

SavedWindowRect ReadWindowRect(const CWinApp& app)
{
    SavedWindowRect saved;
    saved.rect = CRect(app.GetProfileInt(kScreen, "left", 0), app.GetProfileInt(kScreen, "top", 0),
                       app.GetProfileInt(kScreen, "right", 850), app.GetProfileInt(kScreen, "bottom", 650));
    // A profile that holds only some of the four keys gets defaults for the rest and counts as not
    // stored.
    saved.stored = app.HasProfileInt(kScreen, "left") && app.HasProfileInt(kScreen, "top") &&
                   app.HasProfileInt(kScreen, "right") && app.HasProfileInt(kScreen, "bottom");
    return saved;
}

bool IsUsableWindowRect(const SavedWindowRect& saved, const QList<QRect>& screens)
{
    const CRect& r = saved.rect;
    // A zero is a default, not a position, unless closing stored it.
    if (!saved.stored && (r.left == 0 || r.top == 0 || r.right == 0 || r.bottom == 0))
        return false;
    // For example, a stored 100, 100, 100, 400 has zero width and is rejected.
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    QRect window(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // A window lying wholly outside every screen, such as one at -3000, -3000, is rejected.
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& s) { return s.intersects(window); });
}

CRect RectToSave(const CRect& w, int screenWidth, int screenHeight)
{
    // On a screen 1920 wide, a left edge of 1900 is stored as 1820 while the right edge stays as
    // it was.
    return CRect(std::min(w.left, screenWidth - 100), std::min(w.top, screenHeight - 100), w.right, w.bottom);
}

void WriteWindowRect(CWinApp& app, const CRect& r)
{
    app.WriteProfileInt(kScreen, "left", r.left);
    app.WriteProfileInt(kScreen, "top", r.top);
    app.WriteProfileInt(kScreen, "right", r.right);
    app.WriteProfileInt(kScreen, "bottom", r.bottom);
}
