/*
 * Asks for the colour depth with three radios for 4, 8 and 24 bits, in that order, turning the
 * depth into a radio index on opening and back on reading.
 */
#include "app/dialogs/increasebppdlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CIncreaseBppDlg::CIncreaseBppDlg(QWidget* parent) : CImageDlg("Increase Bpp", parent)
{
    std::vector<QRadioButton*> radios;
    m_radiosBpp = MakeRadios({"4", "8", "24"}, &radios);
    auto* frame = new QGroupBox("Bpp", this);
    auto* column = new QVBoxLayout(frame);
    for (QRadioButton* r : radios) column->addWidget(r);
    auto* content = new QVBoxLayout;
    content->addWidget(frame);
    SetContent(content);
}

void CIncreaseBppDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    // Any depth other than 4 or 8 checks the 24 radio.
    CheckRadio(m_radiosBpp, m_nBpp == 4 ? 0 : m_nBpp == 8 ? 1 : 2);
}

void CIncreaseBppDlg::ReadControls()
{
    const int radio = CheckedRadio(m_radiosBpp);
    // Any index other than 0 or 1 gives 24.
    m_nBpp = radio == 0 ? 4 : radio == 1 ? 8 : 24;
}
