/*
 * Builds the resize dialog, where the new size is given either by a factor or by width and height.
 * Preset fills the members from the picture's size before the dialog opens. While it is open,
 * typing a factor rewrites both size fields, and typing one side rewrites the other while the
 * ratio is kept. These handlers change only the fields: the members take values through
 * DoDataExchange, and ReadControls turns the checked radio into m_nMode, which ResultWidth and
 * ResultHeight use to choose between the factor and the typed size.
 */
#include "app/dialogs/resampledlg.h"

#include "app/dialogs/dialognumbers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

CResampleDlg::CResampleDlg(QWidget* parent) : CImageDlg("修改图像大小", parent)
{
    std::vector<QRadioButton*> radios;
    m_radiosMode = MakeRadios({"缩放比例", "图像宽×高"}, &radios);
    m_editFactor = MakeEdit(60);
    m_editWidth = MakeEdit(50);
    m_editHeight = MakeEdit(50);
    m_checkKeepRatio = new QCheckBox("保持图像长宽比", this);
    m_listMethod = MakeList({"Nearest neighbour", "Bilinear (pixel corner)", "Bilinear 2 (pixel center)",
                             "Bicubic (hard)", "Bicubic 2 (soft)", "BSpline (blur)", "Lanzcos (sharp)", "Hermite"});

    auto* factorFrame = new QGroupBox(this);
    auto* factorRow = new QHBoxLayout(factorFrame);
    factorRow->addWidget(m_editFactor);
    factorRow->addStretch(1);
    auto* sizeFrame = new QGroupBox(this);
    auto* sizeGrid = new QGridLayout(sizeFrame);
    sizeGrid->addWidget(m_editWidth, 0, 0);
    sizeGrid->addWidget(new QLabel("x", sizeFrame), 0, 1);
    sizeGrid->addWidget(m_editHeight, 0, 2);
    sizeGrid->addWidget(m_checkKeepRatio, 1, 0, 1, 3);

    auto* content = new QVBoxLayout;
    content->addWidget(radios[0]);
    content->addWidget(factorFrame);
    content->addWidget(radios[1]);
    content->addWidget(sizeFrame);
    auto* method = new QGridLayout;
    AddRow(method, 0, "插值算法", m_listMethod);
    content->addLayout(method);
    SetContent(content);

    // textEdited: only the user's typing runs a rule, never a value that a
    // rule writes, so rules do not cascade or flip the mode back.
    connect(m_editFactor, &QLineEdit::textEdited, this, [this](const QString& t) { OnFactorEdited(t); });
    connect(m_editWidth, &QLineEdit::textEdited, this, [this] { OnSizeEdited(true); });
    connect(m_editHeight, &QLineEdit::textEdited, this, [this] { OnSizeEdited(false); });
}

void CResampleDlg::Preset(std::uint32_t width, std::uint32_t height)
{
    m_nWidth = width;
    m_nHeight = height;
    m_fFactor = 2.0f;
    m_nNewWidth = 100;
    // A 640 x 480 picture gives ratio 1.333 and a preset height of trunc(100 / 1.333) = 75.
    m_fRatio = static_cast<float>(width) / static_cast<float>(height);
    m_nNewHeight = SaturateTrunc<std::uint32_t>(100.0L / m_fRatio);
}

std::uint32_t CResampleDlg::ScaleSide(float factor, std::uint32_t side)
{
    // The factor's sign is dropped and the product is formed in long double: factor -1.5 on 101
    // pixels gives 151.
    return SaturateTrunc<std::uint32_t>(std::fabs(static_cast<long double>(factor)) * side);
}

std::uint32_t CResampleDlg::ResultWidth() const
{
    // Mode 1 is the factor mode.
    return m_nMode == 1 ? ScaleSide(m_fFactor, m_nWidth) : m_nNewWidth;
}

std::uint32_t CResampleDlg::ResultHeight() const
{
    return m_nMode == 1 ? ScaleSide(m_fFactor, m_nHeight) : m_nNewHeight;
}

void CResampleDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    // The dialog always opens on the factor radio, with the ratio kept and the third interpolation
    // entry, whatever the members hold.
    CheckRadio(m_radiosMode, 0);
    m_checkKeepRatio->setChecked(true);
    m_listMethod->setCurrentIndex(2);
}

void CResampleDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Text(dx, m_editFactor, m_fFactor);
    DDX_Text(dx, m_editHeight, m_nNewHeight);
    DDX_Text(dx, m_editWidth, m_nNewWidth);
}

void CResampleDlg::ReadControls()
{
    m_nMethod = m_listMethod->currentIndex();
    // Radio 0 ("缩放比例") is mode 1 and radio 1 is mode 0, so the radio index is the inverse of
    // m_nMode.
    m_nMode = CheckedRadio(m_radiosMode) == 0 ? 1 : 0;
}

void CResampleDlg::OnFactorEdited(const QString& text)
{
    // Typing a factor selects the factor radio.
    CheckRadio(m_radiosMode, 0);
    // A number being typed ("1." or "1.50") is not rewritten.
    if (text.endsWith('.') || (text.contains('.') && text.endsWith('0'))) return;
    // The read goes into a local seeded from the member, so m_fFactor keeps its value until the
    // exchange on OK.
    float factor = m_fFactor;
    CDataExchange read(CDataExchange::Quiet);
    DDX_Text(read, m_editFactor, factor);
    // A field that holds no number yet leaves the sizes alone.
    if (!read.Commit()) return;
    // Factor 0.5 on 640 x 480 shows 320 and 240.
    std::uint32_t width = ScaleSide(factor, m_nWidth), height = ScaleSide(factor, m_nHeight);
    CDataExchange show(CDataExchange::Show);
    DDX_Text(show, m_editWidth, width);
    DDX_Text(show, m_editHeight, height);
}

void CResampleDlg::OnSizeEdited(bool widthTyped)
{
    // Typing a side selects the width-and-height radio, even when the ratio is not kept.
    CheckRadio(m_radiosMode, 1);
    QLineEdit* typed = widthTyped ? m_editWidth : m_editHeight;
    QLineEdit* other = widthTyped ? m_editHeight : m_editWidth;
    std::uint32_t value = widthTyped ? m_nNewWidth : m_nNewHeight;
    CDataExchange read(CDataExchange::Quiet);
    DDX_Text(read, typed, value);
    // The other side follows only while the ratio is kept and the typed text holds a number.
    if (!m_checkKeepRatio->isChecked() || !read.Commit()) return;
    const long double v = value;
    // Width 200 with ratio 1.333 gives height trunc(200 / 1.333) = 150; a typed height of 150
    // gives width 200.
    std::uint32_t follower = SaturateTrunc<std::uint32_t>(widthTyped ? v / m_fRatio : v * m_fRatio);
    CDataExchange show(CDataExchange::Show);
    DDX_Text(show, other, follower);
}
