// CTextDlg: the text tool's settings: the text, its font and colour, the
// background with its colour, opacity and corner radius, and the alignment.
#pragma once

#include "app/dialogs/imagedlg.h"
#include "app/textsettings.h"

#include <QFont>

#include <utility>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSlider;

class CTextDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CTextDlg(QWidget* parent = nullptr);

    TextToolSettings m_textInfo;        // preset by the command, read after OK
    COLORREF m_customColors[16] = {};   // shared by this dialog's colour choosers
    int m_bBackground = 0;              // the "文本背景" check

    QPlainTextEdit* m_editText;
    CIconButton* m_btnFont;
    CIconButton* m_btnTextColor;
    QCheckBox* m_checkBackground;
    CIconButton* m_btnBackColor;
    QSlider* m_sliderOpacity;
    QLabel* m_labelOpacity;
    QSlider* m_sliderRadius;
    QLabel* m_labelRadius;
    QButtonGroup* m_radiosAlign;  // "centered", "to left", "to right"

    void OnFont();
    void OnTextColor();
    void OnBackColor();

    // Between the record's font and a Qt font; sizes are pixels at 96 dpi.
    static QFont FontOf(const TextToolSettings& info);
    static void SetFont(TextToolSettings& info, const QFont& font);
    // The first max bytes of the text's UTF-8, never cutting a character in two.
    static CString FirstBytes(const QString& text, int max);

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void ReadControls() override;
    // Cancel: the record as the command preset it.
    void reject() override;

private:
    void ShowColors();
    void EnableBackground(bool on);
    // Refuses what an insertion brings beyond the record's limit.
    void LimitText(int position, int added);
    bool PickColor(COLORREF& color);

    class QSyntaxHighlighter* m_characterBack;
    TextToolSettings m_preset;
    std::pair<int, int> m_lastInsert{0, 0};  // position and length of the last edit
};
