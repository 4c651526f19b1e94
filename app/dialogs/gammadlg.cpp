/*
 * Shows one edit field for the gamma; any finite number is accepted.
 */
#include "app/dialogs/gammadlg.h"

CGammaDlg::CGammaDlg(QWidget* parent) : CImageDlg("Gamma校正", parent)
{
    m_editGamma = MakeSingleField("Correction [0...5]");
}

void CGammaDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_editGamma, m_fGamma);
}
