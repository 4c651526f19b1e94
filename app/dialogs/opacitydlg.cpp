#include "app/dialogs/opacitydlg.h"

COpacityDlg::COpacityDlg(QWidget* parent) : CImageDlg("Opacity", parent)
{
    m_editLevel = MakeSingleField("Level [0 ... 255]");
}

void COpacityDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_editLevel, m_nLevel);
}
