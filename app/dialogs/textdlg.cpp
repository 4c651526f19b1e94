/*
 * Builds the add-text dialog, which edits m_textInfo, a TextToolSettings. The font, colour,
 * background check, alignment and sliders write into m_textInfo as soon as they are used, so
 * OnInitDialog keeps a copy in m_preset and reject puts it back. The text itself is taken only in
 * ReadControls, cut to TextToolSettings::kMaxText UTF-8 bytes. While the user types, LimitText
 * keeps the edit within that limit by cutting from the newest insertion, whose range
 * contentsChange records before textChanged arrives.
 */
#include "app/dialogs/textdlg.h"

#include "app/dialogs/colordialog.h"
#include "app/dialogs/fontdialog.h"
#include "platform/ui/iconbutton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSyntaxHighlighter>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Radio ids in button order; the settings' align uses 0 left, 1 centred, 2 right, so the two are
// mapped both ways.
enum AlignRadio { kCentered, kToLeft, kToRight };

// Paints the background colour behind every character of the edit.
class CharacterBackground : public QSyntaxHighlighter {
public:
    explicit CharacterBackground(QTextDocument* doc) : QSyntaxHighlighter(doc) {}
    void SetColor(const QColor& colour)
    {
        m_format.setBackground(colour);
        // rehighlight repaints the text already in the edit with the new colour.
        rehighlight();
    }

protected:
    // Each block is one line of the plain edit, so formatting the whole block covers every
    // character.
    void highlightBlock(const QString& text) override { setFormat(0, static_cast<int>(text.size()), m_format); }

private:
    QTextCharFormat m_format;
};

// Horizontal slider over 0..max with ticks every 5 on both sides; lineStep and pageStep are the
// arrow-key and page steps.
QSlider* Slider(QWidget* parent, int lineStep, int pageStep, int max)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setTickPosition(QSlider::TicksBothSides);
    slider->setTickInterval(5);
    slider->setSingleStep(lineStep);
    slider->setPageStep(pageStep);
    slider->setRange(0, max);
    slider->setMinimumWidth(120);
    return slider;
}

QString OpacityText(float opacity)
{
    // Opacity 0..1 shown as a rounded percent: 0.5 gives "50%".
    return QString::asprintf("%.0f%%", static_cast<double>(opacity) * 100);
}

QString RadiusText(int radius)
{
    return QString::asprintf("%d%%", radius);
}

} // namespace

CTextDlg::CTextDlg(QWidget* parent) : CImageDlg("添加文本", parent)
{
    m_editText = new QPlainTextEdit(this);
    m_editText->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editText->setMinimumSize(260, 120);
    m_characterBack = new CharacterBackground(m_editText->document());
    m_btnFont = MakeButton("字体", IDI_BALL_GREEN);
    m_btnTextColor = MakeButton("颜色", IDI_BALL_BLUE);
    m_checkBackground = new QCheckBox("文本背景", this);
    m_btnBackColor = MakeButton("颜色", IDI_BALL_BLUE);
    m_sliderOpacity = Slider(this, 10, 20, 100);
    m_labelOpacity = new QLabel("0%", this);
    m_sliderRadius = Slider(this, 5, 10, 50);
    m_labelRadius = new QLabel("0%", this);
    // Room for "100%" whatever the value shown.
    for (QLabel* l : {m_labelOpacity, m_labelRadius}) l->setMinimumWidth(l->fontMetrics().horizontalAdvance("100%") + 4);
    std::vector<QRadioButton*> align;
    m_radiosAlign = MakeRadios({"centered", "to left", "to right"}, &align);

    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_btnFont);
    fontRow->addWidget(m_btnTextColor);
    fontRow->addStretch(1);

    auto* back = new QGroupBox("背景", this);
    auto* backGrid = new QGridLayout(back);
    backGrid->addWidget(m_checkBackground, 0, 0);
    backGrid->addWidget(m_btnBackColor, 0, 1, 1, 2, Qt::AlignLeft);
    backGrid->addWidget(new QLabel("透明度:", back), 1, 0);
    backGrid->addWidget(m_sliderOpacity, 1, 1);
    backGrid->addWidget(m_labelOpacity, 1, 2);
    backGrid->addWidget(new QLabel("圆角半径:", back), 2, 0);
    backGrid->addWidget(m_sliderRadius, 2, 1);
    backGrid->addWidget(m_labelRadius, 2, 2);

    auto* alignFrame = new QGroupBox("排列方式", this);
    auto* alignColumn = new QVBoxLayout(alignFrame);
    for (QRadioButton* r : align) alignColumn->addWidget(r);
    alignColumn->addStretch(1);

    auto* frames = new QHBoxLayout;
    frames->addWidget(back, 1);
    frames->addWidget(alignFrame);

    auto* content = new QVBoxLayout;
    content->addWidget(new QLabel("请输入文本", this));
    content->addWidget(m_editText, 1);
    content->addLayout(fontRow);
    content->addLayout(frames);
    SetContent(content, IDI_CHECK, IDI_CROSS);
    // A plain push button: Enter belongs to the text.
    m_btnOK->setDefault(false);

    connect(m_btnFont, &QPushButton::clicked, this, [this] { OnFont(); });
    connect(m_btnTextColor, &QPushButton::clicked, this, [this] { OnTextColor(); });
    connect(m_btnBackColor, &QPushButton::clicked, this, [this] { OnBackColor(); });
    connect(m_checkBackground, &QCheckBox::clicked, this, [this](bool checked) {
        // A click writes the flag into the settings at once and disables or enables the colour
        // button, sliders and labels.
        m_textInfo.opaque = checked ? 1 : 0;
        EnableBackground(checked);
    });
    // The cut waits for textChanged: the document takes no edit while it
    // reports one.
    connect(m_editText->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        // Records the start and length of the latest insertion; a pure deletion records 0 added.
        m_lastInsert = {position, added};
    });
    connect(m_editText, &QPlainTextEdit::textChanged, this, [this] {
        // Reading resets the record to {0, 0}, so an insertion is handled once and a later
        // textChanged without a new report cuts nothing.
        const auto [position, added] = std::exchange(m_lastInsert, {0, 0});
        LimitText(position, added);
    });
    connect(m_radiosAlign, &QButtonGroup::idClicked, this, [this](int id) {
        // kToLeft stores 0, kToRight 2, centred 1.
        m_textInfo.align = id == kToLeft ? 0 : id == kToRight ? 2 : 1;
    });
    // Only a drag of the thumb changes a value: sliderMoved comes from the
    // user's drag alone, never from keys, clicks beside the thumb or code.
    connect(m_sliderOpacity, &QSlider::sliderMoved, this, [this](int position) {
        // Position 35 gives opacity 0.35.
        m_textInfo.opacity = static_cast<float>(position * 0.01);
        m_labelOpacity->setText(OpacityText(m_textInfo.opacity));
    });
    connect(m_sliderRadius, &QSlider::sliderMoved, this, [this](int position) {
        // The slider's range is already 0..50; the clamp keeps the byte cast exact.
        m_textInfo.roundRadius = static_cast<std::uint8_t>(std::clamp(position, 0, 50));
        m_labelRadius->setText(RadiusText(m_textInfo.roundRadius));
    });
}

QFont CTextDlg::FontOf(const TextToolSettings& info)
{
    QFont font(QString::fromUtf8(info.faceName.GetString()));
    // Height 0 keeps the font's default size; a negative height, the form SetFont stores, is taken
    // as pixels too: -16 gives 16 px, clamped to 1..1000.
    if (info.height != 0) font.setPixelSize(std::clamp(std::abs(info.height), 1, 1000));
    // Weights outside 100..900 are clamped; 0 or less gives a normal weight.
    font.setWeight(info.weight > 0 ? static_cast<QFont::Weight>(std::clamp(info.weight, 100, 900)) : QFont::Normal);
    font.setItalic(info.italic != 0);
    font.setUnderline(info.underline != 0);
    return font;
}

void CTextDlg::SetFont(TextToolSettings& info, const QFont& font)
{
    // The family is cut to 31 UTF-16 units before conversion.
    info.faceName = CString(font.family().left(31).toStdString());
    // A font sized in points is converted at 96 per inch: 12 pt gives lround(16.0) = 16 px.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize()
                                            : static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
    // Stored negative and at least 1; FontOf reads it back through abs.
    info.height = -std::max(1, pixels);
    info.weight = font.weight();
    info.italic = font.italic() ? 1 : 0;
    info.underline = font.underline() ? 1 : 0;
}

CString CTextDlg::FirstBytes(const QString& text, int max)
{
    // The limit counts UTF-8 bytes, so the text is converted first and cut to the byte count
    // Utf8FittingBytes returns.
    const QByteArray utf8 = text.toUtf8();
    const std::size_t n = Utf8FittingBytes(utf8.constData(), static_cast<std::size_t>(utf8.size()),
                                           static_cast<std::size_t>(max));
    return CString(std::string(utf8.constData(), n));
}

void CTextDlg::LimitText(int position, int added)
{
    const QString text = m_editText->toPlainText();
    // Excess is how many UTF-8 bytes the whole text is over the limit.
    qsizetype excess = text.toUtf8().size() - TextToolSettings::kMaxText;
    // Nothing is cut for a deletion or while the text fits.
    if (added <= 0 || excess <= 0) return;
    // The inserted characters go from their end, a surrogate pair as one.
    const qsizetype begin = std::clamp<qsizetype>(position, 0, text.size());
    // Both ends are clamped into the text, so the loop only indexes characters that exist.
    const qsizetype end = std::clamp<qsizetype>(qsizetype{position} + added, begin, text.size());
    qsizetype cut = end;
    // Over by 4 bytes after pasting "abc中": 中 (3 bytes) goes first, leaving 1, then c, leaving 0,
    // so "c中" is removed. Text before the insertion is never cut, so the loop may stop at begin
    // with excess left.
    while (excess > 0 && cut > begin) {
        // The cut - 1 > begin test keeps both halves of a pair inside the insertion before they
        // are taken as one.
        const qsizetype n = cut - 1 > begin && text.at(cut - 1).isLowSurrogate() && text.at(cut - 2).isHighSurrogate() ? 2 : 1;
        excess -= QStringView(text).mid(cut - n, n).toUtf8().size();
        cut -= n;
    }
    // The removal reports a change with nothing added, so the LimitText call it triggers returns
    // at once.
    if (cut == end) return;
    QTextCursor cursor(m_editText->document());
    cursor.setPosition(static_cast<int>(cut));
    cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void CTextDlg::OnInitDialog()
{
    // The snapshot is taken first, before any control writes into m_textInfo.
    m_preset = m_textInfo;
    // The check's member is derived from the settings before the base step runs.
    m_bBackground = m_textInfo.opaque ? 1 : 0;
    CImageDlg::OnInitDialog();
    m_editText->setFont(FontOf(m_textInfo));
    m_editText->setPlainText(QString::fromUtf8(m_textInfo.text.GetString()));
    // All text is selected so typing replaces the preset text.
    m_editText->selectAll();
    m_editText->ensureCursorVisible();
    ShowColors();
    const int align = m_textInfo.align;
    CheckRadio(m_radiosAlign, align == 0 ? kToLeft : align == 2 ? kToRight : kCentered);
    // Opacity 0.35 puts the slider at 35; the product is truncated, not rounded.
    m_sliderOpacity->setValue(static_cast<int>(static_cast<double>(m_textInfo.opacity) * 100));
    m_labelOpacity->setText(OpacityText(m_textInfo.opacity));
    m_sliderRadius->setValue(m_textInfo.roundRadius);
    m_labelRadius->setText(RadiusText(m_textInfo.roundRadius));
    // Only a click on the check disables them; at opening they are usable
    // whatever the flag.
    EnableBackground(true);
}

void CTextDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Check(dx, m_checkBackground, m_bBackground);
}

void CTextDlg::ReadControls()
{
    // The edit's text reaches the settings only here, cut to the byte limit.
    m_textInfo.text = FirstBytes(m_editText->toPlainText(), TextToolSettings::kMaxText);
    m_textInfo.opaque = m_checkBackground->isChecked() ? 1 : 0;
}

void CTextDlg::reject()
{
    // Undoes every live change of colour, font, alignment, background flag or sliders made since
    // opening.
    m_textInfo = m_preset;
    CImageDlg::reject();
}

void CTextDlg::EnableBackground(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnBackColor, m_sliderOpacity, m_labelOpacity, m_sliderRadius,
                                                      m_labelRadius})
        w->setEnabled(on);
}

void CTextDlg::ShowColors()
{
    QPalette pal = m_editText->palette();
    pal.setColor(QPalette::Text, ToQColor(m_textInfo.textColor));
    // The edit's own base is black; the background colour is painted only behind the characters.
    pal.setColor(QPalette::Base, Qt::black);
    m_editText->setPalette(pal);
    static_cast<CharacterBackground*>(m_characterBack)->SetColor(ToQColor(m_textInfo.backColor));
}

bool CTextDlg::PickColor(COLORREF& color)
{
    CColorDialog chooser(color, m_customColors, this);
    // A cancelled chooser leaves the colour as it was and returns false.
    if (chooser.DoModal() != IDOK) return false;
    color = chooser.GetColor();
    ShowColors();
    // Saving runs the exchange, which here covers only the background check.
    UpdateData(CDataExchange::Save);
    return true;
}

void CTextDlg::OnTextColor()
{
    PickColor(m_textInfo.textColor);
}

void CTextDlg::OnBackColor()
{
    PickColor(m_textInfo.backColor);
}

void CTextDlg::OnFont()
{
    // The chooser opens on the settings' current font; on OK the settings take the chosen font and
    // the edit shows it.
    CFontDialog chooser(FontOf(m_textInfo), this);
    if (chooser.DoModal() != IDOK) return;
    SetFont(m_textInfo, chooser.GetFont());
    m_editText->setFont(FontOf(m_textInfo));
    UpdateData(CDataExchange::Save);
}
