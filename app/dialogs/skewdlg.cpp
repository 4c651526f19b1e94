/*
 * Builds the skew dialog with pivot and skew edits and four read-only result fields. Each change
 * of a skew field runs Compute, which divides the skew by the picture's width or height to get a
 * slope and its angle in degrees, then shows them without touching the members. OnInitDialog runs
 * Compute once, so m_nWidth and m_nHeight must be set before the dialog opens.
 */
#include "app/dialogs/skewdlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Degrees in one radian (180 / pi), which turns atan's result into degrees.
constexpr double kDegreesPerRadian = 57.29577950560105;

// Makes an edit display-only: it takes no typing and no focus, so Tab skips it.
QLineEdit* ReadOnly(QLineEdit* edit)
{
    edit->setReadOnly(true);
    // Drawn as a static field: the dialog's colour behind the text.
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    edit->setPalette(pal);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}
}  // namespace

CSkewDlg::CSkewDlg(QWidget* parent) : CImageDlg("扭曲", parent)
{
    m_editPivotX = MakeEdit(50);
    m_editPivotY = MakeEdit(50);
    m_editSkewX = MakeEdit(50);
    m_editSkewY = MakeEdit(50);
    m_editAngleX = ReadOnly(MakeEdit(70));
    m_editAngleY = ReadOnly(MakeEdit(70));
    m_editSlopeX = ReadOnly(MakeEdit(70));
    m_editSlopeY = ReadOnly(MakeEdit(70));
    m_checkInterpolate = new QCheckBox("采用插值", this);

    auto* pivot = new QGroupBox("Pivot", this);
    auto* pivotGrid = new QGridLayout(pivot);
    pivotGrid->addWidget(new QLabel("x :", pivot), 0, 0);
    pivotGrid->addWidget(m_editPivotX, 0, 1);
    pivotGrid->addWidget(new QLabel("y :", pivot), 1, 0);
    pivotGrid->addWidget(m_editPivotY, 1, 1);
    pivotGrid->setColumnStretch(2, 1);

    auto* skew = new QGroupBox("Skew", this);
    auto* skewGrid = new QGridLayout(skew);
    skewGrid->addWidget(new QLabel("Angle", skew), 0, 2);
    skewGrid->addWidget(new QLabel("Slope", skew), 0, 3);
    skewGrid->addWidget(new QLabel("x :", skew), 1, 0);
    skewGrid->addWidget(m_editSkewX, 1, 1);
    skewGrid->addWidget(m_editAngleX, 1, 2);
    skewGrid->addWidget(m_editSlopeX, 1, 3);
    skewGrid->addWidget(new QLabel("y :", skew), 2, 0);
    skewGrid->addWidget(m_editSkewY, 2, 1);
    skewGrid->addWidget(m_editAngleY, 2, 2);
    skewGrid->addWidget(m_editSlopeY, 2, 3);

    auto* content = new QVBoxLayout;
    content->addWidget(pivot);
    content->addWidget(skew);
    content->addWidget(m_checkInterpolate);
    SetContent(content);

    // textChanged also fires when code sets the text, but Compute writes only the result fields,
    // so no loop forms.
    connect(m_editSkewX, &QLineEdit::textChanged, this, [this] { Compute(); });
    connect(m_editSkewY, &QLineEdit::textChanged, this, [this] { Compute(); });
}

void CSkewDlg::OnInitDialog()
{
    CImageDlg::OnInitDialog();
    // Runs after the base step, so the result fields are computed from the skew fields as they
    // stand at opening.
    Compute();
}

void CSkewDlg::DoDataExchange(CDataExchange& dx)
{
    // All eight fields are exchanged, so the four result members are exchanged with their
    // read-only fields just as the inputs are.
    DDX_Check(dx, m_checkInterpolate, m_bInterpolate);
    DDX_Text(dx, m_editPivotX, m_nPivotX);
    DDX_Text(dx, m_editPivotY, m_nPivotY);
    DDX_Text(dx, m_editSkewX, m_fSkewX);
    DDX_Text(dx, m_editSkewY, m_fSkewY);
    DDX_Text(dx, m_editAngleX, m_fAngleX);
    DDX_Text(dx, m_editAngleY, m_fAngleY);
    DDX_Text(dx, m_editSlopeX, m_fSlopeX);
    DDX_Text(dx, m_editSlopeY, m_fSlopeY);
}

void CSkewDlg::Compute()
{
    // The fields change, the members wait for OK.
    float skewX = m_fSkewX, skewY = m_fSkewY;
    CDataExchange read(CDataExchange::Quiet);
    DDX_Text(read, m_editSkewX, skewX);
    DDX_Text(read, m_editSkewY, skewY);
    // Both fields must hold numbers; one bad field leaves all four results as they were.
    if (!read.Commit()) return;
    // A picture of no width or height has no slope.
    float slopeX = m_nWidth != 0 ? skewX / static_cast<float>(m_nWidth) : 0.0f;
    float slopeY = m_nHeight != 0 ? skewY / static_cast<float>(m_nHeight) : 0.0f;
    float angleX = static_cast<float>(std::atan(slopeX) * kDegreesPerRadian);
    float angleY = static_cast<float>(std::atan(slopeY) * kDegreesPerRadian);
    // Only the results are shown again: rewriting the field being typed in
    // would turn "5." back into "5" and make decimals impossible to enter.
    CDataExchange show(CDataExchange::Show);
    DDX_Text(show, m_editAngleX, angleX);
    DDX_Text(show, m_editAngleY, angleY);
    DDX_Text(show, m_editSlopeX, slopeX);
    DDX_Text(show, m_editSlopeY, slopeY);
}
