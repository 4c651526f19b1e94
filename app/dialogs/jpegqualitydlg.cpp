/*
 * Asks for a compression level in a field and a format with two radios; the level goes through
 * data exchange within 0 to 255, and the format is read from the radios.
 */
#include "app/dialogs/jpegqualitydlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CJpegQualityDlg::CJpegQualityDlg(QWidget* parent) : CImageDlg("JPEG compression", parent)
{
    m_editQuality = MakeEdit();
    std::vector<QRadioButton*> radios;
    m_radiosFormat = MakeRadios({"Jpeg standard (JPG)", "Jpeg 2000 (JPC, JP2)"}, &radios);
    auto* frame = new QGroupBox("Format", this);
    auto* column = new QVBoxLayout(frame);
    for (QRadioButton* r : radios) column->addWidget(r);
    auto* content = new QGridLayout;
    AddRow(content, 0, "Level [0 ... 255]", m_editQuality);
    content->addWidget(frame, 1, 0, 1, 2);
    SetContent(content);
}

void CJpegQualityDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    // The standard JPEG radio is checked on each opening, whatever m_nFormat holds.
    CheckRadio(m_radiosFormat, 0);
}

void CJpegQualityDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_editQuality, m_nQuality, 0, 255);
}

void CJpegQualityDlg::ReadControls()
{
    // Only the first radio gives 0; any other index gives 1.
    m_nFormat = CheckedRadio(m_radiosFormat) == 0 ? 0 : 1;
}
