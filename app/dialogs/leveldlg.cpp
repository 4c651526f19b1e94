/*
 * One labelled field whose value is exchanged with m_nLevel within 0 to 255.
 */
#include "app/dialogs/leveldlg.h"

CLevelDlg::CLevelDlg(const char* caption, const char* label, QWidget* parent) : CImageDlg(caption, parent)
{
    m_editLevel = MakeSingleField(label);
}

void CLevelDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_editLevel, m_nLevel, 0, 255);
}
