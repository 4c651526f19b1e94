/*
 * Lets the user choose one of eight dithering methods as a radio index; the first method is
 * checked when the dialog is initialised.
 */
#include "app/dialogs/ditherdlg.h"

#include <QButtonGroup>
#include <algorithm>
#include <QRadioButton>
#include <QVBoxLayout>

CDitherDlg::CDitherDlg(QWidget* parent) : CImageDlg("抖动", parent)
{
    std::vector<QRadioButton*> radios;
    m_radiosMethod = MakeRadios({"Floyd-Steinberg", "Ordered dither", "Burkes", "Stucki", "Jarvis-Judice-Ninke",
                                 "Sierra", "Stevenson-Arce", "Bayer matrix (4x4 ordered dither)"},
                                &radios);
    auto* column = new QVBoxLayout;
    for (QRadioButton* r : radios) column->addWidget(r);
    SetContent(column);
}

void CDitherDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    CheckRadio(m_radiosMethod, 0);
}

void CDitherDlg::ReadControls()
{
    // With no radio checked, CheckedRadio gives -1, and the method falls back to 0.
    m_nMethod = std::max(0, CheckedRadio(m_radiosMethod));
}
