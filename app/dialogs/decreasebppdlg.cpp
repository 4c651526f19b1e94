/*
 * Collects the colour depth, palette kind, error diffusion and colour limit of a bit-depth
 * reduction. The depth radios map to 1, 4 or 8 bits by index. OnOK validates only the max-colours
 * field through DoDataExchange, and only then writes the radio and check states into the members.
 */
#include "app/dialogs/decreasebppdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

CDecreaseBppDlg::CDecreaseBppDlg(QWidget* parent) : CImageDlg("Decrease Bpp", parent)
{
    std::vector<QRadioButton*> palette, bpp;
    m_radiosPalette = MakeRadios({"Standard", "Optimized"}, &palette);
    m_radiosBpp = MakeRadios({"1", "4", "8"}, &bpp);
    m_checkErrorDiffusion = new QCheckBox(" Error Diffusion", this);
    m_checkLimitColors = new QCheckBox("Limit max colors:", this);
    m_editMaxColors = MakeEdit(40);

    auto* paletteFrame = new QGroupBox("Palette", this);
    auto* paletteColumn = new QVBoxLayout(paletteFrame);
    for (QRadioButton* r : palette) paletteColumn->addWidget(r);
    auto* bppFrame = new QGroupBox("Bpp", this);
    auto* bppColumn = new QVBoxLayout(bppFrame);
    for (QRadioButton* r : bpp) bppColumn->addWidget(r);

    auto* content = new QGridLayout;
    content->addWidget(paletteFrame, 0, 0);
    // The Bpp group spans all three rows beside the left column.
    content->addWidget(bppFrame, 0, 1, 3, 1);
    content->addWidget(m_checkErrorDiffusion, 1, 0);
    auto* limit = new QHBoxLayout;
    limit->addWidget(m_checkLimitColors);
    limit->addWidget(m_editMaxColors);
    content->addLayout(limit, 2, 0);
    SetContent(content);
}

void CDecreaseBppDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    // Radio indexes 0, 1 and 2 stand for 1, 4 and 8 bits; any other preset m_nBpp checks the 1-bit
    // radio.
    CheckRadio(m_radiosBpp, m_nBpp == 8 ? 2 : m_nBpp == 4 ? 1 : 0);
    CheckRadio(m_radiosPalette, 1);
    m_bOptimized = 0;
    m_checkErrorDiffusion->setChecked(false);
    m_checkLimitColors->setChecked(false);
}

void CDecreaseBppDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_editMaxColors, m_nMaxColors, 2, 256);
}

void CDecreaseBppDlg::OnOK()
{
    const int bppRadio = CheckedRadio(m_radiosBpp);
    // When no radio is checked, CheckedRadio gives -1, which also counts as 1 bit.
    const int bpp = bppRadio == 2 ? 8 : bppRadio == 1 ? 4 : 1;
    // A refused max-colours field keeps the dialog open, and no member changes because the radios
    // are stored only after this.
    if (!UpdateData(CDataExchange::Save)) return;
    m_nBpp = bpp;
    if (CheckedRadio(m_radiosPalette) == 1) m_bOptimized = 1;
    m_bErrorDiffusion = m_checkErrorDiffusion->isChecked() ? 1 : 0;
    // The limit is the palette size of the depth: 2, 16 or 256. With the limit checked, 100 at 4
    // bits becomes 16; with it unchecked, the field is replaced by the full count.
    const int limit = 1 << bpp;
    if (!m_checkLimitColors->isChecked()) m_nMaxColors = limit;
    else if (m_nMaxColors > limit) m_nMaxColors = limit;
    // Shows the adjusted count in the field before the dialog closes.
    UpdateData(CDataExchange::Show);
    CImageDlg::OnOK();
}
