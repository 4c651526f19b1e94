// The application's commands that make pictures of their own: the built-in
// pictures, the computed pattern, and the two demonstration files.
#include "app/demoapp.h"

#include "app/commandids.h"
#include "app/demodoc.h"
#include "app/services/appservices.h"
#include "platform/image/faceimage.h"
#include "platform/image/faceimagegif.h"
#include "platform/image/faceimagetif.h"
#include "platform/ui/msgbox.h"
#include "app/safesave.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
// A command id, a Qt resource path, the decoder's format and a window title pattern taking the
// window's number.
struct BuiltInPicture {
    unsigned id;
    const char* resource;
    int format;
    const char* title;
};

// The program carries no second JPEG picture: its command, and the
// multi-page file that needs it, end with the load error.
const BuiltInPicture kJpeg = {ID_LOAD_JPEG_RESOURCE, ":/pictures/IDR_JPG2", FORMAT_JPG, "JPEG Resource Image %d"};
const BuiltInPicture kTif = {ID_LOAD_TIF_RESOURCE, ":/pictures/tiles.tif", FORMAT_TIF, "TIF Resource Image %d"};
const BuiltInPicture kGif = {ID_LOAD_GIF_RESOURCE, ":/pictures/shapes.gif", FORMAT_GIF, "GIF Resource Image %d"};
// kJpeg, kGif and kTif are also used by the multi-page and animation commands.
const BuiltInPicture kPictures[] = {
    {ID_LOAD_BITMAP_RESOURCE, ":/pictures/scene.bmp", FORMAT_BMP, "BITMAP Resource Image %d"},
    kJpeg,
    {ID_LOAD_ICON_RESOURCE, ":/pictures/face.ico", FORMAT_ICO, "Icon Resource Image %d"},
    kGif,
    {ID_LOAD_PNG_RESOURCE, ":/pictures/badge.png", FORMAT_PNG, "PNG Resource Image %d"},
    kTif,
};

// Loads a built-in picture; a failure is shown and gives null.
std::unique_ptr<CFaceImage> LoadOrReport(const BuiltInPicture& p)
{
    auto pic = std::make_unique<CFaceImage>();
    QFile file(p.resource);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        pic->Decode(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<size_t>(data.size()),
                    p.format);
    } else {
        CString text;
        text.Format("Resource not found: %s", QFileInfo(p.resource).fileName().toUtf8().constData());
        pic->SetLastError(text);
    }
    if (!pic->IsValid()) {
        AfxMessageBox(pic->GetLastError());
        return nullptr;
    }
    return pic;
}

int Mod256(int v)
{
    // Brings any int into 0..255: -3 % 256 is -3, plus 256 is 253; 300 gives 44.
    return ((v % 256) + 256) % 256;
}

// Writes a demonstration file in the current directory; a failure is said,
// and an older file of that name stays as it was.
bool WriteDemoFile(const char* name, const std::function<bool(std::FILE*)>& encode, const CFaceImage& writer)
{
    CString error;
    if (!WriteReplacing(name, encode, writer, error)) {
        AfxMessageBox(error);
        return false;
    }
    return true;
}
}  // namespace

void CDemoApp::RegisterPictureCommands()
{
    for (const BuiltInPicture& p : kPictures)
        OnCommand(p.id, [this, &p] {
            if (std::unique_ptr<CFaceImage> pic = LoadOrReport(p))
                m_services->ShowNumberedPictureWindow(std::move(pic), p.title);
        });
    OnCommand(ID_CREATE_FROM_ARRAY, [this] { OnCreateFromArray(); });
    OnCommand(ID_MULTIPAGE_TIF, [] { OnMultipageTif(); });
    OnCommand(ID_ANIMATED_GIF, [] { OnAnimatedGif(); });
}

void CDemoApp::OnCreateFromArray()
{
    // 256 x 256 pixels at 4 bytes each.
    std::vector<std::uint8_t> buffer(256 * 256 * 4);
    for (int j = 0; j < 256; ++j)
        for (int k = 0; k < 256; ++k) {
            std::uint8_t* px = &buffer[(j * 256 + k) * 4];
            // Example: at j = 0, k = 0, red is Mod256(256) = 0 and alpha is 128, giving bytes 255,
            // 127, 0, 128; at j = k = 255, red is Mod256(0) = 0 and alpha is Mod256(127) = 127.
            const int red = Mod256(256 - (j + 1) / 2 - (k + 1) / 2);
            const int alpha = Mod256(128 + j / 2 - (k + 1) / 2);
            px[0] = static_cast<std::uint8_t>(255 - red);
            px[1] = static_cast<std::uint8_t>(255 - alpha);
            px[2] = static_cast<std::uint8_t>(red);
            px[3] = static_cast<std::uint8_t>(alpha);
        }
    auto pic = std::make_unique<CFaceImage>();
    // 32 bits per pixel with a row stride of 1024 bytes, which is 256 x 4.
    pic->CreateFromArray(buffer.data(), 256, 256, 32, 1024, false);
    if (!pic->IsValid()) {
        AfxMessageBox(pic->GetLastError());
        return;
    }
    m_services->ShowNumberedPictureWindow(std::move(pic), "CreateFromArray Image %d");
}

bool CDemoApp::OnMultipageTif()
{
    // Each picture that is missing is said; then nothing is written.
    std::unique_ptr<CFaceImage> tif = LoadOrReport(kTif);
    std::unique_ptr<CFaceImage> gif = LoadOrReport(kGif);
    std::unique_ptr<CFaceImage> jpg = LoadOrReport(kJpeg);
    // All three are loaded before this check, so every missing picture is reported, not just the
    // first.
    if (!tif || !gif || !jpg)
        return false;
    jpg->DecreaseBpp(8, true);
    // Pages are written in the order TIF, GIF, JPEG.
    CFaceImage* pages[] = {tif.get(), gif.get(), jpg.get()};
    CFaceImageTIF writer;
    if (!WriteDemoFile("multipage.tif", [&](std::FILE* f) { return writer.Encode(f, pages, 3, FORMAT_TIF); }, writer))
        return false;
    AfxMessageBox("file mulipage.tif saved to disk");
    return true;
}

bool CDemoApp::OnAnimatedGif()
{
    std::unique_ptr<CFaceImage> base = LoadOrReport(kGif);
    if (!base)
        return false;
    // The copies below are made after this change, so all four frames start from the same 24-bit
    // pixels.
    base->IncreaseBpp(24);
    CFaceImage lighter[3] = {*base, *base, *base};
    const int steps[3] = {22, 44, 66};
    // Each copy is passed to Light with a larger first value: 22, 44 and 66.
    for (int i = 0; i < 3; ++i)
        lighter[i].Light(steps[i], 0);
    CFaceImage* four[] = {base.get(), &lighter[0], &lighter[1], &lighter[2]};
    const int delays[4] = {22, 22, 22, 44};
    for (int i = 0; i < 4; ++i) {
        four[i]->DecreaseBpp(8, false);
        // After the reduction, the index of the top-left pixel becomes the transparent index of
        // each frame.
        four[i]->SetTransIndex(four[i]->GetPixelIndex(0, 0));
        four[i]->SetFrameDelay(delays[i]);
        four[i]->SetDisposalMethod(2);
    }
    // The seven frames play base, 1, 2, 3, 2, 1, base. They repeat the same objects, so each
    // repeat keeps its delay; lighter[2], at 44, is the longest frame.
    CFaceImage* frames[] = {base.get(), &lighter[0], &lighter[1], &lighter[2], &lighter[1], &lighter[0], base.get()};
    CFaceImageGIF writer;
    writer.SetComment("image demo");
    writer.SetLoops(3);
    writer.SetDisposalMethod(2);
    auto encode = [&](std::FILE* f) {
        CImageIOFile stream(f);
        // Seven frames from the list above, written with the comment, the loop count of 3 and
        // disposal method 2 set on the writer.
        return writer.Encode(&stream, frames, 7);
    };
    if (!WriteDemoFile("ani.gif", encode, writer))
        return false;
    AfxMessageBox("file ani.gif saved to disk");
    return true;
}
