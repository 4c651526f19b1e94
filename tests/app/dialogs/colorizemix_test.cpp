// The two dialogs that use the imaging kit: colorize's colour chooser round
// trip and the mix dialog's lists and preview.
#include "dialogtestsupport.h"

#include "app/dialogs/colordialog.h"
#include "app/dialogs/colorizedlg.h"
#include "app/dialogs/mixdlg.h"

#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <map>

namespace {

// Documents with pictures for the mix dialog; a null picture is a document
// without one (or one whose worker runs).
struct Pictures {
    // Owns each picture; a document absent from the map reads as having none, which is how the
    // tests model a document without a picture.
    std::map<CDocument*, std::unique_ptr<CFaceImage>> of;
    // The returned callable looks the map up on every call, so Give or clear after the dialog is
    // built changes what its next refresh sees; the Pictures object must outlive the dialog.
    PictureOf Accessor()
    {
        return [this](CDocument* doc) {
            auto it = of.find(doc);
            return it == of.end() ? nullptr : it->second.get();
        };
    }
    // Replaces any earlier picture of the same document, destroying it, and fills every pixel of a
    // 24-bit picture with one colour.
    void Give(CDocument* doc, int width, int height, COLORREF colour)
    {
        auto p = std::make_unique<CFaceImage>();
        p->Create(width, height, 24);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) p->SetPixelColor(x, y, colour);
        of[doc] = std::move(p);
    }
};

// Joins three fields with single spaces, e.g. "10 200 30" for the red, green and blue fields.
std::string Shown(const QLineEdit* a, const QLineEdit* b, const QLineEdit* c)
{
    return Text(a) + " " + Text(b) + " " + Text(c);
}

} // namespace

TEST(ColorizeDlg, TheChooserOpensAtTheFieldsColourAndFillsTheFieldsOfTheMode)
{
    std::vector<COLORREF> offered;
    // The hook records the colour each chooser opens with and answers OK with one fixed colour;
    // the previous hook is restored after the dialog so later tests run without this one.
    auto prev = CColorDialog::SetModalHook([&](CColorDialog& c) {
        offered.push_back(c.GetColor());
        c.SetColor(RGB(10, 200, 30));
        return IDOK;
    });
    CColorizeDlg dlg;
    dlg.m_nHue = 12;
    dlg.m_nSaturation = 50;
    dlg.m_nRed = 50;
    dlg.m_nGreen = 0;
    dlg.m_nBlue = -50;
    // RGBQUAD lists blue, green, red, so this is the chooser's answer RGB(10, 200, 30); the checks
    // below read hue from rgbRed and saturation from rgbGreen.
    const RGBQUAD hsl = CFaceImage::RGBtoHSL(RGBQUAD{30, 200, 10, 0});
    ModalAnswer answer([&](CImageDlg& d) {
        dlg.m_btnColor->click();  // HSL mode
        EXPECT_EQ(Text(dlg.m_editHue), std::to_string(hsl.rgbRed));
        EXPECT_EQ(Text(dlg.m_editSaturation), std::to_string(hsl.rgbGreen));
        // Switches to the second mode so the next chooser run fills the red, green and blue fields
        // instead.
        dlg.m_radiosMode->button(1)->click();
        dlg.m_btnColor->click();  // RGB mode
        EXPECT_EQ(Shown(dlg.m_editRed, dlg.m_editGreen, dlg.m_editBlue), "10 200 30");
        EXPECT_EQ(dlg.m_radiosMode->checkedId(), 1);  // the chooser leaves the mode alone
        EXPECT_EQ(dlg.m_nBlue, -50);                  // members wait for OK
        d.m_btnOK->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    CColorDialog::SetModalHook(prev);
    // Hue 12 in rgbRed and saturation 50 in rgbGreen, as set on the members above: the first
    // chooser must open at the colour those HSL fields give.
    const RGBQUAD start = CFaceImage::HSLtoRGB(RGBQUAD{128, 50, 12, 0});
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0], RGB(start.rgbRed, start.rgbGreen, start.rgbBlue));
    // Blue -50 keeps only its low byte: 256 - 50 = 206.
    EXPECT_EQ(offered[1], RGB(50, 0, 206));  // the low bytes of 50, 0, -50
    // The last chooser ran in RGB mode, so OK stores that mode; blue 30 comes from the chooser and
    // the blend keeps its default of 50.
    EXPECT_EQ(dlg.m_bHSL, 0);
    EXPECT_EQ(dlg.m_nBlue, 30);
    EXPECT_EQ(dlg.m_nHue, hsl.rgbRed);
    EXPECT_EQ(dlg.m_nBlend, 50);
}

TEST(ColorizeDlg, ACancelledChooserChangesNoField)
{
    // Sets a colour before cancelling, so a dialog that read the colour regardless of the result
    // would show it in the fields.
    auto prev = CColorDialog::SetModalHook([](CColorDialog& c) {
        c.SetColor(RGB(1, 1, 1));
        return IDCANCEL;
    });
    CColorizeDlg dlg;
    dlg.m_nHue = 12;
    ModalAnswer answer([&](CImageDlg& d) {
        dlg.m_btnColor->click();
        EXPECT_EQ(Text(dlg.m_editHue), "12");
        d.m_btnCancel->click();
    });
    // Only the fields matter here; the result is a cancel either way.
    dlg.DoModal();
    CColorDialog::SetModalHook(prev);
}

TEST(ColorizeDlg, TheChooserReadsTheBlendFieldWithTheOthers)
{
    struct Case {
        const char* blend;
        bool chooserRuns;
        const char* shownAfter;
    };
    const Case cases[] = {
        {"300", false, "300"},  // beyond 8 bits: refused like any field
        {"200", false, "200"},  // beyond 100 %
        {"half", false, "half"},
        {" 07", true, "7"},  // read, and shown again as a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        int runs = 0;
        // Counts chooser runs per case: a refused blend must stop the chooser from opening at all.
        auto prev = CColorDialog::SetModalHook([&](CColorDialog&) {
            ++runs;
            return IDOK;
        });
        // Captures message boxes; each refused case shows exactly one.
        MessageLog log;
        CColorizeDlg dlg;
        ModalAnswer answer([&](CImageDlg& d) {
            Paste(dlg.m_editBlend, c.blend);
            // Moves focus away first, so finding focus back on the blend field proves the refusal
            // put it there.
            dlg.m_editHue->setFocus();
            dlg.m_btnColor->click();
            EXPECT_EQ(Text(dlg.m_editBlend), c.shownAfter);
            if (!c.chooserRuns) {
                EXPECT_EQ(dlg.focusWidget(), dlg.m_editBlend);
            }
            d.m_btnCancel->click();
        });
        dlg.DoModal();
        CColorDialog::SetModalHook(prev);
        EXPECT_EQ(runs, c.chooserRuns ? 1 : 0);
        EXPECT_EQ(log.texts.size(), c.chooserRuns ? 0u : 1u);
        EXPECT_EQ(dlg.m_nBlend, 50);  // members wait for OK
    }
}

TEST(ColorizeDlg, OkRefusesABlendAbove100PercentWithTheRange)
{
    struct Case {
        const char* blend;
        const char* prompt;  // null: accepted
    };
    const Case cases[] = {
        {"100", nullptr},
        {"0", nullptr},
        {"101", "Please enter an integer between 0 and 100."},
        {"200", "Please enter an integer between 0 and 100."},
        {"255", "Please enter an integer between 0 and 100."},
        // Past the byte, below it, or no number: the same range.
        {"256", "Please enter an integer between 0 and 100."},
        {"1000", "Please enter an integer between 0 and 100."},
        {"-1", "Please enter an integer between 0 and 100."},
        {"abc", "Please enter an integer between 0 and 100."},
        {"", "Please enter an integer between 0 and 100."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        MessageLog log;
        CColorizeDlg dlg;
        bool stillOpen = false;
        ModalAnswer answer([&](CImageDlg& d) {
            Type(dlg.m_editBlend, c.blend);
            d.m_btnOK->click();
            // Read right after OK: a refused value leaves the dialog visible and not accepted, and
            // Cancel then closes it so DoModal returns IDCANCEL.
            stillOpen = d.isVisible() && d.result() != QDialog::Accepted;
            if (stillOpen) {
                EXPECT_EQ(d.focusWidget(), dlg.m_editBlend);
                d.m_btnCancel->click();
            }
        });
        const int result = dlg.DoModal();
        if (c.prompt) {
            ASSERT_EQ(log.texts.size(), 1u);
            EXPECT_EQ(log.texts[0], c.prompt);
            EXPECT_TRUE(stillOpen);
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(dlg.m_nBlend, 50);
        } else {
            EXPECT_TRUE(log.texts.empty());
            EXPECT_EQ(result, IDOK);
            // Reached only for accepted cases, whose texts are plain numbers.
            EXPECT_EQ(dlg.m_nBlend, std::stoi(c.blend));
        }
    }
}

TEST(MixDlg, PreviewScaleKeepsTheLongerSideAt200)
{
    // The scale is 200 over the longer side, 200 / 800 = 0.25 here, and never above 1, so small
    // pictures are not enlarged and a zero size does not divide.
    EXPECT_FLOAT_EQ(CMixDlg::PreviewScale(800, 400), 0.25f);
    EXPECT_FLOAT_EQ(CMixDlg::PreviewScale(400, 800), 0.25f);
    EXPECT_FLOAT_EQ(CMixDlg::PreviewScale(150, 100), 1.0f);
    EXPECT_FLOAT_EQ(CMixDlg::PreviewScale(200, 200), 1.0f);
    EXPECT_FLOAT_EQ(CMixDlg::PreviewScale(0, 0), 1.0f);
}

TEST(MixDlg, ListsTheDocumentsAndPreviewsTheMixScaledDown)
{
    CDocument a, b;
    a.SetTitle("a.png");
    b.SetTitle("b.png");
    Pictures pictures;
    pictures.Give(&a, 80, 40, RGB(0, 255, 0));
    pictures.Give(&b, 800, 400, RGB(255, 0, 0));
    CMixDlg dlg({{&a, a.GetTitle()}, {&b, b.GetTitle()}}, pictures.Accessor());
    ModalAnswer answer([&](CImageDlg& d) {
        EXPECT_EQ(dlg.m_listSrc->currentText(), "a.png");
        EXPECT_EQ(dlg.m_listDst->currentText(), "b.png");
        EXPECT_EQ(dlg.m_listOpType->currentText(), "OpAnd");
        // The larger picture, 800 x 400, sets the scale to 0.25, giving a 200 x 100 preview; the
        // 80-wide source shrinks to 20.
        EXPECT_FLOAT_EQ(dlg.m_fScale, 0.25f);
        EXPECT_EQ(dlg.m_preview.size(), QSize(200, 100));
        EXPECT_EQ(dlg.m_imgSrcScaled.GetWidth(), 20);
        // The label holds the preview plus its frame on each side.
        EXPECT_EQ(dlg.m_labelPreview->size(), QSize(200, 100) + QSize(2, 2) * dlg.m_labelPreview->frameWidth());
        // Add at an offset of (40, 0) full-size pixels: 10 preview pixels.
        dlg.m_listOpType->setCurrentIndex(0);
        Type(dlg.m_editXOffset, "40");
        dlg.m_btnRefresh->click();
        // An offset of 40 becomes 40 x 0.25 = 10 preview columns: column 5 shows only the red
        // destination, column 15 red plus green from the source, checked on the bottom row.
        EXPECT_EQ(dlg.m_preview.pixelColor(5, 99), QColor(255, 0, 0));
        EXPECT_EQ(dlg.m_preview.pixelColor(15, 99), QColor(255, 255, 0));
        // Index 4 is chosen before OK, and the result must read as OpScreen; the offset is stored
        // at full size, 40, not 10.
        dlg.m_listOpType->setCurrentIndex(4);
        d.m_btnOK->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_pSrc, &a);
    EXPECT_EQ(dlg.m_pDst, &b);
    EXPECT_EQ(dlg.m_nOpType, CFaceImage::OpScreen);
    EXPECT_EQ(dlg.m_nXOffset, 40);
}

TEST(MixDlg, MissingPicturesGiveNoPreviewAndClosedDocumentsReadAsNone)
{
    auto a = std::make_unique<CDocument>();
    a->SetTitle("only.png");
    Pictures pictures;  // the document has no picture
    CMixDlg dlg({{a.get(), a->GetTitle()}}, pictures.Accessor());
    ModalAnswer answer([&](CImageDlg& d) {
        EXPECT_EQ(dlg.m_listSrc->currentText(), "only.png");
        EXPECT_EQ(dlg.m_listDst->currentText(), "only.png");  // one document: both lists on it
        EXPECT_TRUE(dlg.m_preview.isNull());
        // At scale 200 / 1000 = 0.2 a height of 3 gives less than one row, so no preview is made.
        pictures.Give(a.get(), 1000, 3, RGB(1, 2, 3));  // a preview of no height: none
        dlg.m_btnRefresh->click();
        EXPECT_TRUE(dlg.m_preview.isNull());
        pictures.Give(a.get(), 30, 20, RGB(1, 2, 3));
        dlg.m_btnRefresh->click();
        // Both sides are within 200, so the scale stays 1 and the preview keeps the picture's
        // size.
        EXPECT_EQ(dlg.m_preview.size(), QSize(30, 20));
        // The picture goes first so the accessor no longer answers for the document about to be
        // freed; the refresh and OK must then treat it as closed and report no source or
        // destination.
        pictures.of.clear();
        a.reset();  // the document closes while the dialog is open
        dlg.m_btnRefresh->click();
        EXPECT_TRUE(dlg.m_preview.isNull());
        d.m_btnOK->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_pSrc, nullptr);
    EXPECT_EQ(dlg.m_pDst, nullptr);
}
