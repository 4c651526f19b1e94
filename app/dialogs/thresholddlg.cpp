/*
 * Builds the threshold dialog's single level field and exchanges its value, held to 0 through 255.
 */
#include "app/dialogs/thresholddlg.h"

CThresholdDlg::CThresholdDlg(QWidget* parent) : CImageDlg("二值化", parent)
{
    m_editLevel = MakeSingleField("阈值[0 ... 255]");
}

void CThresholdDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_editLevel, m_nLevel, 0, 255);
}
