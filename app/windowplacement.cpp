#include "app/windowplacement.h"

#include "platform/ui/winapp.h"

#include <algorithm>

namespace {
const char* const kScreen = "Screen";
}

CRect ReadWindowRect(const CWinApp& app)
{
    return CRect(app.GetProfileInt(kScreen, "left", 0), app.GetProfileInt(kScreen, "top", 0),
                 app.GetProfileInt(kScreen, "right", 850), app.GetProfileInt(kScreen, "bottom", 650));
}

bool IsUsableWindowRect(const CRect& r, const QList<QRect>& screens)
{
    if (r.left == 0 || r.top == 0 || r.right == 0 || r.bottom == 0)
        return false;
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    QRect window(r.left, r.top, r.right - r.left, r.bottom - r.top);
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& s) { return s.intersects(window); });
}

CRect RectToSave(const CRect& w, int screenWidth, int screenHeight)
{
    return CRect(std::min(w.left, screenWidth - 100), std::min(w.top, screenHeight - 100), w.right, w.bottom);
}

void WriteWindowRect(CWinApp& app, const CRect& r)
{
    app.WriteProfileInt(kScreen, "left", r.left);
    app.WriteProfileInt(kScreen, "top", r.top);
    app.WriteProfileInt(kScreen, "right", r.right);
    app.WriteProfileInt(kScreen, "bottom", r.bottom);
}
