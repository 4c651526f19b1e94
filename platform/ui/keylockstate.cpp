#include "platform/ui/keylockstate.h"

#include <QGuiApplication>

// Xlib after Qt: its macros (None, Bool, Status) would clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {
// The keymap names its indicators; their index differs between keymaps.
bool NamedIndicatorOn(Display* display, const char* name)
{
    Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return false;
    return on;
}
}  // namespace

KeyLockState ReadKeyLockState()
{
    KeyLockState state;
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = app ? app->display() : nullptr;
    if (!display)
        return state;
    state.caps = NamedIndicatorOn(display, "Caps Lock");
    state.num = NamedIndicatorOn(display, "Num Lock");
    state.scroll = NamedIndicatorOn(display, "Scroll Lock");
    return state;
}
