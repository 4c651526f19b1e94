/*
 * Builds the rotation dialog: an angle edit, lists for interpolation and overflow, and a keep-size
 * check. The angle goes through DoDataExchange. The two lists and the check are set from
 * m_nMethod, m_nOverflow and m_bKeepSize when the dialog opens and are copied back by
 * ReadControls, so those members hold positions in the lists as built here.
 */
#include "app/dialogs/rotatedlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>

CRotateDlg::CRotateDlg(QWidget* parent) : CImageDlg("自定义旋转", parent)
{
    m_editAngle = MakeEdit();
    m_listMethod = MakeList({"Nearest neighbour", "Bilinear", "Bicubic (hard)", "Bicubic 2 (soft)", "BSpline (blur)",
                             "Lanzcos (sharp)", "Hermite"});
    m_listOverflow = MakeList({"Background (or [0,0] color)", "Background (or Black)", "Background (or White)", "Wrap",
                               "Repeat", "Mirror", "Transparent"});
    m_checkKeepSize = new QCheckBox("保持原始大小", this);
    auto* content = new QGridLayout;
    AddRow(content, 0, "角度 [度数]", m_editAngle);
    AddRow(content, 1, "插值算法", m_listMethod);
    AddRow(content, 2, "截断方式", m_listOverflow);
    content->addWidget(m_checkKeepSize, 3, 0, 1, 2);
    SetContent(content);
}

void CRotateDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    m_listMethod->setCurrentIndex(m_nMethod);
    m_listOverflow->setCurrentIndex(m_nOverflow);
    m_checkKeepSize->setChecked(m_bKeepSize != 0);
}

void CRotateDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_editAngle, m_fAngle);
}

void CRotateDlg::ReadControls()
{
    m_nMethod = m_listMethod->currentIndex();
    m_nOverflow = m_listOverflow->currentIndex();
    // Stored as 1 or 0.
    m_bKeepSize = m_checkKeepSize->isChecked() ? 1 : 0;
}
