/*
 * Builds the repair dialog: a colour-space list and edits for radius and iteration count in a
 * three-row grid. Radius and iterations go through DoDataExchange, with iterations bounded to
 * 1..50, while ReadControls copies the list index into m_nColorSpace.
 */
#include "app/dialogs/repairdlg.h"

#include <QComboBox>
#include <QGridLayout>

CRepairDlg::CRepairDlg(QWidget* parent) : CImageDlg("图像修复", parent)
{
    m_listColorSpace = MakeList({"RGB", "HSL", "YUV", "YIQ", "XYZ"});
    m_editRadius = MakeEdit();
    m_editIterations = MakeEdit();
    auto* content = new QGridLayout;
    AddRow(content, 0, "Color Space", m_listColorSpace);
    AddRow(content, 1, "Radius", m_editRadius);
    AddRow(content, 2, "Iterations", m_editIterations);
    SetContent(content);
}

void CRepairDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    // Set after the base step, so the dialog always opens on RGB, whatever m_nColorSpace holds.
    m_listColorSpace->setCurrentIndex(0);
}

void CRepairDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_editRadius, m_fRadius);
    DDX_Text(dx, m_editIterations, m_nIterations, 1, 50);
}

void CRepairDlg::ReadControls()
{
    m_nColorSpace = m_listColorSpace->currentIndex();
}
