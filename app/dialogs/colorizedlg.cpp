/*
 * Builds the colourising dialog: a pair of mode radios, hue, saturation and blend fields for HSL,
 * and red, green and blue shift fields for RGB, plus a colour button. ExchangeFields moves all six
 * fields in one direction. DoDataExchange uses it for the members, and OnColor uses it for local
 * copies. OnColor reads the fields, opens a colour chooser at their colour and writes the choice
 * back into the fields only, so the members change only through the dialog's own exchange.
 * ReadControls records which mode radio is checked.
 */
#include "app/dialogs/colorizedlg.h"

#include "app/dialogs/colordialog.h"
#include "platform/image/faceimage.h"
#include "platform/ui/iconbutton.h"

#include <QGridLayout>
#include <QRadioButton>

namespace {
// Indices of the mode radios, in the order of the labels given to MakeRadios.
enum ModeRadio { kHsl, kRgb };
}

CColorizeDlg::CColorizeDlg(QWidget* parent) : CImageDlg("彩色化", parent)
{
    std::vector<QRadioButton*> radios;
    m_radiosMode = MakeRadios({"HSL", "RGB"}, &radios);
    m_editHue = MakeEdit(50);
    m_editSaturation = MakeEdit(50);
    m_editBlend = MakeEdit(50);
    m_editRed = MakeEdit(50);
    m_editGreen = MakeEdit(50);
    m_editBlue = MakeEdit(50);
    m_btnColor = MakeButton("颜色", IDI_BALL_BLUE);

    auto* content = new QGridLayout;
    content->addWidget(radios[kHsl], 0, 0, 1, 2);
    AddRow(content, 1, "Hue: [0 : 255]", m_editHue);
    AddRow(content, 2, "Saturation: [0 : 255]", m_editSaturation);
    AddRow(content, 3, "Blend: [%]", m_editBlend);
    content->addWidget(radios[kRgb], 4, 0, 1, 2);
    AddRow(content, 5, "Red:    [-255 : 255]", m_editRed);
    AddRow(content, 6, "Green: [-255 : 255]", m_editGreen);
    AddRow(content, 7, "Blue:    [-255 : 255]", m_editBlue);
    content->addWidget(m_btnColor, 8, 0, Qt::AlignLeft);
    SetContent(content);
    connect(m_btnColor, &QPushButton::clicked, this, [this] { OnColor(); });
}

void CColorizeDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    // HSL is checked on each open, whatever m_bHSL held before.
    CheckRadio(m_radiosMode, kHsl);
}

void CColorizeDlg::ExchangeFields(CDataExchange& dx, std::uint8_t& hue, std::uint8_t& saturation, std::int32_t& red,
                                  std::int32_t& green, std::int32_t& blue, std::uint8_t& blend)
{
    DDX_Text(dx, m_editHue, hue);
    DDX_Text(dx, m_editSaturation, saturation);
    DDX_Text(dx, m_editRed, red);
    DDX_Text(dx, m_editGreen, green);
    DDX_Text(dx, m_editBlue, blue);
    // A percentage: the kit refuses a blend above 100 %.
    DDX_Text(dx, m_editBlend, blend, 0, 100);
}

void CColorizeDlg::DoDataExchange(CDataExchange& dx)
{
    ExchangeFields(dx, m_nHue, m_nSaturation, m_nRed, m_nGreen, m_nBlue, m_nBlend);
}

void CColorizeDlg::ReadControls()
{
    m_bHSL = CheckedRadio(m_radiosMode) == kHsl ? 1 : 0;
}

void CColorizeDlg::OnColor()
{
    // The fields change, the members wait for OK.
    std::uint8_t hue = m_nHue, saturation = m_nSaturation, blend = m_nBlend;
    std::int32_t red = m_nRed, green = m_nGreen, blue = m_nBlue;
    CDataExchange read(CDataExchange::Save);
    ExchangeFields(read, hue, saturation, red, green, blue, blend);
    // When the read fails, no chooser opens and the fields stay as typed.
    if (!read.Commit()) return;
    const bool hsl = CheckedRadio(m_radiosMode) == kHsl;
    COLORREF initial;
    if (hsl) {
        // The kit's HSL travels as (hue, saturation, lightness) in red, green, blue.
        const RGBQUAD rgb = CFaceImage::HSLtoRGB(RGBQUAD{128, saturation, hue, 0});
        initial = RGB(rgb.rgbRed, rgb.rgbGreen, rgb.rgbBlue);
    } else {
        // Shifts may be negative; masking keeps the low byte, so a red of -1 opens the chooser at
        // 255.
        initial = RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
    }
    CColorDialog chooser(initial, nullptr, this);
    if (chooser.DoModal() != IDOK) return;
    const COLORREF c = chooser.GetColor();
    if (hsl) {
        // Only hue and saturation take the chosen colour; the lightness from the conversion is
        // dropped, and blend is not touched.
        const RGBQUAD h = CFaceImage::RGBtoHSL(RGBtoRGBQUAD(c));
        hue = h.rgbRed;
        saturation = h.rgbGreen;
    } else {
        red = GetRValue(c);
        green = GetGValue(c);
        blue = GetBValue(c);
    }
    // Values the chooser did not set, like blend, go back into their fields as they were read.
    CDataExchange show(CDataExchange::Show);
    ExchangeFields(show, hue, saturation, red, green, blue, blend);
}
