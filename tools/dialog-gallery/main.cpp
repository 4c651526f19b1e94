// Shows the image parameter dialogs with sample presets, one after the other,
// and saves a picture of each window (with its frame when a window manager
// runs) as OUTDIR/NAME.png. Usage: dialog-gallery OUTDIR [NAME...]
#include "app/dialogs/colorizedlg.h"
#include "app/dialogs/combinedlg.h"
#include "app/dialogs/decreasebppdlg.h"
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

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

// Runs a private event loop until a single-shot timer quits it, so the caller blocks for ms
// milliseconds while paint, move and window-manager events are still handled.
void Wait(int ms)
{
    QEventLoop loop;
    // The timer is parented to the loop, so it cannot fire after the loop has been destroyed.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // QApplication is built before the argument check, so even the usage error needs a display to
    // start.
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialog-gallery OUTDIR [NAME...]\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parents; a failure here shows up later as failed saves.
    QDir().mkpath(outDir);

    // Two documents give the mix, combine and fft dialogs a list to choose from; the second title
    // is non-ASCII and holds a space.
    CDocument first, second;
    first.SetTitle("face.jpg");
    second.SetTitle("风景 2.bmp");
    const ImageDocList docs = {{&first, first.GetTitle()}, {&second, second.GetTitle()}};
    // Pictures for the mix preview: a gradient and a disc.
    CFaceImage gradient, disc;
    gradient.Create(640, 480, 24);
    disc.Create(300, 300, 24);
    // Red grows with x and green with y, both from 0 up to 254 (639 * 255 / 640 truncates to 254),
    // while blue stays at 128.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) gradient.SetPixelColor(x, y, RGB(x * 255 / 640, y * 255 / 480, 128));
    // Yellow inside a radius of 120 around the centre (150, 150), black elsewhere.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            disc.SetPixelColor(x, y, (x - 150) * (x - 150) + (y - 150) * (y - 150) < 120 * 120 ? RGB(255, 255, 0)
                                                                                            : RGB(0, 0, 0));
    // The first document previews as the disc and the second as the gradient; any other document
    // gets no picture.
    const PictureOf pictureOf = [&](CDocument* doc) { return doc == &first ? &disc : doc == &second ? &gradient : nullptr; };

    // std::map keeps the names sorted, so a run without names shows the dialogs in alphabetical
    // order.
    std::map<std::string, std::function<std::unique_ptr<CImageDlg>()>> make = {
        {"rotate",
         [] {
             auto d = std::make_unique<CRotateDlg>();
             d->m_fAngle = 12.345f;
             return d;
         }},
        {"skew",
         [] {
             auto d = std::make_unique<CSkewDlg>();
             d->m_nWidth = 550;
             d->m_nHeight = 500;
             d->m_bInterpolate = 1;
             return d;
         }},
        {"resample",
         [] {
             auto d = std::make_unique<CResampleDlg>();
             // Preset is passed a 640 x 480 size, matching the gradient picture.
             d->Preset(640, 480);
             return d;
         }},
        {"text",
         [] {
             auto d = std::make_unique<CTextDlg>();
             d->m_textInfo.text = "人脸检测\nOrvane";
             d->m_textInfo.faceName = "Noto Sans CJK SC";
             d->m_textInfo.opacity = 0.257f;
             return d;
         }},
        {"options",
         [] {
             auto d = std::make_unique<COptionsDlg>();
             d->m_nTiffCompression = 5;
             d->m_nJpegOption = 24;
             d->m_exif.IsExif = true;
             return d;
         }},
        {"palette",
         [] {
             auto d = std::make_unique<CPaletteDlg>();
             d->m_nNumColors = 256;
             // Entries follow RGBQUAD field order; for example i = 70 gives 70, 280 & 0xFF = 24,
             // 185, 255.
             for (int i = 0; i < 256; ++i)
                 d->m_palette[i] = RGBQUAD{std::uint8_t(i), std::uint8_t((i * 4) & 0xFF), std::uint8_t(255 - i), 255};
             d->m_nSelected = 37;
             return d;
         }},
        {"colorize",
         [] {
             auto d = std::make_unique<CColorizeDlg>();
             d->m_nHue = 12;
             d->m_nSaturation = 50;
             d->m_nRed = 50;
             d->m_nBlue = -50;
             return d;
         }},
        {"mix", [&docs, &pictureOf] { return std::make_unique<CMixDlg>(docs, pictureOf); }},
        {"combine", [&docs] { return std::make_unique<CCombineDlg>(docs); }},
        {"fft", [&docs] { return std::make_unique<CFftDlg>(docs); }},
        {"decreasebpp", [] { return std::make_unique<CDecreaseBppDlg>(); }},
        {"increasebpp", [] { return std::make_unique<CIncreaseBppDlg>(); }},
        {"dither", [] { return std::make_unique<CDitherDlg>(); }},
        {"gamma",
         [] {
             auto d = std::make_unique<CGammaDlg>();
             d->m_fGamma = 1.23f;
             return d;
         }},
        {"threshold", [] { return std::make_unique<CThresholdDlg>(); }},
        {"opacity", [] { return std::make_unique<COpacityDlg>(); }},
        {"jpegquality", [] { return std::make_unique<CJpegQualityDlg>(); }},
        {"repair",
         [] {
             auto d = std::make_unique<CRepairDlg>();
             d->m_fRadius = 0.25f;
             d->m_nIterations = 2;
             return d;
         }},
    };

    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) names.emplace_back(argv[i]);
    // With no names given, every dialog in the map is shown.
    if (names.empty())
        for (const auto& [name, factory] : make) names.push_back(name);

    int failures = 0;
    for (const std::string& name : names) {
        auto it = make.find(name);
        // An unknown name counts as a failure but does not stop the remaining dialogs.
        if (it == make.end()) {
            std::fprintf(stderr, "unknown dialog %s\n", name.c_str());
            ++failures;
            continue;
        }
        std::unique_ptr<CImageDlg> dlg = it->second();
        // The hook is installed before DoModal so it runs while the dialog is up; it captures name
        // and failures by reference, and both stay valid until DoModal returns.
        CImageDlg::SetModalHook([&](CImageDlg& d) {
            d.move(60, 60);
            // The pause lets the move and the window manager's placement and frame take effect
            // before the grab.
            Wait(600);
            QPixmap shot;
            // On X11 the screen area of the frame geometry is grabbed so the frame is included;
            // elsewhere, or when that grab comes back empty, d.grab() renders only the widget.
            if (QGuiApplication::platformName() == "xcb" && d.screen())
                shot = d.screen()->grabWindow(0, d.frameGeometry().x(), d.frameGeometry().y(),
                                              d.frameGeometry().width(), d.frameGeometry().height());
            if (shot.isNull()) shot = d.grab();
            const QString path = outDir + "/" + QString::fromStdString(name) + ".png";
            if (!shot.save(path)) ++failures;
            std::printf("%s %dx%d\n", path.toLocal8Bit().constData(), shot.width(), shot.height());
            // Rejecting the dialog ends its modal run, so DoModal returns and the next name is
            // processed.
            d.reject();
        });
        dlg->DoModal();
    }
    // Exit status 1 reports any unknown name or unsaved picture.
    return failures ? 1 : 0;
}
