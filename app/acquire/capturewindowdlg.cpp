/*
 * Lists a "Desktop" entry for the desktop handle ahead of the given windows and, on OK, copies the
 * selected entry and its title out.
 */
#include "app/acquire/capturewindowdlg.h"

CCaptureWindowDlg::CCaptureWindowDlg(std::uint32_t desktop, std::vector<X11Window> windows, QWidget* parent)
    : CListDlg("选择视频捕捉设备", parent)
{
    m_items.push_back({desktop, desktop, "Desktop"});
    m_items.insert(m_items.end(), windows.begin(), windows.end());
    for (const X11Window& w : m_items)
        AddItem(w.title);
    SetCurSel(0);
}

void CCaptureWindowDlg::accept()
{
    const int row = GetCurSel();
    // Without a valid row, OK is ignored and the dialog stays open.
    if (row < 0 || row >= static_cast<int>(m_items.size()))
        return;
    m_hChosen = m_items[static_cast<size_t>(row)];
    m_strTitle = CString(m_hChosen.title.toStdString());
    CListDlg::accept();
}
