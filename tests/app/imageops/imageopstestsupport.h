// What the image command tests share: waiting for a document's job, the
// pictures the commands run on, byte comparison, and answering a dialog.
#pragma once

#include "tests/support/imagedoctestsupport.h"

#include "app/dialogs/imagedlg.h"
#include "platform/ui/iconbutton.h"

#include <QThread>

#include <cstdint>
#include <functional>
#include <vector>

inline bool WaitIdle(CDemoDoc* doc, int maxMs = 20000)
{
    for (int i = 0; i < maxMs / 2 && doc->IsWorkerRunning(); ++i) {
        Pump();
        QThread::msleep(2);
    }
    Pump();
    return !doc->IsWorkerRunning();
}

// 8 bits with a palette of distinct colours, an alpha channel and a
// rectangular selection.
inline std::unique_ptr<CFaceImage> PalettePicture(int width, int height)
{
    auto picture = std::make_unique<CFaceImage>();
    picture->Create(width, height, 8);
    for (int i = 0; i < 256; ++i)
        picture->SetPaletteColor(static_cast<std::uint8_t>(i),
                                 {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                  static_cast<std::uint8_t>(i * 7), 0});
    picture->AlphaCreate();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            picture->SetPixelIndex(x, y, static_cast<std::uint8_t>(x * 3 + y * 5));
            picture->AlphaSet(x, y, static_cast<std::uint8_t>(x * 4 + y));
        }
    picture->SelectionAddRect(CRect(8, 40, 50, 10));
    return picture;
}

// Everything a command may change: size, depth, palette and pixel bytes, the
// alpha channel, the transparent index and the selection.
inline std::vector<std::uint8_t> Bytes(const CFaceImage& picture)
{
    CFaceImage copy(picture);
    std::vector<std::uint8_t> bytes = copy.GetDIB();
    const int w = picture.GetWidth(), h = picture.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (picture.AlphaIsValid()) bytes.push_back(picture.AlphaGet(x, y));
            bytes.push_back(picture.SelectionIsInside(x, y));
        }
    bytes.push_back(static_cast<std::uint8_t>(picture.GetTransIndex()));
    bytes.push_back(picture.AlphaPaletteIsEnabled());
    return bytes;
}

// Sends a command to the active window as the menu does. A dialog shown
// offscreen keeps the activation when it hides (a window manager hands it
// back to the main window), so the main window takes it back here.
inline bool SendAndReactivate(CMainFrame* frame, unsigned id)
{
    const bool handled = frame->SendCommand(id);
    frame->activateWindow();
    Pump();
    return handled;
}

// Answers every parameter dialog: edit runs first (null: the presets), then OK.
class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(CImageDlg&)> edit = nullptr)
    {
        m_prev = CImageDlg::SetModalHook([edit](CImageDlg& dlg) {
            if (edit) edit(dlg);
            dlg.m_btnOK->click();
        });
    }
    ~DialogAnswer() { CImageDlg::SetModalHook(m_prev); }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

private:
    CImageDlg::ModalHook m_prev;
};
