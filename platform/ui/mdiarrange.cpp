#include "platform/ui/mdiarrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The windows to arrange: shown and not minimised, restored first.
std::vector<QMdiSubWindow*> Arranged(QMdiArea* area, QMdiArea::WindowOrder order)
{
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area->subWindowList(order)) {
        if (w->isHidden() || w->isMinimized())
            continue;
        if (w->isMaximized())
            w->showNormal();
        windows.push_back(w);
    }
    return windows;
}

// The place, grown to the window's minimum size but never beyond the area,
// and then moved back inside it.
void Place(QMdiSubWindow* w, QRect place, const QSize& area)
{
    const QSize minimum = w->minimumSize().expandedTo(w->minimumSizeHint());
    const QSize size = place.size().expandedTo(minimum).boundedTo(area);
    const int x = std::max(0, std::min(place.x(), area.width() - size.width()));
    const int y = std::max(0, std::min(place.y(), area.height() - size.height()));
    w->setGeometry(QRect(QPoint(x, y), size));
}

} // namespace

void TileSubWindows(QMdiArea* area)
{
    const std::vector<QMdiSubWindow*> windows = Arranged(area, QMdiArea::CreationOrder);
    const int n = static_cast<int>(windows.size());
    if (n == 0)
        return;
    const QSize size = area->viewport()->size();
    // Rows before columns: two or three windows lie one above the other,
    // more make a grid whose later columns take one window more.
    const int columns = std::max(1, static_cast<int>(std::sqrt(double(n))));
    int next = 0;
    for (int c = 0; c < columns; ++c) {
        const int rows = n / columns + (c >= columns - n % columns ? 1 : 0);
        const int left = size.width() * c / columns, right = size.width() * (c + 1) / columns;
        for (int r = 0; r < rows; ++r) {
            const int top = size.height() * r / rows, bottom = size.height() * (r + 1) / rows;
            Place(windows[next++], QRect(left, top, right - left, bottom - top), size);
        }
    }
}

void CascadeSubWindows(QMdiArea* area)
{
    // Bottom of the stack first, so that the top window comes last and stays on top.
    const std::vector<QMdiSubWindow*> windows = Arranged(area, QMdiArea::StackingOrder);
    const int n = static_cast<int>(windows.size());
    if (n == 0)
        return;
    const QSize size = area->viewport()->size();
    const int step = std::max(1, area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()));
    // One size for all: the area less the steps, but at least two thirds of
    // it; the steps start again at the top left when they run out of room.
    const int w = std::max(size.width() * 2 / 3, size.width() - step * (n - 1));
    const int h = std::max(size.height() * 2 / 3, size.height() - step * (n - 1));
    const int run = std::max(1, std::min(size.width() - w, size.height() - h) / step + 1);
    for (int i = 0; i < n; ++i) {
        const int offset = (i % run) * step;
        Place(windows[i], QRect(offset, offset, w, h), size);
        windows[i]->raise();
    }
}
