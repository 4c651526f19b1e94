/*
 * Shows and edits codec writer options: a quality field, two resolution fields, radio groups for
 * TIFF, PNG, GIF and JPEG, and a JPEG optimise check. OnInitDialog turns the stored option values
 * into checked radios, and ReadControls turns the radios back into option values. The three fields
 * go through data exchange with their ranges. The Exif button opens the report of m_exif and is
 * enabled only when EXIF data was read.
 */
#include "app/dialogs/optionsdlg.h"

#include "app/dialogs/exifreport.h"
#include "platform/ui/iconbutton.h"
#include "platform/ui/msgbox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Radio indexes of the TIFF group, in the order of its captions.
enum TiffRadio { kTiffAuto, kTiffNone, kTiffRle, kTiffFax, kTiffPackbits, kTiffJpeg, kTiffLzw };
constexpr std::uint32_t kJpegOptimize = 8;
constexpr std::uint32_t kJpegProgressive = 16;

// Stacks the radios in a titled group box; the JPEG frame later gets the optimise check appended
// to the same column.
QGroupBox* Frame(QWidget* parent, const char* title, const std::vector<QRadioButton*>& radios)
{
    auto* frame = new QGroupBox(title, parent);
    auto* column = new QVBoxLayout(frame);
    for (QRadioButton* r : radios) column->addWidget(r);
    return frame;
}

} // namespace

COptionsDlg::COptionsDlg(QWidget* parent) : CImageDlg("Options", parent)
{
    m_editJpegQuality = MakeEdit(50);
    m_editXResolution = MakeEdit(50);
    m_editYResolution = MakeEdit(50);
    std::vector<QRadioButton*> tiff, png, gif, jpeg;
    m_radiosTiff = MakeRadios({"Default : auto", "none", "RLE", "Fax", "Packbits", "Jpeg", "LZW"}, &tiff);
    m_radiosPng = MakeRadios({"Default : not interlaced", "interlaced"}, &png);
    m_radiosGif = MakeRadios({"Default : LZW", "None", "RLE"}, &gif);
    m_radiosJpeg = MakeRadios({"Default : baseline", "progressive"}, &jpeg);
    m_checkOptimize = new QCheckBox("Optimize", this);
    m_btnExif = MakeButton("Exif", IDI_BALL_BLUE);

    auto* fields = new QGridLayout;
    AddRow(fields, 0, "JPEG quality [0 ... 100]", m_editJpegQuality);
    AddRow(fields, 1, "X resolution [DPI]", m_editXResolution);
    AddRow(fields, 2, "Y resolution [DPI]", m_editYResolution);

    QGroupBox* jpegFrame = Frame(this, "JPEG", jpeg);
    jpegFrame->layout()->addWidget(m_checkOptimize);
    auto* frames = new QGridLayout;
    // TIFF spans the two rows of PNG and GIF; the Exif button sits under it, beside the JPEG
    // frame.
    frames->addWidget(Frame(this, "TIFF", tiff), 0, 0, 2, 1);
    frames->addWidget(Frame(this, "PNG", png), 0, 1);
    frames->addWidget(Frame(this, "GIF", gif), 1, 1);
    frames->addWidget(jpegFrame, 2, 1);
    frames->addWidget(m_btnExif, 2, 0, Qt::AlignBottom | Qt::AlignLeft);

    auto* content = new QVBoxLayout;
    content->addLayout(fields);
    content->addLayout(frames);
    SetContent(content);
    connect(m_btnExif, &QPushButton::clicked, this, [this] { ShowExifInfo(); });
}

// Codes 3 and 4 both show the Fax radio, and any unlisted code shows auto; for example, 32773
// gives the Packbits radio, index 4.
int COptionsDlg::TiffRadioOfCode(std::uint32_t code)
{
    switch (code) {
    case 1: return kTiffNone;
    case 2: return kTiffRle;
    case 3:
    case 4: return kTiffFax;
    case 5: return kTiffLzw;
    case 7: return kTiffJpeg;
    case 32773: return kTiffPackbits;
    default: return kTiffAuto;
    }
}

// Fax always writes 4, so a stored 3 comes back as 4; auto or any other index gives 0.
std::uint32_t COptionsDlg::TiffCodeOfRadio(int radio)
{
    switch (radio) {
    case kTiffNone: return 1;
    case kTiffRle: return 2;
    case kTiffFax: return 4;
    case kTiffPackbits: return 32773;
    case kTiffJpeg: return 7;
    case kTiffLzw: return 5;
    default: return 0;
    }
}

void COptionsDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    m_btnExif->setEnabled(m_exif.IsExif);
    CheckRadio(m_radiosTiff, TiffRadioOfCode(m_nTiffCompression));
    // GIF option values other than 1 and 2 show the first radio.
    CheckRadio(m_radiosGif, m_nGifOption == 1 ? 1 : m_nGifOption == 2 ? 2 : 0);
    CheckRadio(m_radiosPng, m_nPngOption == 1 ? 1 : 0);
    // For example, option 24 checks the progressive radio and the optimise box; bits other than 8
    // and 16 are not shown and are dropped when ReadControls rebuilds the value.
    CheckRadio(m_radiosJpeg, (m_nJpegOption & kJpegProgressive) ? 1 : 0);
    m_checkOptimize->setChecked((m_nJpegOption & kJpegOptimize) != 0);
}

void COptionsDlg::DoDataExchange(CDataExchange& dx)
{
    // The quality is held within 1 to 255 and both resolutions within 0 to 10000.
    DDX_Text(dx, m_editJpegQuality, m_nJpegQuality, 1, 255);
    DDX_Text(dx, m_editXResolution, m_nXResolution, 0, 10000);
    DDX_Text(dx, m_editYResolution, m_nYResolution, 0, 10000);
}

void COptionsDlg::ReadControls()
{
    m_nTiffCompression = TiffCodeOfRadio(CheckedRadio(m_radiosTiff));
    const int gif = CheckedRadio(m_radiosGif);
    // Index 0 or a negative index stores 0.
    m_nGifOption = gif > 0 ? static_cast<std::uint32_t>(gif) : 0;
    m_nPngOption = CheckedRadio(m_radiosPng) == 1 ? 1 : 0;
    m_nJpegOption = (CheckedRadio(m_radiosJpeg) == 1 ? kJpegProgressive : 0) |
                    (m_checkOptimize->isChecked() ? kJpegOptimize : 0);
}

void COptionsDlg::ShowExifInfo()
{
    AfxMessageBox(ExifReport(m_exif), MB_OK | MB_ICONQUESTION, "EXIF");
}
