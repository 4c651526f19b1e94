// CChildFrame: the frame of image documents and face database browse
// windows; the framework's child frame as it is.
#pragma once

#include "platform/ui/mdichildwnd.h"

class CChildFrame : public CMDIChildWnd {
public:
    CChildFrame() = default;
};
