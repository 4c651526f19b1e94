// Commands that change the picture in place on the UI thread: crop,
// pseudo-colours, repair, the ellipse transform, the codec options, the
// palette editor, and copy to the clipboard.
#include "app/imageops/imageoperation.h"

#include "app/commandids.h"
#include "app/demodoc.h"
#include "app/dialogs/optionsdlg.h"
#include "app/dialogs/palettedlg.h"
#include "app/dialogs/repairdlg.h"
#include "app/imageops/cropselection.h"
#include "app/imageops/ellipsetransform.h"
#include "app/imageops/outlinemove.h"
#include "app/services/appservices.h"
#include "platform/image/faceimage.h"
#include "platform/image/formatids.h"
#include "platform/image/qtconvert.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace {

// ID_REPAIR's dialog values, carried in run.extra from AskRepair to the row's run, which any_casts
// back to exactly this type.
struct RepairChoice {
    float radius;
    long iterations;
    long colourSpace;
};

// ID_OPTIONS's values in run.extra; RunOptions writes each one back to the picture.
struct CodecOptions {
    std::uint8_t jpegQuality;
    long xDpi, yDpi;
    std::uint32_t tiff, gif, jpeg, png;
};

// ID_PALETTE's values: the edited entries copied out of the dialog, and the load option that
// RunPalette switches on.
struct PaletteChoice {
    std::vector<RGBQUAD> entries;
    int loadOption;
};

// False when the selection gives no crop; the stored request serves both ApplyCrop and the row's
// moveOutline.
bool AskCrop(CDemoDoc& doc, OpRun& run)
{
    CropRequest request;
    if (!CropOfSelection(doc.Outline(), *doc.GetPicture(), request)) return false;
    run.extra = request;
    return true;
}

bool AskRepair(CDemoDoc&, OpRun& run)
{
    CRepairDlg dlg;
    // The dialog opens on radius 0.25 and 2 iterations every time, not on the values last used;
    // the colour space stays as the dialog sets it.
    dlg.m_fRadius = 0.25f;
    dlg.m_nIterations = 2;
    if (dlg.DoModal() != IDOK) return false;
    run.extra = RepairChoice{dlg.m_fRadius, dlg.m_nIterations, dlg.m_nColorSpace};
    return true;
}

bool AskOptions(CDemoDoc& doc, OpRun& run)
{
    const CFaceImage& picture = *doc.GetPicture();
    COptionsDlg dlg;
    dlg.m_nJpegQuality = picture.GetJpegQuality();
    // Resolutions outside 0..10000 are clamped before display, so on OK they come back clamped.
    dlg.m_nXResolution = static_cast<std::int32_t>(std::clamp(picture.GetXDPI(), 0L, 10000L));
    dlg.m_nYResolution = static_cast<std::uint32_t>(std::clamp(picture.GetYDPI(), 0L, 10000L));
    dlg.m_nTiffCompression = picture.GetCodecOption(FORMAT_TIF);
    dlg.m_nGifOption = picture.GetCodecOption(FORMAT_GIF);
    dlg.m_nJpegOption = picture.GetCodecOption(FORMAT_JPG);
    dlg.m_nPngOption = picture.GetCodecOption(FORMAT_PNG);
    dlg.m_exif = doc.GetExif();
    if (dlg.DoModal() != IDOK) return false;
    // The services get the quality as soon as the dialog is accepted, whereas the picture gets it
    // only when RunOptions runs.
    doc.Services().SetJpegQuality(dlg.m_nJpegQuality);
    run.extra = CodecOptions{dlg.m_nJpegQuality,  dlg.m_nXResolution, static_cast<long>(dlg.m_nYResolution),
                             dlg.m_nTiffCompression, dlg.m_nGifOption,   dlg.m_nJpegOption,
                             dlg.m_nPngOption};
    return true;
}

// Every value is written back, changed or not; the row takes no undo step and reports no picture
// change.
void RunOptions(CFaceImage& picture, OpRun& run)
{
    const auto& o = std::any_cast<const CodecOptions&>(run.extra);
    picture.SetJpegQuality(o.jpegQuality);
    picture.SetXDPI(o.xDpi);
    picture.SetYDPI(o.yDpi);
    picture.SetCodecOption(o.tiff, FORMAT_TIF);
    picture.SetCodecOption(o.gif, FORMAT_GIF);
    picture.SetCodecOption(o.jpeg, FORMAT_JPG);
    picture.SetCodecOption(o.png, FORMAT_PNG);
}

bool AskPalette(CDemoDoc& doc, OpRun& run)
{
    const CFaceImage& picture = *doc.GetPicture();
    CPaletteDlg dlg;
    // At most 256 entries are shown and copied; without a palette the dialog's entries stay as the
    // dialog made them.
    dlg.m_nNumColors = std::min(picture.GetNumColors(), 256);
    if (const RGBQUAD* palette = picture.GetPalette())
        std::copy(palette, palette + dlg.m_nNumColors, dlg.m_palette);
    // Cancel and an unchanged palette both answer false.
    if (dlg.DoModal() != IDOK || !dlg.m_bChanged) return false;
    // The entries are copied out, so the run no longer needs the dialog.
    run.extra = PaletteChoice{{dlg.m_palette, dlg.m_palette + dlg.m_nNumColors}, dlg.m_nLoadOption};
    return true;
}

void RunPalette(CFaceImage& picture, OpRun& run)
{
    const auto& choice = std::any_cast<const PaletteChoice&>(run.extra);
    const RGBQUAD* palette = choice.entries.data();
    // Option 1 sets the palette as is; 2 and 3 go up to 24 bits and back down to the former depth
    // against the new palette, differing only in DecreaseBpp's second argument; any other option
    // changes nothing.
    if (choice.loadOption == 1) {
        picture.SetPalette(palette, static_cast<int>(choice.entries.size()));
    } else if (choice.loadOption == 2 || choice.loadOption == 3) {
        const int bpp = picture.GetBpp();
        picture.IncreaseBpp(24);
        picture.DecreaseBpp(bpp, choice.loadOption == 3, palette, 0);
    }
}

} // namespace

// Rows run on the UI thread; fields not named keep ImageOperation's defaults.
void AddPictureOperations(std::vector<ImageOperation>& rows)
{
    rows.push_back({.id = ID_CROP,
                    .run = [](CFaceImage& p, OpRun& run) { ApplyCrop(p, std::any_cast<const CropRequest&>(run.extra)); },
                    .ask = AskCrop,
                    .thread = OpThread::Ui,
                    .timed = false,
                    .enable = [](const CFaceImage& p) { return p.SelectionIsValid(); },
                    // A turned cut drops the selection, and with it the outline;
                    // any other keeps the selection from the cut's corner on.
                    .moveOutline = [](SelectionOutline& o, const CFaceImage&, const OpRun& run) {
                        const auto& request = std::any_cast<const CropRequest&>(run.extra);
                        // Shifting by the negated corner puts that corner at the origin of the
                        // cropped picture: with a box from (30, 20), outline point (35, 25) moves
                        // to (5, 5).
                        if (request.rotated)
                            ShiftOutline(o, -static_cast<int>(request.x), -static_cast<int>(request.y));
                        else
                            ShiftOutline(o, -request.box.left, -request.box.top);
                    },
                    .movesPixels = true});
    rows.push_back({.id = ID_PSEUDO_COLORS,
                    .run = [](CFaceImage& p, OpRun&) {
                        // HuePalette always works on a greyscale picture, converting first only
                        // when needed.
                        if (!p.IsGrayScale()) p.GrayScale();
                        p.HuePalette(1.0f);
                    },
                    .thread = OpThread::Ui,
                    .timed = false});
    rows.push_back({.id = ID_REPAIR,
                    .run = [](CFaceImage& p, OpRun& run) {
                        const auto& c = std::any_cast<const RepairChoice&>(run.extra);
                        p.Repair(c.radius, c.iterations, c.colourSpace);
                    },
                    .ask = AskRepair,
                    .thread = OpThread::Ui});
    rows.push_back({.id = ID_ELLIPSE_TRANSFORM,
                    .run = [](CFaceImage& p, OpRun&) {
                        // The transform writes into a separate image that is swapped in only on
                        // success, so a failure leaves the picture untouched.
                        CFaceImage out;
                        if (EllipseTransform(p, out)) p.Swap(out);
                    },
                    .thread = OpThread::Ui,
                    .timed = false,
                    .movesPixels = true});
    rows.push_back({.id = ID_OPTIONS,
                    .run = RunOptions,
                    .ask = AskOptions,
                    .thread = OpThread::Ui,
                    .undoStep = false,
                    .changesPicture = false,
                    .timed = false});
    // Enabled only for a nonzero colour count.
    rows.push_back({.id = ID_PALETTE,
                    .run = RunPalette,
                    .ask = AskPalette,
                    .thread = OpThread::Ui,
                    .timed = false,
                    .enable = [](const CFaceImage& p) { return p.GetNumColors() != 0; }});
    // The clipboard of the desktop takes the picture without a failure to report.
    rows.push_back({.id = ID_EDIT_COPY,
                    .run = [](CFaceImage& p, OpRun&) { QGuiApplication::clipboard()->setImage(ToQImage(p)); },
                    .thread = OpThread::Ui,
                    .undoStep = false,
                    .changesPicture = false,
                    .timed = false});
}
