// The rules of single dialogs: skew's computed fields, the colour-depth
// limits, the coupled resample fields, the text dialog's sliders, font and
// colours, and the options dialog's codec table.
#include "dialogtestsupport.h"

#include "app/dialogs/colordialog.h"
#include "app/dialogs/decreasebppdlg.h"
#include "app/dialogs/dialognumbers.h"
#include "app/dialogs/fontdialog.h"
#include "app/dialogs/optionsdlg.h"
#include "app/dialogs/resampledlg.h"
#include "app/dialogs/skewdlg.h"
#include "app/dialogs/textdlg.h"
#include "app/textstamp.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// Hands the dialog to body and presses OK after it (when it is still open).
int RunWithOk(CImageDlg& dlg, const std::function<void()>& body = {})
{
    // Runs body inside the modal loop, then presses OK only if the dialog is still shown, so a
    // body that closed the dialog gets no second click. Returns what DoModal returned.
    ModalAnswer answer([&](CImageDlg& d) {
        if (body) body();
        if (d.isVisible()) d.m_btnOK->click();
    });
    return dlg.DoModal();
}

} // namespace

// Width 550 and height 500 open with the slope field at 0.01 and the angle at 0.572939, the
// arctangent of 0.01 in degrees. The stored slope is the float 0.01f, which lies just below a
// hundredth, so Milli reads 9; the Y slope is its negation.
TEST(SkewDlg, SlopesOfThePresetsAreSingleValuesJustBelowAHundredth)
{
    CSkewDlg dlg;
    dlg.m_nWidth = 550;
    dlg.m_nHeight = 500;
    ASSERT_EQ(RunWithOk(dlg), IDOK);
    EXPECT_EQ(Text(dlg.m_editSlopeX), "0.01");
    EXPECT_EQ(Text(dlg.m_editAngleX), "0.572939");
    EXPECT_EQ(Milli(dlg.m_fSlopeX), 9);
    EXPECT_EQ(Milli(dlg.m_fSlopeY), -9);
}

// Slope X is skew X over width: -2.50 / 100 = -0.025, shown without the trailing zero, while the
// skew field keeps the typed "-2.50".
TEST(SkewDlg, TypingADecimalSkewKeepsTheTextAndFollowsWithTheResults)
{
    CSkewDlg dlg;
    dlg.m_nWidth = 100;
    dlg.m_nHeight = 0;  // no height: no slope, no division
    ASSERT_EQ(RunWithOk(dlg, [&] {
                  Type(dlg.m_editSkewX, "-2.50");
                  EXPECT_EQ(Text(dlg.m_editSkewX), "-2.50");
                  EXPECT_EQ(Text(dlg.m_editSlopeX), "-0.025");
                  Type(dlg.m_editSkewY, "-");  // not a number yet: results stay
                  EXPECT_EQ(Text(dlg.m_editSlopeX), "-0.025");
                  Type(dlg.m_editSkewY, "3");
                  EXPECT_EQ(Text(dlg.m_editSlopeY), "0");
              }),
              IDOK);
    // Milli(-0.025f) truncates toward zero to -25, and the skew Y member holds the typed 3.
    EXPECT_EQ(Milli(dlg.m_fSlopeX), -25);
    EXPECT_FLOAT_EQ(dlg.m_fSkewY, 3.0f);
}

// Without the limit the count is 2 to the power of the depth. With the limit the typed count is
// kept but capped there: 100 at 1 bit gives 2, 10 at 4 bits stays 10, and 200 at 4 bits gives 16.
TEST(DecreaseBppDlg, TheColourCountFollowsTheDepthAndTheLimit)
{
    struct Case {
        int bppRadio;  // 0 "1", 1 "4", 2 "8"
        bool limit;
        const char* typed;
        int bpp, colours;
    };
    const Case cases[] = {
        {0, true, "100", 1, 2},  {1, false, "100", 4, 16}, {2, false, "3", 8, 256},
        {1, true, "10", 4, 10},  {1, true, "200", 4, 16},  {2, true, "256", 8, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bppRadio) + (c.limit ? " limited " : " free ") + c.typed);
        MessageLog log;
        CDecreaseBppDlg dlg;
        ASSERT_EQ(RunWithOk(dlg, [&] {
                      dlg.m_radiosBpp->button(c.bppRadio)->click();
                      if (c.limit) dlg.m_checkLimitColors->click();
                      Type(dlg.m_editMaxColors, c.typed);
                  }),
                  IDOK);
        EXPECT_EQ(dlg.m_nBpp, c.bpp);
        EXPECT_EQ(dlg.m_nMaxColors, c.colours);
        EXPECT_TRUE(log.texts.empty());
    }
    // Outside 2..256 the field is refused whatever the limit says.
    MessageLog log;
    CDecreaseBppDlg dlg;
    ModalAnswer answer([&](CImageDlg& d) {
        Type(dlg.m_editMaxColors, "1");
        d.m_btnOK->click();
        // The refusal keeps the dialog open, so Cancel ends the run and no member is written.
        EXPECT_TRUE(d.isVisible());
        d.m_btnCancel->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Please enter an integer between 2 and 256.");
    // The depth stays at the constructed 4, because Cancel writes nothing back.
    EXPECT_EQ(dlg.m_nBpp, 4);
}

// Preset stores the ratio 640 / 480 as the float 1.3333334 and the height as 100 over the ratio,
// truncated: 74.99999 gives 74. For 300 x 200 the ratio 1.5 gives 66.67, so the height is 66.
TEST(ResampleDlg, PresetsForA640By480Picture)
{
    CResampleDlg dlg;
    dlg.Preset(640, 480);
    EXPECT_FLOAT_EQ(dlg.m_fRatio, 1.3333334f);
    EXPECT_EQ(dlg.m_nNewWidth, 100u);
    EXPECT_EQ(dlg.m_nNewHeight, 74u);  // 100 / 1.3333334 is just below 75
    dlg.Preset(300, 200);
    EXPECT_EQ(dlg.m_nNewHeight, 66u);
    // ScaleSide uses the factor's magnitude (-2 × 300 = 600), clamps at the uint32 maximum, and
    // returns 0 for a zero side whatever the factor.
    EXPECT_EQ(CResampleDlg::ScaleSide(-2.0f, 300), 600u);
    EXPECT_EQ(CResampleDlg::ScaleSide(1e12f, 640), 4294967295u);  // saturates
    EXPECT_EQ(CResampleDlg::ScaleSide(1e30f, 0), 0u);
}

// With keep ratio, width 320 gives height 320 / 1.3333334 = 239.99, so 239, and height 300 gives
// width 400. "1.5" gives 960 x 720, "-2" gives 1280 x 960 by its magnitude, and "1e12" saturates
// both sides. "1.", "1.50", "0.0" and "abc" leave 100 x 74.
TEST(ResampleDlg, EditsRunTheirRuleOnceAndSetTheMode)
{
    // Each case starts from the 640 x 480 presets: factor "2", 100 x 74.
    struct Case {
        const char* field;  // "factor", "width", "height"
        const char* typed;
        bool keepRatio;
        const char* factor;
        const char* width;
        const char* height;
        const char* mode;
    };
    const Case cases[] = {
        {"width", "320", true, "2", "320", "239", "图像宽×高"},
        {"width", "320", false, "2", "320", "74", "图像宽×高"},
        {"height", "300", true, "2", "400", "300", "图像宽×高"},
        {"height", "", true, "2", "100", "", "图像宽×高"},
        {"factor", "1.", true, "1.", "100", "74", "缩放比例"},
        {"factor", "1.50", true, "1.50", "100", "74", "缩放比例"},
        {"factor", "0.0", true, "0.0", "100", "74", "缩放比例"},
        {"factor", "1.5", true, "1.5", "960", "720", "缩放比例"},
        {"factor", "-2", true, "-2", "1280", "960", "缩放比例"},
        {"factor", "1e12", true, "1e12", "4294967295", "4294967295", "缩放比例"},
        {"factor", "abc", true, "abc", "100", "74", "缩放比例"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"" + (c.keepRatio ? " keep" : " free"));
        CResampleDlg dlg;
        dlg.Preset(640, 480);
        ModalAnswer answer([&](CImageDlg& d) {
            // Keep ratio is checked after Preset, so one click clears it.
            if (!c.keepRatio) dlg.m_checkKeepRatio->click();
            // Start from the other mode, so each rule shows that it switches.
            dlg.m_radiosMode->button(std::string(c.field) == "factor" ? 1 : 0)->click();
            QLineEdit* field = std::string(c.field) == "factor" ? dlg.m_editFactor
                               : std::string(c.field) == "width" ? dlg.m_editWidth
                                                                 : dlg.m_editHeight;
            // In one edit: a rule sees exactly this text.
            Paste(field, c.typed);
            EXPECT_EQ(Text(dlg.m_editFactor), c.factor);
            EXPECT_EQ(Text(dlg.m_editWidth), c.width);
            EXPECT_EQ(Text(dlg.m_editHeight), c.height);
            // Whichever mode was checked before, the mode radio must now show the mode of the
            // edited field.
            EXPECT_EQ(dlg.m_radiosMode->checkedButton()->text().toStdString(), c.mode);
            d.m_btnCancel->click();
        });
        dlg.DoModal();
        EXPECT_EQ(dlg.m_nNewWidth, 100u);  // the members wait for OK
    }
}

// Typing "5" makes the factor 1.5 and the width 960 = 1.5 × 640. The final "0" leaves the text
// "1.50", and the height 720 = 1.5 × 480 still stems from the "5".
TEST(ResampleDlg, TypingAFactorKeyByKeyRecomputesOnlyOnCompleteNumbers)
{
    CResampleDlg dlg;
    dlg.Preset(640, 480);
    ModalAnswer answer([&](CImageDlg& d) {
        Type(dlg.m_editFactor, "1.");
        EXPECT_EQ(Text(dlg.m_editWidth), "640");  // from "1"; the point changed nothing
        QTest::keyClicks(dlg.m_editFactor, "5");
        EXPECT_EQ(Text(dlg.m_editWidth), "960");
        QTest::keyClicks(dlg.m_editFactor, "0");
        EXPECT_EQ(Text(dlg.m_editFactor), "1.50");
        EXPECT_EQ(Text(dlg.m_editHeight), "720");
        d.m_btnCancel->click();
    });
    dlg.DoModal();
}

// Radio 0 is the factor mode, which the members record as m_nMode 1, while typing a size selects
// m_nMode 0. In factor mode the results come from the factor 3, giving 900 x 600, though the width
// member keeps the typed 10.
TEST(ResampleDlg, FactorModeTakesTheSizeFromTheFactorWhateverTheFieldsShow)
{
    CResampleDlg dlg;
    dlg.Preset(300, 200);
    ASSERT_EQ(RunWithOk(dlg, [&] {
                  Type(dlg.m_editFactor, "3");
                  dlg.m_checkKeepRatio->click();
                  Type(dlg.m_editWidth, "10");  // switches to the size mode
                  dlg.m_radiosMode->button(0)->click();
              }),
              IDOK);
    EXPECT_EQ(dlg.m_nMode, 1);
    EXPECT_EQ(dlg.m_nNewWidth, 10u);
    EXPECT_EQ(dlg.ResultWidth(), 900u);
    EXPECT_EQ(dlg.ResultHeight(), 600u);
}

// Opacity 0.257 puts the slider at 25, yet the label reads 26%. The keys move the value to 55
// without touching the label. Only a press, move and release of the thumb updates the label and,
// after OK, the members: 40 becomes 0.4, and 45 becomes the radius.
TEST(TextDlg, OnlyDraggingTheThumbChangesOpacityAndRadius)
{
    CTextDlg dlg;
    dlg.m_textInfo.opacity = 0.257f;
    dlg.m_textInfo.roundRadius = 10;
    ASSERT_EQ(RunWithOk(dlg, [&] {
                  EXPECT_EQ(dlg.m_sliderOpacity->value(), 25);
                  EXPECT_EQ(dlg.m_labelOpacity->text(), "26%");
                  // Keys and clicks beside the thumb move the slider only.
                  dlg.m_sliderOpacity->setFocus();
                  QTest::keyClick(dlg.m_sliderOpacity, Qt::Key_Right);
                  QTest::keyClick(dlg.m_sliderOpacity, Qt::Key_PageUp);
                  EXPECT_EQ(dlg.m_sliderOpacity->value(), 55);
                  EXPECT_EQ(dlg.m_labelOpacity->text(), "26%");
                  // A drag to 40.
                  dlg.m_sliderOpacity->setSliderDown(true);
                  dlg.m_sliderOpacity->setSliderPosition(40);
                  dlg.m_sliderOpacity->setSliderDown(false);
                  EXPECT_EQ(dlg.m_labelOpacity->text(), "40%");
                  dlg.m_sliderRadius->setSliderDown(true);
                  dlg.m_sliderRadius->setSliderPosition(45);
                  dlg.m_sliderRadius->setSliderDown(false);
                  EXPECT_EQ(dlg.m_labelRadius->text(), "45%");
              }),
              IDOK);
    EXPECT_FLOAT_EQ(dlg.m_textInfo.opacity, 0.4f);
    EXPECT_EQ(dlg.m_textInfo.roundRadius, 45);
}

// The hooks answer the font and colour choosers. The font hook sees the preset height -20 as pixel
// size 20 and answers 18 point bold italic, which comes back as height -24, weight 700 and italic
// 1. The colour hook answers RGB(1, 2, 3) on its first call and RGB(200, 100, 50) afterwards, so
// the order of the two colour buttons decides which colour each one gets.
TEST(TextDlg, BackgroundCheckEnablesItsControlsAndFontAndColoursComeFromTheChoosers)
{
    CTextDlg dlg;
    dlg.m_textInfo.opaque = 0;
    dlg.m_textInfo.faceName = "Noto Sans CJK SC";
    dlg.m_textInfo.height = -20;
    auto prevFont = CFontDialog::SetModalHook([](CFontDialog& f) {
        EXPECT_EQ(f.GetFont().pixelSize(), 20);
        QFont chosen("DejaVu Serif");
        chosen.setPointSize(18);  // 24 pixels at 96 dpi
        chosen.setBold(true);
        chosen.setItalic(true);
        f.SetFont(chosen);
        return IDOK;
    });
    int colourRuns = 0;
    auto prevColour = CColorDialog::SetModalHook([&](CColorDialog& c) {
        ++colourRuns;
        c.SetColor(colourRuns == 1 ? RGB(1, 2, 3) : RGB(200, 100, 50));
        return IDOK;
    });
    ASSERT_EQ(RunWithOk(dlg, [&] {
                  // Open, the background's controls are usable though the
                  // flag is off; clicks on the check then decide.
                  const std::vector<QWidget*> background{dlg.m_btnBackColor, dlg.m_sliderOpacity, dlg.m_labelOpacity,
                                                         dlg.m_sliderRadius, dlg.m_labelRadius};
                  EXPECT_FALSE(dlg.m_checkBackground->isChecked());
                  auto expectEnabled = [&](bool on) {
                      for (QWidget* w : background) EXPECT_EQ(w->isEnabled(), on) << w->metaObject()->className();
                  };
                  expectEnabled(true);
                  dlg.m_checkBackground->click();
                  expectEnabled(true);
                  dlg.m_checkBackground->click();
                  expectEnabled(false);
                  dlg.m_checkBackground->click();
                  expectEnabled(true);
                  dlg.m_btnFont->click();
                  EXPECT_EQ(dlg.m_editText->font().family(), "DejaVu Serif");
                  dlg.m_btnTextColor->click();
                  dlg.m_btnBackColor->click();
                  // The text colour button ran first and took the first colour, which the edit now
                  // shows.
                  EXPECT_EQ(dlg.m_editText->palette().color(QPalette::Text), QColor(1, 2, 3));
              }),
              IDOK);
    // Put the previous hooks back, so the choosers answer later tests as before.
    CFontDialog::SetModalHook(prevFont);
    CColorDialog::SetModalHook(prevColour);
    // Opaque comes back 1 because the three clicks left the check set.
    EXPECT_EQ(dlg.m_textInfo.opaque, 1);
    EXPECT_EQ(dlg.m_textInfo.faceName, "DejaVu Serif");
    EXPECT_EQ(dlg.m_textInfo.height, -24);
    EXPECT_EQ(dlg.m_textInfo.weight, 700);
    EXPECT_EQ(dlg.m_textInfo.italic, 1);
    EXPECT_EQ(dlg.m_textInfo.textColor, RGB(1, 2, 3));
    EXPECT_EQ(dlg.m_textInfo.backColor, RGB(200, 100, 50));
}

// The cases put the limit at 4095 UTF-8 bytes. 1365 three-byte characters fill it exactly. 4093
// letters leave no room for a 4-byte emoji, which is dropped along with everything after it. 4091
// letters take the emoji and refuse the "b". A full text refuses "xy", and a 4091-byte text takes
// only "1234" of a paste at cursor 10.
TEST(TextDlg, TheEditHoldsAtMostTheStampsBytesAndRefusesWhatAnInsertionBringsBeyond)
{
    const QString smile = QString::fromUcs4(U"\U0001F600");  // 4 bytes, two UTF-16 units
    const QString ren(2000, QChar(0x4EBA));                     // 人: 3 bytes each
    struct Case {
        const char* name;
        QString preset, pasted;
        int cursor;  // where the paste goes
        QString kept;
    };
    const Case cases[] = {
        {"2,000 CJK characters", "", ren, 0, QString(1365, QChar(0x4EBA))},
        {"a character that would straddle the limit", "", QString(4093, 'a') + smile + "b", 0, QString(4093, 'a')},
        {"a character that just fits", "", QString(4091, 'a') + smile + "b", 0, QString(4091, 'a') + smile},
        {"typing into a full text keeps its end", QString(4094, 'a') + "z", "xy", 0, QString(4094, 'a') + "z"},
        {"a paste in the middle takes what fits", QString(4090, 'a') + "z", "12345678", 10,
         QString(10, 'a') + "1234" + QString(4080, 'a') + "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextDlg dlg;
        dlg.m_textInfo.text = CString(c.preset.toStdString());
        ASSERT_EQ(RunWithOk(dlg, [&] {
                      QTextCursor cursor = dlg.m_editText->textCursor();
                      cursor.setPosition(c.cursor);
                      dlg.m_editText->setTextCursor(cursor);
                      dlg.m_editText->insertPlainText(c.pasted);
                      // The length is counted in UTF-16 units, so a kept emoji counts as two.
                      EXPECT_EQ(dlg.m_editText->toPlainText().size(), c.kept.size());
                  }),
                  IDOK);
        EXPECT_EQ(QString::fromUtf8(dlg.m_textInfo.text.GetString()), c.kept);
        // What the dialog keeps is what the stamp draws.
        CFaceImage::tagTextInfo stamp;
        // The converted stamp text must equal the dialog's member byte for byte.
        ToKitTextInfo(dlg.m_textInfo, stamp);
        EXPECT_STREQ(stamp.text, dlg.m_textInfo.text.GetString());
    }
    // Each of these characters is 3 bytes, so 10 bytes hold three of them and the fourth is cut
    // whole.
    EXPECT_EQ(CTextDlg::FirstBytes("漢字かな", 10), "漢字か");
}

// Code 3 opens on the same radio as 4 and comes back as 4. Code 6 and the unknown 99 open on the
// default radio and come back as 0. Every other listed code round-trips.
TEST(OptionsDlg, CodecOptionsOpenOnTheirRadiosAndComeBackAsCodes)
{
    struct Tiff {
        std::uint32_t code;
        const char* radio;
        std::uint32_t returned;
    };
    const Tiff tiff[] = {{0, "Default : auto", 0}, {1, "none", 1},   {2, "RLE", 2},     {3, "Fax", 4},
                         {4, "Fax", 4},            {5, "LZW", 5},    {7, "Jpeg", 7},    {32773, "Packbits", 32773},
                         {6, "Default : auto", 0}, {99, "Default : auto", 0}};
    for (const Tiff& t : tiff) {
        SCOPED_TRACE(t.code);
        COptionsDlg dlg;
        dlg.m_nTiffCompression = t.code;
        std::string shown;
        ASSERT_EQ(RunWithOk(dlg, [&] { shown = dlg.m_radiosTiff->checkedButton()->text().toStdString(); }), IDOK);
        EXPECT_EQ(shown, t.radio);
        EXPECT_EQ(dlg.m_nTiffCompression, t.returned);
    }
    struct Flags {
        std::uint32_t gif, png, jpeg;
        const char* shown;
        std::uint32_t gifBack, pngBack, jpegBack;
    };
    // Options without a radio of their own open on the default radio and come back as 0 (GIF 9,
    // PNG 7). JPEG 17 shows progressive with Optimize clear and comes back as 16, while 24 and 8
    // set Optimize and round-trip.
    const Flags flags[] = {
        {0, 0, 0, "Default : LZW|Default : not interlaced|Default : baseline|0", 0, 0, 0},
        {1, 1, 24, "None|interlaced|progressive|1", 1, 1, 24},
        {2, 7, 8, "RLE|Default : not interlaced|Default : baseline|1", 2, 0, 8},
        {9, 1, 17, "Default : LZW|interlaced|progressive|0", 0, 1, 16},
    };
    for (const Flags& f : flags) {
        SCOPED_TRACE(f.shown);
        COptionsDlg dlg;
        dlg.m_nGifOption = f.gif;
        dlg.m_nPngOption = f.png;
        dlg.m_nJpegOption = f.jpeg;
        std::string shown;
        ASSERT_EQ(RunWithOk(dlg, [&] {
                      shown = dlg.m_radiosGif->checkedButton()->text().toStdString() + "|" +
                              dlg.m_radiosPng->checkedButton()->text().toStdString() + "|" +
                              dlg.m_radiosJpeg->checkedButton()->text().toStdString() + "|" +
                              (dlg.m_checkOptimize->isChecked() ? "1" : "0");
                  }),
                  IDOK);
        EXPECT_EQ(shown, f.shown);
        EXPECT_EQ(dlg.m_nGifOption, f.gifBack);
        EXPECT_EQ(dlg.m_nPngOption, f.pngBack);
        EXPECT_EQ(dlg.m_nJpegOption, f.jpegBack);
    }
}
