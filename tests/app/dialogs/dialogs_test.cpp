// Every parameter dialog opened with its command's presets: what it shows,
// what OK hands back after the user's changes, and that Cancel keeps the
// presets.
#include "dialogtestsupport.h"

#include "app/dialogs/colorizedlg.h"
#include "app/dialogs/combinedlg.h"
#include "app/dialogs/decreasebppdlg.h"
#include "app/dialogs/dialognumbers.h"
#include "app/dialogs/ditherdlg.h"
#include "app/dialogs/fftdlg.h"
#include "app/dialogs/gammadlg.h"
#include "app/dialogs/increasebppdlg.h"
#include "app/dialogs/jpegqualitydlg.h"
#include "app/dialogs/mixdlg.h"
#include "app/dialogs/opacitydlg.h"
#include "app/dialogs/optionsdlg.h"
#include "app/dialogs/palettedlg.h"
#include "app/dialogs/repairdlg.h"
#include "app/dialogs/resampledlg.h"
#include "app/dialogs/rotatedlg.h"
#include "app/dialogs/skewdlg.h"
#include "app/dialogs/textdlg.h"
#include "app/dialogs/thresholddlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

namespace {

// Two documents to list, in creation order.
struct Documents {
    // Name maps a pointer back to "first" or "second" and any other pointer, null included, to
    // "none", which the member lines use for an unset document.
    CDocument first, second;
    Documents()
    {
        first.SetTitle("face.jpg");
        second.SetTitle("Copy 1 of face.jpg");
    }
    // Each entry pairs a document with its title, first before second, as the list controls show
    // them.
    ImageDocList List() { return {{&first, first.GetTitle()}, {&second, second.GetTitle()}}; }
    std::string Name(const CDocument* doc) const
    {
        return doc == &first ? "first" : doc == &second ? "second" : "none";
    }
};

// Reports the text of the checked button, or "-" when no button in the group is checked.
std::string Checked(const QButtonGroup* group)
{
    const QAbstractButton* b = group->checkedButton();
    return b ? b->text().toStdString() : "-";
}

std::string Selected(const QComboBox* list)
{
    return list->currentText().toStdString();
}

void Click(QButtonGroup* group, int id)
{
    // A real click, so the group's signals and the dialog's handlers run as they do for the user.
    group->button(id)->click();
}

void Choose(QComboBox* list, int index)
{
    // Changing the index emits currentIndexChanged, so the dialog reacts as to a user choice;
    // setting the index it already has emits nothing.
    list->setCurrentIndex(index);
}

// One dialog of the table: how the command makes and presets it, what it
// shows then, what the user does, and its members as one line.
struct Row {
    const char* name;
    // Builds the dialog for one run with the command's presets; Documents is passed for the
    // dialogs that list documents.
    std::function<std::unique_ptr<CImageDlg>(Documents&)> make;
    // Read inside the modal loop before the edit, so it sees the presets as displayed.
    std::function<std::string(CImageDlg&)> shown;
    std::function<void(CImageDlg&)> edit;
    // Formats the members after DoModal returns; Documents turns document pointers into names.
    std::function<std::string(CImageDlg&, Documents&)> members;
    const char* expectShown;
    const char* expectPreset;  // members after Cancel
    const char* expectEdited;  // members after the edit and OK
};

template <typename T>
T& As(CImageDlg& d)
{
    // Unchecked cast: each row's lambdas must cast to the type that its make created.
    return static_cast<T&>(d);
}

std::string Join(std::initializer_list<std::string> parts)
{
    // Single spaces go between the parts, with none at either end.
    std::ostringstream out;
    bool first = true;
    for (const std::string& p : parts) {
        out << (first ? "" : " ") << p;
        first = false;
    }
    return out.str();
}

std::string N(long long v)
{
    // Widening to long long lets bool, int32 and uint32 members all print as plain numbers.
    return std::to_string(v);
}

std::string F(float v)
{
    return FormatFloat(v).str();
}

std::string B(const QAbstractButton* b)
{
    return b->isChecked() ? "[x]" : "[ ]";
}

// In each row, expectShown is what the widgets read at open, expectPreset is the members after
// Cancel, and expectEdited is the members after the edit and OK.
const Row kRows[] = {
    {"gamma",
     [](Documents&) {
         auto d = std::make_unique<CGammaDlg>();
         // 1.23f lies just above 1.23, so Milli reads 1230; the typed 2.5 gives 2500.
         d->m_fGamma = 1.23f;
         return d;
     },
     [](CImageDlg& d) { return Text(As<CGammaDlg>(d).m_editGamma); },
     [](CImageDlg& d) { Type(As<CGammaDlg>(d).m_editGamma, "2.5"); },
     [](CImageDlg& d, Documents&) { return N(Milli(As<CGammaDlg>(d).m_fGamma)); }, "1.23", "1230", "2500"},
    {"rotate",
     [](Documents&) {
         auto d = std::make_unique<CRotateDlg>();
         d->m_fAngle = 12.345f;
         // Method 1 opens as Bilinear and the overflow opens on its first entry. Keep size opens
         // checked though it is not preset, and the index 6 chosen in either list comes back as
         // member 6.
         d->m_nMethod = 1;
         return d;
     },
     [](CImageDlg& d) {
         auto& r = As<CRotateDlg>(d);
         return Join({Text(r.m_editAngle), Selected(r.m_listMethod), Selected(r.m_listOverflow), B(r.m_checkKeepSize)});
     },
     [](CImageDlg& d) {
         auto& r = As<CRotateDlg>(d);
         Type(r.m_editAngle, "-30.5");
         Choose(r.m_listMethod, 6);
         Choose(r.m_listOverflow, 6);
         r.m_checkKeepSize->click();
     },
     [](CImageDlg& d, Documents&) {
         auto& r = As<CRotateDlg>(d);
         return Join({N(Milli(r.m_fAngle)), N(r.m_nMethod), N(r.m_nOverflow), N(r.m_bKeepSize)});
     },
     "12.345 Bilinear Background (or [0,0] color) [x]", "12345 1 0 1", "-30500 6 6 0"},
    {"skew",
     [](Documents&) {
         auto d = std::make_unique<CSkewDlg>();
         d->m_nWidth = 550;
         d->m_nHeight = 500;
         // The fields open at skew 5.5 and -5, that is, slopes of 0.01 and -0.01 times 550 and
         // 500. Cancel leaves the slope members as constructed, 600 and 699 in thousandths.
         d->m_bInterpolate = 1;
         return d;
     },
     [](CImageDlg& d) {
         auto& s = As<CSkewDlg>(d);
         return Join({Text(s.m_editSkewX), Text(s.m_editSkewY), Text(s.m_editSlopeX), Text(s.m_editSlopeY),
                      Text(s.m_editAngleX), Text(s.m_editAngleY), B(s.m_checkInterpolate)});
     },
     [](CImageDlg& d) {
         auto& s = As<CSkewDlg>(d);
         Type(s.m_editPivotX, "10");
         Type(s.m_editPivotY, "-20");
         // Skew X -11 over width 550 is -0.02, whose float magnitude is just below 0.02, so Milli
         // gives -19. Slope Y keeps -0.01 and reads -9.
         Type(s.m_editSkewX, "-11");
         s.m_checkInterpolate->click();
     },
     [](CImageDlg& d, Documents&) {
         auto& s = As<CSkewDlg>(d);
         return Join({N(Milli(s.m_fSlopeX)), N(Milli(s.m_fSlopeY)), N(s.m_nPivotX), N(s.m_nPivotY),
                      N(s.m_bInterpolate)});
     },
     "5.5 -5 0.01 -0.01 0.572939 -0.572939 [x]", "600 699 0 0 1", "-19 -9 10 -20 0"},
    {"dither", [](Documents&) { return std::make_unique<CDitherDlg>(); },
     [](CImageDlg& d) { return Checked(As<CDitherDlg>(d).m_radiosMethod); },
     [](CImageDlg& d) { Click(As<CDitherDlg>(d).m_radiosMethod, 5); },
     [](CImageDlg& d, Documents&) { return N(As<CDitherDlg>(d).m_nMethod); }, "Floyd-Steinberg", "0", "5"},
    {"threshold",
     [](Documents&) {
         auto d = std::make_unique<CThresholdDlg>();
         d->m_nLevel = 127;
         return d;
     },
     [](CImageDlg& d) { return Text(As<CThresholdDlg>(d).m_editLevel); },
     [](CImageDlg& d) { Type(As<CThresholdDlg>(d).m_editLevel, "200"); },
     [](CImageDlg& d, Documents&) { return N(As<CThresholdDlg>(d).m_nLevel); }, "127", "127", "200"},
    {"colorize",
     [](Documents&) {
         auto d = std::make_unique<CColorizeDlg>();
         // The mode radio opens on HSL, which m_bHSL records as 1, and the blend shows 50 without
         // a preset. Clicking id 1 gives m_bHSL 0, and -255 is accepted for red.
         d->m_nHue = 12;
         d->m_nSaturation = 50;
         d->m_nRed = 50;
         d->m_nGreen = 0;
         d->m_nBlue = -50;
         return d;
     },
     [](CImageDlg& d) {
         auto& c = As<CColorizeDlg>(d);
         return Join({Checked(c.m_radiosMode), Text(c.m_editHue), Text(c.m_editSaturation), Text(c.m_editBlend),
                      Text(c.m_editRed), Text(c.m_editGreen), Text(c.m_editBlue)});
     },
     [](CImageDlg& d) {
         auto& c = As<CColorizeDlg>(d);
         Click(c.m_radiosMode, 1);
         Type(c.m_editRed, "-255");
         Type(c.m_editBlend, "80");
     },
     [](CImageDlg& d, Documents&) {
         auto& c = As<CColorizeDlg>(d);
         return Join({N(c.m_bHSL), N(c.m_nHue), N(c.m_nSaturation), N(c.m_nBlend), N(c.m_nRed), N(c.m_nGreen),
                      N(c.m_nBlue)});
     },
     "HSL 12 50 50 50 0 -50", "1 12 50 50 50 0 -50", "0 12 50 80 -255 0 -50"},
    {"mix", [](Documents& docs) { return std::make_unique<CMixDlg>(docs.List(), PictureOf()); },
     [](CImageDlg& d) {
         auto& m = As<CMixDlg>(d);
         return Join({Selected(m.m_listDst), Selected(m.m_listSrc), Selected(m.m_listOpType),
                      Text(m.m_editXOffset), Text(m.m_editYOffset)});
     },
     [](CImageDlg& d) {
         auto& m = As<CMixDlg>(d);
         Choose(m.m_listDst, 0);
         Choose(m.m_listOpType, 9);
         Type(m.m_editXOffset, "-7");
         m.m_checkMixAlpha->click();
     },
     [](CImageDlg& d, Documents& docs) {
         auto& m = As<CMixDlg>(d);
         return Join({docs.Name(m.m_pDst), docs.Name(m.m_pSrc), N(m.m_nOpType), N(m.m_nXOffset), N(m.m_nYOffset),
                      N(m.m_bMixAlpha)});
     },
     "Copy 1 of face.jpg face.jpg OpAnd 0 0", "none none 1 0 0 0", "first first 8 -7 0 1"},
    {"combine", [](Documents& docs) { return std::make_unique<CCombineDlg>(docs.List()); },
     [](CImageDlg& d) {
         auto& c = As<CCombineDlg>(d);
         return Join({Selected(c.m_listSource[0]), Selected(c.m_listSource[3]), Selected(c.m_listChannel[0]),
                      Selected(c.m_listChannel[1]), Selected(c.m_listChannel[2]), Selected(c.m_listChannel[3]),
                      Selected(c.m_listColorSpace)});
     },
     [](CImageDlg& d) {
         auto& c = As<CCombineDlg>(d);
         // Index 1 in source 1 and index 2 in source 3 both select the second document. Source 2,
         // left untouched, comes back as the first document, and source 3 opens on (None).
         Choose(c.m_listSource[1], 1);
         Choose(c.m_listSource[3], 2);
         Choose(c.m_listChannel[3], 3);
         Choose(c.m_listColorSpace, 4);
     },
     [](CImageDlg& d, Documents& docs) {
         auto& c = As<CCombineDlg>(d);
         return Join({docs.Name(c.m_pSource[0]), docs.Name(c.m_pSource[1]), docs.Name(c.m_pSource[2]),
                      docs.Name(c.m_pSource[3]), N(c.m_nChannel[0]), N(c.m_nChannel[1]), N(c.m_nChannel[2]),
                      N(c.m_nChannel[3]), N(c.m_nColorSpace)});
     },
     "face.jpg (None) red green blue gray RGB", "none none none none 1 2 3 0 0",
     "first second first second 1 2 3 3 4"},
    {"decrease bpp",
     [](Documents&) {
         auto d = std::make_unique<CDecreaseBppDlg>();
         d->m_nBpp = 4;
         d->m_nMaxColors = 256;
         return d;
     },
     [](CImageDlg& d) {
         auto& b = As<CDecreaseBppDlg>(d);
         return Join({Checked(b.m_radiosBpp), Checked(b.m_radiosPalette), B(b.m_checkErrorDiffusion),
                      B(b.m_checkLimitColors), Text(b.m_editMaxColors)});
     },
     [](CImageDlg& d) {
         auto& b = As<CDecreaseBppDlg>(d);
         // Radio id 2 is 8 bits. The two checks turn on error diffusion and the limit, so the
         // typed 100 is kept at 8 bits.
         Click(b.m_radiosBpp, 2);
         b.m_checkErrorDiffusion->click();
         b.m_checkLimitColors->click();
         Type(b.m_editMaxColors, "100");
     },
     [](CImageDlg& d, Documents&) {
         auto& b = As<CDecreaseBppDlg>(d);
         return Join({N(b.m_nBpp), N(b.m_bOptimized), N(b.m_bErrorDiffusion), N(b.m_nMaxColors)});
     },
     "4 Optimized [ ] [ ] 256", "4 0 0 256", "8 1 1 100"},
    {"fft", [](Documents& docs) { return std::make_unique<CFftDlg>(docs.List()); },
     [](CImageDlg& d) {
         auto& f = As<CFftDlg>(d);
         return Join({Selected(f.m_listReal), Selected(f.m_listImag), B(f.m_checkInverse), B(f.m_checkMagnitude),
                      B(f.m_checkForceFFT)});
     },
     [](CImageDlg& d) {
         auto& f = As<CFftDlg>(d);
         // Index 2 of the imaginary list is the second document. After Cancel the direction is 1,
         // and ticking Inverse makes it -1.
         Choose(f.m_listImag, 2);
         f.m_checkInverse->click();
         f.m_checkMagnitude->click();
     },
     [](CImageDlg& d, Documents& docs) {
         auto& f = As<CFftDlg>(d);
         return Join({docs.Name(f.m_pReal), docs.Name(f.m_pImag), N(f.m_nDirection), N(f.m_bForceFFT),
                      N(f.m_bMagnitude)});
     },
     "(None) (None) [ ] [ ] [x]", "none none 1 1 0", "none second -1 1 1"},
    {"increase bpp",
     [](Documents&) {
         auto d = std::make_unique<CIncreaseBppDlg>();
         d->m_nBpp = 24;
         return d;
     },
     [](CImageDlg& d) { return Checked(As<CIncreaseBppDlg>(d).m_radiosBpp); },
     [](CImageDlg& d) { Click(As<CIncreaseBppDlg>(d).m_radiosBpp, 1); },
     [](CImageDlg& d, Documents&) { return N(As<CIncreaseBppDlg>(d).m_nBpp); }, "24", "24", "8"},
    {"jpeg quality",
     [](Documents&) {
         auto d = std::make_unique<CJpegQualityDlg>();
         d->m_nQuality = 50;
         return d;
     },
     [](CImageDlg& d) {
         auto& j = As<CJpegQualityDlg>(d);
         return Join({Text(j.m_editQuality), Checked(j.m_radiosFormat)});
     },
     [](CImageDlg& d) {
         auto& j = As<CJpegQualityDlg>(d);
         Type(j.m_editQuality, "80");
         Click(j.m_radiosFormat, 1);
     },
     [](CImageDlg& d, Documents&) {
         auto& j = As<CJpegQualityDlg>(d);
         return Join({N(j.m_nQuality), N(j.m_nFormat)});
     },
     "50 Jpeg standard (JPG)", "50 0", "80 1"},
    {"opacity",
     [](Documents&) {
         auto d = std::make_unique<COpacityDlg>();
         // 255, the top of the byte, is accepted.
         d->m_nLevel = 200;
         return d;
     },
     [](CImageDlg& d) { return Text(As<COpacityDlg>(d).m_editLevel); },
     [](CImageDlg& d) { Type(As<COpacityDlg>(d).m_editLevel, "255"); },
     [](CImageDlg& d, Documents&) { return N(As<COpacityDlg>(d).m_nLevel); }, "200", "200", "255"},
    {"options",
     [](Documents&) {
         auto d = std::make_unique<COptionsDlg>();
         // TIFF code 3 opens on the Fax radio. Radio id 6 comes back as code 5 and GIF id 0 as 0.
         // JPEG option 24 opens with Optimize checked, and clearing it brings back 16. 10000 is
         // accepted for the Y resolution, and the Exif button opens disabled.
         d->m_nJpegQuality = 90;
         d->m_nXResolution = 72;
         d->m_nYResolution = 300;
         d->m_nTiffCompression = 3;
         d->m_nGifOption = 2;
         d->m_nPngOption = 1;
         d->m_nJpegOption = 24;
         return d;
     },
     [](CImageDlg& d) {
         auto& o = As<COptionsDlg>(d);
         return Join({Text(o.m_editJpegQuality), Text(o.m_editXResolution), Text(o.m_editYResolution),
                      Checked(o.m_radiosTiff), Checked(o.m_radiosGif), Checked(o.m_radiosPng),
                      Checked(o.m_radiosJpeg), B(o.m_checkOptimize), o.m_btnExif->isEnabled() ? "exif" : "no-exif"});
     },
     [](CImageDlg& d) {
         auto& o = As<COptionsDlg>(d);
         Type(o.m_editJpegQuality, "75");
         Type(o.m_editYResolution, "10000");
         Click(o.m_radiosTiff, 6);
         Click(o.m_radiosGif, 0);
         o.m_checkOptimize->click();
     },
     [](CImageDlg& d, Documents&) {
         auto& o = As<COptionsDlg>(d);
         return Join({N(o.m_nJpegQuality), N(o.m_nXResolution), N(o.m_nYResolution), N(o.m_nTiffCompression),
                      N(o.m_nGifOption), N(o.m_nPngOption), N(o.m_nJpegOption)});
     },
     "90 72 300 Fax RLE interlaced progressive [x] no-exif", "90 72 300 3 2 1 24", "75 72 10000 5 0 1 16"},
    {"repair",
     [](Documents&) {
         auto d = std::make_unique<CRepairDlg>();
         // 0.25 and 0.125 are exact in a float, so F prints them without rounding.
         d->m_fRadius = 0.25f;
         d->m_nIterations = 2;
         return d;
     },
     [](CImageDlg& d) {
         auto& r = As<CRepairDlg>(d);
         return Join({Text(r.m_editRadius), Text(r.m_editIterations), Selected(r.m_listColorSpace)});
     },
     [](CImageDlg& d) {
         auto& r = As<CRepairDlg>(d);
         Type(r.m_editRadius, "0.125");
         Type(r.m_editIterations, "50");
         Choose(r.m_listColorSpace, 1);
     },
     [](CImageDlg& d, Documents&) {
         auto& r = As<CRepairDlg>(d);
         return Join({F(r.m_fRadius), N(r.m_nIterations), N(r.m_nColorSpace)});
     },
     "0.25 2 RGB", "0.25 2 0", "0.125 50 1"},
    {"resample",
     [](Documents&) {
         auto d = std::make_unique<CResampleDlg>();
         // Cancel keeps factor mode (m_nMode 1) and results of twice 640 x 480. Typing width 320
         // switches to size mode, and keep ratio then gives a height of 239.
         d->Preset(640, 480);
         return d;
     },
     [](CImageDlg& d) {
         auto& r = As<CResampleDlg>(d);
         return Join({Checked(r.m_radiosMode), Text(r.m_editFactor), Text(r.m_editWidth), Text(r.m_editHeight),
                      B(r.m_checkKeepRatio), Selected(r.m_listMethod)});
     },
     [](CImageDlg& d) {
         auto& r = As<CResampleDlg>(d);
         Type(r.m_editWidth, "320");
         Choose(r.m_listMethod, 7);
     },
     [](CImageDlg& d, Documents&) {
         auto& r = As<CResampleDlg>(d);
         return Join({N(r.m_nMode), N(r.m_nMethod), N(r.ResultWidth()), N(r.ResultHeight())});
     },
     "缩放比例 2 100 74 [x] Bilinear 2 (pixel center)", "1 2 1280 960", "0 7 320 239"},
    {"text",
     [](Documents&) {
         auto d = std::make_unique<CTextDlg>();
         // The newline shows as "|" in the shown line. Opacity 0.257 gives slider 25 and label
         // 26%, while radius 30 shows 30%. Align 5 opens on the centered radio and id 2 gives
         // align 2. Clicking the checked background clears opaque, and opacity stays 0.257 because
         // no thumb was dragged.
         d->m_textInfo.text = "你好\nworld";
         d->m_textInfo.opacity = 0.257f;
         d->m_textInfo.roundRadius = 30;
         d->m_textInfo.align = 5;
         d->m_textInfo.opaque = 1;
         return d;
     },
     [](CImageDlg& d) {
         auto& t = As<CTextDlg>(d);
         return Join({t.m_editText->toPlainText().replace('\n', '|').toStdString(),
                      N(t.m_sliderOpacity->value()), t.m_labelOpacity->text().toStdString(),
                      N(t.m_sliderRadius->value()), t.m_labelRadius->text().toStdString(), Checked(t.m_radiosAlign),
                      B(t.m_checkBackground)});
     },
     [](CImageDlg& d) {
         auto& t = As<CTextDlg>(d);
         t.m_editText->setPlainText("新的");
         Click(t.m_radiosAlign, 2);
         t.m_checkBackground->click();
     },
     [](CImageDlg& d, Documents&) {
         auto& t = As<CTextDlg>(d);
         return Join({t.m_textInfo.text.str(), N(t.m_textInfo.align), N(t.m_textInfo.opaque),
                      F(t.m_textInfo.opacity), N(t.m_textInfo.roundRadius)});
     },
     "你好|world 25 26% 30 30% centered [x]", "你好\nworld 5 1 0.257 30", "新的 2 0 0.257 30"},
    {"palette",
     [](Documents&) {
         auto d = std::make_unique<CPaletteDlg>();
         // Nothing is selected (m_nSelected -1), and the info line shows index 0 with zero RGBA.
         // Load radio id 2 comes back as option 3, and m_bChanged stays 0.
         d->m_nNumColors = 16;
         return d;
     },
     [](CImageDlg& d) {
         auto& p = As<CPaletteDlg>(d);
         return Join({Checked(p.m_radiosLoad), B(p.m_checkEditAlpha), p.m_info->text().toStdString()});
     },
     [](CImageDlg& d) { Click(As<CPaletteDlg>(d).m_radiosLoad, 2); },
     [](CImageDlg& d, Documents&) {
         auto& p = As<CPaletteDlg>(d);
         return Join({N(p.m_nLoadOption), N(p.m_bChanged), N(p.m_nSelected)});
     },
     "Maintain indexes [ ]  I = 0, RGBA = (0,0,0,0)", "1 0 -1", "3 0 -1"},
};

} // namespace

TEST(ParameterDialogs, OpenWithThePresetsAndHandBackWhatTheUserChose)
{
    for (const Row& row : kRows) {
        // Each row runs twice, Cancel then OK, each time with fresh documents and a fresh dialog.
        // The shown line is read before the edit and the members after DoModal, and any prompt
        // fails the row with its first text.
        for (bool ok : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (ok ? " OK" : " Cancel"));
            MessageLog log;
            Documents docs;
            std::unique_ptr<CImageDlg> dlg = row.make(docs);
            std::string shown;
            ModalAnswer answer([&](CImageDlg& d) {
                // The answer must receive the very dialog that row.make built.
                EXPECT_EQ(&d, dlg.get());
                shown = row.shown(d);
                row.edit(d);
                (ok ? d.m_btnOK : d.m_btnCancel)->click();
            });
            EXPECT_EQ(dlg->DoModal(), ok ? IDOK : IDCANCEL);
            EXPECT_EQ(shown, row.expectShown);
            EXPECT_EQ(row.members(*dlg, docs), ok ? row.expectEdited : row.expectPreset);
            EXPECT_TRUE(log.texts.empty()) << (log.texts.empty() ? "" : log.texts[0]);
        }
    }
}
