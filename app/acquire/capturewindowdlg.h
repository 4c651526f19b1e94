// CCaptureWindowDlg: "选择视频捕捉设备", the list of windows to capture:
// "Desktop" first, then the windows given, item 0 selected.
#pragma once

#include "app/acquire/dialogparts.h"
#include "app/acquire/listdlg.h"
#include "app/acquire/x11windows.h"
#include "platform/base/cstring.h"

#include <functional>
#include <vector>

class CCaptureWindowDlg : public CListDlg, public CModalHook<CCaptureWindowDlg> {
    Q_OBJECT
public:
    CCaptureWindowDlg(std::uint32_t desktop, std::vector<X11Window> windows, QWidget* parent = nullptr);

    void accept() override;

    // After OK: the chosen item's text and window (the desktop's for "Desktop").
    CString m_strTitle;
    X11Window m_hChosen;

private:
    std::vector<X11Window> m_items;
};
