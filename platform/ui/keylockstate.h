// The keyboard's lock lights (caps, num, scroll lock).
#pragma once

struct KeyLockState {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// Reads the lights from the display the application runs on. Only an X11
// display can tell; elsewhere (offscreen, Wayland) every lock reads as off.
KeyLockState ReadKeyLockState();
