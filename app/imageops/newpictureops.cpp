// Commands that leave the picture alone and make new picture windows:
// duplicate, the channel splits, combine, FFT, mix and the JPEG test. The
// dialogs list the open picture windows; a chosen one counts only while it
// has a picture and no job of its own, and its picture is copied for the run.
#include "app/imageops/imageoperation.h"

#include "app/commandids.h"
#include "app/demodoc.h"
#include "app/dialogs/combinedlg.h"
#include "app/dialogs/fftdlg.h"
#include "app/dialogs/imagedoclist.h"
#include "app/dialogs/jpegqualitydlg.h"
#include "app/dialogs/mixdlg.h"
#include "platform/image/faceimage.h"
#include "platform/image/formatids.h"
#include "platform/image/imagefile.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/msgbox.h"

#include <array>

namespace {

// The picture of a listed document that a command may read; null for none.
CFaceImage* UsablePicture(CDocument* doc)
{
    // A document of another class gives null through the dynamic_cast.
    auto* image = dynamic_cast<CDemoDoc*>(doc);
    return image && image->CanChangePicture() ? image->GetPicture() : nullptr;
}

std::shared_ptr<const CFaceImage> CopyOf(CDocument* doc)
{
    const CFaceImage* picture = UsablePicture(doc);
    // The copy is shared and const, so the run reads a snapshot that later edits of the source
    // document cannot reach.
    return picture ? std::make_shared<const CFaceImage>(*picture) : nullptr;
}

ImageDocList OpenPictures(CDemoDoc& doc)
{
    // A document without a template lists no pictures.
    return doc.GetDocTemplate() ? ListImageDocuments(*doc.GetDocTemplate()) : ImageDocList{};
}

using SplitCall = bool (*)(CFaceImage&, std::array<CFaceImage*, 4>&);

// One channel split: the kit call and one title per channel. A null title ends the list, so the
// three-channel splits leave their fourth title null.
struct Split {
    unsigned id;
    SplitCall call;
    std::array<const char*, 4> titles;
};

const Split kSplits[] = {
    {ID_SPLIT_RGB, [](CFaceImage& p, auto& c) { return p.SplitRGB(c[0], c[1], c[2]); },
     {"Red Channel %d from %s", "Green Channel %d from %s", "Blue Channel %d from %s"}},
    {ID_SPLIT_HSL, [](CFaceImage& p, auto& c) { return p.SplitHSL(c[0], c[1], c[2]); },
     {"Hue Channel %d from %s", "Saturation Channel %d from %s", "Lightness Channel %d from %s"}},
    {ID_SPLIT_YUV, [](CFaceImage& p, auto& c) { return p.SplitYUV(c[0], c[1], c[2]); },
     {"Y Channel %d from %s", "U Channel %d from %s", "V Channel %d from %s"}},
    {ID_SPLIT_YIQ, [](CFaceImage& p, auto& c) { return p.SplitYIQ(c[0], c[1], c[2]); },
     {"Y Channel %d from %s", "I Channel %d from %s", "Q Channel %d from %s"}},
    {ID_SPLIT_XYZ, [](CFaceImage& p, auto& c) { return p.SplitXYZ(c[0], c[1], c[2]); },
     {"X Channel %d from %s", "Y Channel %d from %s", "Z Channel %d from %s"}},
    {ID_SPLIT_CMYK, [](CFaceImage& p, auto& c) { return p.SplitCMYK(c[0], c[1], c[2], c[3]); },
     {"C Channel %d from %s", "M Channel %d from %s", "Y Channel %d from %s", "K Channel %d from %s"}},
};

void RunSplit(const Split& split, CFaceImage& picture, OpRun& run)
{
    std::array<std::unique_ptr<CFaceImage>, 4> channels;
    std::array<CFaceImage*, 4> outputs{};
    // Only channels with a title get a picture; the kit call receives null for the others.
    for (int i = 0; i < 4 && split.titles[i]; ++i) {
        channels[i] = std::make_unique<CFaceImage>();
        outputs[i] = channels[i].get();
    }
    split.call(picture, outputs);  // the windows come whatever the split reports
    // The windows come in title order, for example red, green, blue.
    for (int i = 0; i < 4 && split.titles[i]; ++i) run.windows.push_back({std::move(channels[i]), split.titles[i]});
}

bool AskCombine(CDemoDoc& doc, OpRun& run)
{
    CCombineDlg dlg(OpenPictures(doc));
    if (dlg.DoModal() != IDOK) return false;
    for (int i = 0; i < 4; ++i) {
        // Sources 0..2 are required. The fourth counts only when the dialog chose one.
        const bool chosen = i < 3 || dlg.m_pSource[i];
        auto picture = chosen ? CopyOf(dlg.m_pSource[i]) : nullptr;
        if (chosen && !picture) return false;  // a source without a picture makes nothing
        // An unchosen fourth source is pushed as null, so sources holds one entry per channel,
        // indexed like the channel choices.
        run.sources.push_back(std::move(picture));
    }
    // The four channel choices and the colour space travel in extra as OpParams, which RunCombine
    // reads back with its any_cast.
    run.extra = OpParams{dlg.m_nChannel[0], dlg.m_nChannel[1], dlg.m_nChannel[2], dlg.m_nChannel[3],
                         dlg.m_nColorSpace};
    return true;
}

// Channel choice 0 is the source turned grey, 1..3 its red, green or blue.
CFaceImage ChannelOf(const CFaceImage& source, int choice)
{
    CFaceImage channel;
    // A choice outside 0..3 returns an empty picture.
    if (choice == 0) {
        channel.Copy(source, true, false, false);
        channel.GrayScale();
    } else if (choice >= 1 && choice <= 3) {
        // The split works on a pixel copy, and only the requested channel gets an output; the
        // other outputs are passed null.
        CFaceImage work(source, true, false, false);
        work.SplitRGB(choice == 1 ? &channel : nullptr, choice == 2 ? &channel : nullptr,
                      choice == 3 ? &channel : nullptr);
    }
    return channel;
}

void RunCombine(CFaceImage&, OpRun& run)
{
    const auto& p = std::any_cast<const OpParams&>(run.extra);
    CFaceImage channels[4];
    for (int i = 0; i < 4; ++i)
        if (run.sources[i]) channels[i] = ChannelOf(*run.sources[i], p[i]);
    auto combined = std::make_unique<CFaceImage>();
    // The fourth channel is passed only when a fourth source was chosen. p4 is the colour space.
    combined->Combine(&channels[0], &channels[1], &channels[2], run.sources[3] ? &channels[3] : nullptr, p[4]);
    run.windows.push_back({std::move(combined), "NewImage%d"});
}

bool AskFft(CDemoDoc& doc, OpRun& run)
{
    CFftDlg dlg(OpenPictures(doc));
    if (dlg.DoModal() != IDOK) return false;
    // Either copy may be null when its document has no usable picture; RunFft fills that gap.
    run.sources = {CopyOf(dlg.m_pReal), CopyOf(dlg.m_pImag)};
    run.extra = OpParams{dlg.m_nDirection, dlg.m_bForceFFT, dlg.m_bMagnitude, 0, 0};
    return true;
}

// A working picture of the FFT: a copy of the source, or black of the other's size.
std::unique_ptr<CFaceImage> FftInput(const CFaceImage* source, const CFaceImage& other)
{
    auto picture = std::make_unique<CFaceImage>();
    if (source) {
        picture->Copy(*source, true, false, false);
    } else {
        picture->Create(other.GetWidth(), other.GetHeight(), 8);
        picture->Clear(0);
        picture->SetGrayPalette();
    }
    return picture;
}

void RunFft(CFaceImage&, OpRun& run)
{
    const CFaceImage* re = run.sources[0].get();
    const CFaceImage* im = run.sources[1].get();
    // With neither source there is nothing to transform, and no window is made.
    if (!re && !im) return;
    // A missing part is made black at the size of the present one. For example, only a 64x32 real
    // picture gives a black 64x32 8-bit grey imaginary part.
    auto real = FftInput(re, re ? *re : *im);
    auto imag = FftInput(im, im ? *im : *re);
    const auto& p = std::any_cast<const OpParams&>(run.extra);
    CFaceImage scratch;
    // After FFT2 the two working pictures themselves become the windows. p2 decides whether they
    // are titled magnitude and phase or real and imaginary.
    scratch.FFT2(real.get(), imag.get(), nullptr, nullptr, p[0], p[1] != 0, p[2] != 0);
    const bool magnitude = p[2] != 0;
    // The imaginary or phase window is pushed before the real or magnitude one.
    run.windows.push_back({std::move(imag), magnitude ? "FFT Phase %d" : "FFT Imag %d"});
    run.windows.push_back({std::move(real), magnitude ? "FFT Magnitude %d" : "FFT Real %d"});
}

bool AskMix(CDemoDoc& doc, OpRun& run)
{
    // The dialog receives UsablePicture so it can test the listed documents itself.
    CMixDlg dlg(OpenPictures(doc), UsablePicture);
    if (dlg.DoModal() != IDOK) return false;
    run.sources = {CopyOf(dlg.m_pSrc), CopyOf(dlg.m_pDst)};
    if (!run.sources[0] || !run.sources[1]) return false;  // nothing is made
    run.extra = OpParams{static_cast<int>(dlg.m_nOpType), dlg.m_nXOffset, dlg.m_nYOffset, dlg.m_bMixAlpha, 0};
    return true;
}

void RunMix(CFaceImage&, OpRun& run)
{
    const auto& p = std::any_cast<const OpParams&>(run.extra);
    // A copy of the destination is the base. The source is mixed into it at offsets p1 and p2, and
    // p3 says whether alpha is mixed too.
    auto mixed = std::make_unique<CFaceImage>(*run.sources[1], true, true, true);
    mixed->Mix(*run.sources[0], p[0], p[1], p[2], p[3] != 0);
    run.windows.push_back({std::move(mixed), "Mix %d"});
}

struct JpegChoice {
    int quality;
    int format;
};

bool AskJpegCompression(CDemoDoc&, OpRun& run)
{
    CJpegQualityDlg dlg;
    dlg.m_nQuality = 50;
    if (dlg.DoModal() != IDOK) return false;
    run.extra = JpegChoice{dlg.m_nQuality, dlg.m_nFormat};
    return true;
}

void RunJpegCompression(CFaceImage& picture, OpRun& run)
{
    const auto& choice = std::any_cast<const JpegChoice&>(run.extra);
    auto copy = std::make_unique<CFaceImage>(picture, true, true, true);
    // JPEG stores grey or full-colour pixels, so other pictures are raised to 24 bits; the
    // transparent index is dropped before encoding.
    if (!copy->IsGrayScale()) copy->IncreaseBpp(24);
    copy->SetTransIndex(-1);
    copy->SetJpegQuality(choice.quality);
    // Format entry 0 is FORMAT_JPG, 1 is FORMAT_JPC, and anything else is FORMAT_UNKNOWN.
    const int type = choice.format == 0 ? FORMAT_JPG : choice.format == 1 ? FORMAT_JPC : FORMAT_UNKNOWN;
    CImageMemFile stream;
    // The copy is encoded into memory, rewound and decoded again, so the window shows the picture
    // as the format left it. If any step fails, the kit's last error is shown and no window is
    // made.
    if (!copy->Encode(&stream, type) || !stream.Seek(0, SEEK_SET) || !copy->Decode(&stream, type)) {
        AfxMessageBox(copy->GetLastError());
        return;
    }
    CString title;
    // %%d leaves a %d for the window number. For example, quality 50 and a 12345-byte stream give
    // "Jpeg compr. %d, q = 50, size = 12345".
    title.Format("Jpeg compr. %%d, q = %d, size = %ld", choice.quality, stream.Size());
    run.windows.push_back({std::move(copy), title});
}

} // namespace

void AddNewPictureOperations(std::vector<ImageOperation>& rows)
{
    // Every row here runs on the UI thread without an undo step and leaves the picture unchanged.
    // Only the id, call, dialog, numbering and timing differ between rows.
    const ImageOperation windowsOnly{.id = 0,
                                     .run = nullptr,
                                     .thread = OpThread::Ui,
                                     .undoStep = false,
                                     .changesPicture = false};
    auto row = [&](unsigned id, auto run, auto ask, OpNumbering numbering, bool timed) {
        ImageOperation op = windowsOnly;
        op.id = id;
        op.run = run;
        op.ask = ask;
        op.numbering = numbering;
        op.timed = timed;
        rows.push_back(std::move(op));
    };
    row(
        ID_WINDOW_DUPLICATE,
        [](CFaceImage& p, OpRun& run) {
            // Duplicate is the only untimed row here. Its window takes the next number and this
            // document's title.
            run.windows.push_back({std::make_unique<CFaceImage>(p, true, true, true), "Copy %d of %s"});
        },
        nullptr, OpNumbering::EachTakesNext, false);
    // Each split row captures its table entry by reference. kSplits lives at namespace scope, so
    // the entry outlives every run.
    for (const Split& split : kSplits)
        row(split.id, [&split](CFaceImage& p, OpRun& run) { RunSplit(split, p, run); }, nullptr,
            OpNumbering::SharedNew, true);
    row(ID_COMBINE, RunCombine, AskCombine, OpNumbering::EachTakesNext, true);
    // FFT, mix and the JPEG test increment the counter once, and all their windows share the new
    // number.
    row(ID_FFT, RunFft, AskFft, OpNumbering::SharedNew, true);
    row(ID_MIX, RunMix, AskMix, OpNumbering::SharedNew, true);
    row(ID_JPEG_QUALITY, RunJpegCompression, AskJpegCompression, OpNumbering::SharedNew, true);
}
