// Transparency and alpha-channel commands, on the UI thread after an undo
// step (the split makes a new window instead).
#include "app/imageops/imageoperation.h"

#include "app/commandids.h"
#include "app/demodoc.h"
#include "app/dialogs/opacitydlg.h"
#include "platform/image/faceimage.h"

namespace {

// Builds a row that calls call on the picture itself on the UI thread, untimed, with the default
// undo step and changed picture; the parameters in run are ignored.
ImageOperation InPlace(unsigned id, void (*call)(CFaceImage&), bool (*enable)(const CFaceImage&))
{
    return {.id = id,
            .run = [call](CFaceImage& p, OpRun&) { call(p); },
            .thread = OpThread::Ui,
            .timed = false,
            .enable = enable};
}

bool HasAlpha(const CFaceImage& p)
{
    return p.AlphaIsValid();
}

// The dialog starts from the picture's current alpha maximum. On OK the level goes into run.extra,
// and the opacity row reads it back with an any_cast to std::uint8_t, which matches only when
// m_nLevel has exactly that type.
bool AskOpacity(CDemoDoc& doc, OpRun& run)
{
    COpacityDlg dlg;
    dlg.m_nLevel = doc.GetPicture()->AlphaGetMax();
    if (dlg.DoModal() != IDOK) return false;
    run.extra = dlg.m_nLevel;
    return true;
}

} // namespace

void AddAlphaOperations(std::vector<ImageOperation>& rows)
{
    // A transparency index below 0 means none; the same test enables the command only while an
    // index is set.
    rows.push_back(InPlace(
        ID_REMOVE_TRANSPARENCY, [](CFaceImage& p) { p.SetTransIndex(-1); },
        [](const CFaceImage& p) { return p.GetTransIndex() >= 0; }));
    rows.push_back(InPlace(
        ID_REMOVE_ALPHA,
        [](CFaceImage& p) {
            // Together with dropping the channel, the opacity maximum goes back to 255.
            p.AlphaDelete();
            p.AlphaSetMax(255);
        },
        HasAlpha));
    rows.push_back(InPlace(ID_INVERT_ALPHA, [](CFaceImage& p) { p.AlphaInvert(); }, HasAlpha));
    rows.push_back(InPlace(
        ID_TOGGLE_ALPHA_PALETTE, [](CFaceImage& p) { p.AlphaPaletteEnable(!p.AlphaPaletteIsEnabled()); },
        [](const CFaceImage& p) { return p.AlphaPaletteIsValid(); }));
    rows.push_back(InPlace(
        ID_STRIP_ALPHA,
        [](CFaceImage& p) {
            p.SetTransColor({255, 255, 255, 0});
            p.AlphaStrip();
        },
        [](const CFaceImage& p) { return p.AlphaIsValid() || p.AlphaPaletteIsValid(); }));
    // It replaces the alpha channel, so it takes an undo step as the others do.
    rows.push_back(InPlace(
        ID_ALPHA_FROM_LIGHTNESS,
        [](CFaceImage& p) {
            // The copy's lightness, inverted and turned to grey at 8 bits, becomes the alpha
            // channel, so bright pixels get low alpha and dark pixels high alpha.
            CFaceImage lightness(p, true, false, false);
            lightness.IncreaseBpp(8);
            lightness.Negative();
            lightness.GrayScale();
            // No enable test is given, so the row follows the rule alone: a picture without alpha
            // gains one here.
            p.AlphaSet(lightness);
        },
        nullptr));
    rows.push_back({.id = ID_OPACITY,
                    .run = [](CFaceImage& p, OpRun& run) {
                        // A picture without alpha gets a channel first, so there is one whose
                        // maximum can be set.
                        if (!p.AlphaIsValid()) p.AlphaCreate();
                        p.AlphaSetMax(std::any_cast<std::uint8_t>(run.extra));
                    },
                    .ask = AskOpacity,
                    .thread = OpThread::Ui,
                    .timed = false});
    // The split takes no undo step and leaves the picture as it is. The alpha goes into a new
    // window whose title takes the shared new window number and this document's title.
    rows.push_back({.id = ID_SPLIT_ALPHA,
                    .run = [](CFaceImage& p, OpRun& run) {
                        auto alpha = std::make_unique<CFaceImage>();
                        p.AlphaSplit(alpha.get());
                        run.windows.push_back({std::move(alpha), "Alpha Channel %d from %s"});
                    },
                    .thread = OpThread::Ui,
                    .undoStep = false,
                    .changesPicture = false,
                    .numbering = OpNumbering::SharedNew,
                    .enable = HasAlpha});
}
