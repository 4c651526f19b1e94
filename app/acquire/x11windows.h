// The top-level windows of the X11 display, read through xcb on Qt's own
// connection. Every request is checked: a window that has gone away is
// skipped or reported as gone, never an error the program stops on.
// Native Wayland has no such list: IsAvailable() is false there.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct X11Window {
    std::uint32_t id = 0;      // the child of the root (a window manager's frame)
    std::uint32_t client = 0;  // the program's window inside it (the same without a frame)
    QString title;
};

namespace X11Windows {
bool IsAvailable();
std::uint32_t Root();
// Viewable, not minimised windows with a title whose inside is larger than
// 4 x 4 pixels, topmost first, at most max.
std::vector<X11Window> Collect(int max);
// The whole window (frame and border) in root coordinates; nothing when the
// window is gone or not viewable any more.
std::optional<QRect> Rect(std::uint32_t window);
// Brings the window to the top of the stacking order (through the window
// manager when there is one).
void Raise(const X11Window& window);
}  // namespace X11Windows
