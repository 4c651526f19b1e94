// Jobs with a parameter dialog: the dialog, preset from the picture, asks on
// the UI thread; its values travel as p0..p4 (reals x 1000) to the kit call
// on the job's copy.
#include "app/imageops/imageoperation.h"

#include "app/commandids.h"
#include "app/demodoc.h"
#include "app/dialogs/colorizedlg.h"
#include "app/dialogs/decreasebppdlg.h"
#include "app/dialogs/ditherdlg.h"
#include "app/dialogs/gammadlg.h"
#include "app/dialogs/increasebppdlg.h"
#include "app/dialogs/resampledlg.h"
#include "app/dialogs/rotatedlg.h"
#include "app/dialogs/skewdlg.h"
#include "app/dialogs/thresholddlg.h"
#include "app/imageops/octreequantizer.h"
#include "app/imageops/opparams.h"
#include "platform/image/faceimage.h"

#include <climits>

namespace {

// Reals travel as thousandths, so a parameter of 12345 comes back as 12.345. The colorize blend is
// a percentage and is scaled by kPercent.
constexpr float kMilli = 0.001f;
constexpr float kPercent = 0.01f;

// Rotate: list entries of the dialog to the kit's method numbers.
constexpr int kRotateMethod[] = {1, 2, 4, 5, 3, 6, 8};
// Indexed by the dialog's overflow entry p2. Entries 0 and 1 also choose a background colour in
// RunRotate.
constexpr int kRotateOverflow[] = {2, 2, 2, 4, 5, 6, 3};
// Resample: entries 2..7 to Resample2's methods (0 and 1 are Resample's modes).
constexpr int kResampleMethod[] = {1, 0, 2, 4, 5, 3, 6, 8};

// A parameter is written only when the conversion produced a value. A chain of Stored calls joined
// by && therefore stops at the first missing value, and the dialog counts as cancelled.
bool Stored(std::optional<int> value, int& param)
{
    if (!value) return false;
    param = *value;
    return true;
}

bool AskRotate(CDemoDoc&, OpRun& run)
{
    CRotateDlg dlg;
    dlg.m_fAngle = 12.345f;
    dlg.m_nMethod = 1;
    if (dlg.DoModal() != IDOK) return false;
    auto& p = run.params;
    // The method and overflow entries must lie in 0..6, the length of the two tables above.
    return Stored(MilliParam(dlg.m_fAngle), p[0]) && Stored(RangeParam(dlg.m_nMethod, 0, 6), p[1]) &&
           Stored(RangeParam(dlg.m_nOverflow, 0, 6), p[2]) && Stored(RangeParam(dlg.m_bKeepSize, INT_MIN, INT_MAX), p[3]);
}

void RunRotate(CFaceImage& picture, OpRun& run)
{
    const auto& p = run.params;
    // The ranges are checked again before indexing the tables, so parameters outside 0..6 do
    // nothing.
    if (p[1] < 0 || p[1] > 6 || p[2] < 0 || p[2] > 6) return;
    RGBQUAD colour{};
    const RGBQUAD* background = nullptr;
    // Overflow entry 0 fills with the colour of pixel (0, 0) and entry 1 with the zeroed RGBQUAD.
    // Other entries pass no background.
    if (p[2] == 0) {
        colour = picture.GetPixelColor(0, 0, true);
        background = &colour;
    } else if (p[2] == 1) {
        background = &colour;  // black, alpha 0
    }
    // Example: an angle of 12.345 stored as 12345 comes back as about 12.345. Method entry 1 maps
    // to kit method 2, and overflow entry 0 maps to 2.
    picture.Rotate2(p[0] * kMilli, nullptr, kRotateMethod[p[1]], kRotateOverflow[p[2]], background, true, p[3] != 0);
}

bool AskResample(CDemoDoc& doc, OpRun& run)
{
    const CFaceImage& picture = *doc.GetPicture();
    CResampleDlg dlg;
    // The dialog starts from the picture's current size.
    dlg.Preset(picture.GetWidth(), picture.GetHeight());
    if (dlg.DoModal() != IDOK) return false;
    auto& p = run.params;
    // Width and height must be at least 1, and the method entry must be within 0..7, the length of
    // kResampleMethod.
    return Stored(RangeParam(dlg.ResultWidth(), 1, INT_MAX), p[0]) &&
           Stored(RangeParam(dlg.ResultHeight(), 1, INT_MAX), p[1]) && Stored(RangeParam(dlg.m_nMethod, 0, 7), p[2]);
}

void RunResample(CFaceImage& picture, OpRun& run)
{
    const auto& p = run.params;
    if (p[2] < 0 || p[2] > 7) return;
    // Entries 0 and 1 call Resample with modes 1 and 0. Entries 2..7 call Resample2 with kit
    // methods 2, 4, 5, 3, 6 and 8.
    if (p[2] < 2) picture.Resample(p[0], p[1], kResampleMethod[p[2]], nullptr);
    else picture.Resample2(p[0], p[1], kResampleMethod[p[2]], 5, nullptr, false);
}

bool AskSkew(CDemoDoc& doc, OpRun& run)
{
    CSkewDlg dlg;
    dlg.m_nWidth = doc.GetPicture()->GetWidth();
    dlg.m_nHeight = doc.GetPicture()->GetHeight();
    dlg.m_bInterpolate = 1;
    if (dlg.DoModal() != IDOK) return false;
    auto& p = run.params;
    // Only the two slopes go through the milli conversion. The pivot and the interpolate flag are
    // stored as they are.
    if (!Stored(MilliParam(dlg.m_fSlopeX), p[0]) || !Stored(MilliParam(dlg.m_fSlopeY), p[1])) return false;
    p[2] = dlg.m_nPivotX;
    p[3] = dlg.m_nPivotY;
    p[4] = dlg.m_bInterpolate;
    return true;
}

bool AskDither(CDemoDoc&, OpRun& run)
{
    CDitherDlg dlg;
    if (dlg.DoModal() != IDOK) return false;
    run.params[0] = dlg.m_nMethod;
    return true;
}

bool AskThreshold(CDemoDoc& doc, OpRun& run)
{
    CThresholdDlg dlg;
    // The threshold starts at the picture's Mean(), truncated to an integer and cut to its low 8
    // bits. For example, 127.8 gives 127.
    dlg.m_nLevel = static_cast<std::uint8_t>(static_cast<long long>(doc.GetPicture()->Mean()) & 0xFF);
    if (dlg.DoModal() != IDOK) return false;
    run.params[0] = dlg.m_nLevel;
    return true;
}

bool AskColorize(CDemoDoc&, OpRun& run)
{
    CColorizeDlg dlg;
    dlg.m_nHue = 12;
    dlg.m_nSaturation = 50;
    dlg.m_nRed = 50;
    dlg.m_nGreen = 0;
    dlg.m_nBlue = -50;
    if (dlg.DoModal() != IDOK) return false;
    auto& p = run.params;
    // HSL sets p0 = 1 and carries hue, saturation and blend. RGB sets p0 = 0 and carries the three
    // shifts. In both cases p4 keeps its earlier value.
    if (dlg.m_bHSL) p = {1, dlg.m_nHue, dlg.m_nSaturation, dlg.m_nBlend, p[4]};
    else p = {0, dlg.m_nRed, dlg.m_nGreen, dlg.m_nBlue, p[4]};
    return true;
}

void RunColorize(CFaceImage& picture, OpRun& run)
{
    const auto& p = run.params;
    // Only the low 8 bits of p0 choose the path. The blend in p3 is also cut to 0..255 before it
    // is scaled, so 50 becomes 0.5.
    if (p[0] & 0xFF)
        picture.Colorize(static_cast<std::uint8_t>(p[1]), static_cast<std::uint8_t>(p[2]),
                         static_cast<float>(p[3] & 0xFF) * kPercent);
    else
        picture.ShiftRGB(p[1], p[2], p[3]);
}

bool AskGamma(CDemoDoc&, OpRun& run)
{
    CGammaDlg dlg;
    dlg.m_fGamma = 1.23f;
    if (dlg.DoModal() != IDOK) return false;
    return Stored(MilliParam(dlg.m_fGamma), run.params[0]);
}

bool AskDecreaseBpp(CDemoDoc&, OpRun& run)
{
    CDecreaseBppDlg dlg;
    dlg.m_nBpp = 4;
    dlg.m_nMaxColors = 256;
    if (dlg.DoModal() != IDOK) return false;
    auto& p = run.params;
    // Only 1, 4 or 8 bits go on; any other choice counts as a cancel.
    if (dlg.m_nBpp != 1 && dlg.m_nBpp != 4 && dlg.m_nBpp != 8) return false;
    p[0] = dlg.m_nBpp;
    p[1] = dlg.m_bOptimized;
    p[2] = dlg.m_bErrorDiffusion;
    // The colour count must lie in 2..256.
    return Stored(RangeParam(dlg.m_nMaxColors, 2, 256), p[3]);
}

bool AskIncreaseBpp(CDemoDoc&, OpRun& run)
{
    CIncreaseBppDlg dlg;
    dlg.m_nBpp = 24;
    if (dlg.DoModal() != IDOK) return false;
    run.params[0] = dlg.m_nBpp;
    return true;
}

} // namespace

void DecreaseBppSteps(CFaceImage& picture, const OpParams& p)
{
    const bool diffuse = p[2] != 0;
    // Without an optimised palette (p1 other than 1), no palette is given and the colour count is
    // passed as 0.
    if (p[1] != 1) {
        picture.DecreaseBpp(p[0], diffuse, nullptr, 0);
    } else if (p[0] == 4 || p[0] == 8) {
        // An optimised palette; 7 colour bits keep the tree small for many colours.
        std::vector<RGBQUAD> palette(p[0] == 4 ? 16 : 256);
        // A colour count of 0 or less reaches the quantizer as 0.
        const unsigned colours = p[3] > 0 ? static_cast<unsigned>(p[3]) : 0;
        // The tree uses 8 colour bits for 4-bit output or for up to 16 colours, and 7 otherwise.
        // For example, 8 bits with 200 colours uses 7.
        COctreeQuantizer quantizer(colours, p[0] == 4 || p[3] <= 16 ? 8 : 7);
        // The quantizer reads a copy of the picture's DIB held in dib, so the picture is not
        // changed until DecreaseBpp runs.
        const std::vector<std::uint8_t> dib = picture.GetDIB();
        quantizer.AddImage(dib.data(), dib.size());
        quantizer.BuildPalette(palette.data(), palette.size());
        // The palette is sized 16 or 256 entries by the bit depth and goes to DecreaseBpp together
        // with the colour count p3.
        picture.DecreaseBpp(p[0], diffuse, palette.data(), p[3]);
    } else {
        picture.DecreaseBpp(p[0], diffuse, nullptr, p[3]);
    }
    // When the conversion leaves no valid alpha palette, alpha-palette use is switched off.
    if (!picture.AlphaPaletteIsValid()) picture.AlphaPaletteEnable(false);
}

// Every row here is a timed worker job with an undo step. The rotate, resample and skew rows also
// set movesPixels, because their output puts pixels in new places.
void AddDialogOperations(std::vector<ImageOperation>& rows)
{
    rows.push_back({.id = ID_ROTATE, .run = RunRotate, .ask = AskRotate, .movesPixels = true});
    rows.push_back({.id = ID_RESAMPLE, .run = RunResample, .ask = AskResample, .movesPixels = true});
    rows.push_back({.id = ID_SKEW,
                    .run = [](CFaceImage& picture, OpRun& run) {
                        const auto& p = run.params;
                        picture.Skew(p[0] * kMilli, p[1] * kMilli, p[2], p[3], p[4] != 0);
                    },
                    .ask = AskSkew,
                    .movesPixels = true});
    rows.push_back({.id = ID_DITHER,
                    .run = [](CFaceImage& picture, OpRun& run) { picture.Dither(run.params[0]); },
                    .ask = AskDither});
    rows.push_back({.id = ID_THRESHOLD,
                    .run = [](CFaceImage& picture, OpRun& run) {
                        picture.Threshold(static_cast<std::uint8_t>(run.params[0]));
                    },
                    .ask = AskThreshold});
    rows.push_back({.id = ID_COLORIZE, .run = RunColorize, .ask = AskColorize});
    rows.push_back({.id = ID_GAMMA,
                    .run = [](CFaceImage& picture, OpRun& run) { picture.Gamma(run.params[0] * kMilli); },
                    .ask = AskGamma});
    rows.push_back({.id = ID_DECREASE_BPP,
                    .run = [](CFaceImage& picture, OpRun& run) { DecreaseBppSteps(picture, run.params); },
                    .ask = AskDecreaseBpp});
    rows.push_back({.id = ID_INCREASE_BPP,
                    .run = [](CFaceImage& picture, OpRun& run) { picture.IncreaseBpp(run.params[0]); },
                    .ask = AskIncreaseBpp});
}
