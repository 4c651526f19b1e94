// CWindowCapture: "捕捉窗口". The user picks a window (or the desktop); it
// is raised, and after a moment for it to draw itself, without blocking, its
// screen pixels are grabbed, clipped to the screen, and the main frame comes
// back to the top. X11 only.
#pragma once

#include "app/acquire/x11windows.h"
#include "platform/image/faceimage.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

class CWindowCapture : public QObject {
    Q_OBJECT
public:
    using Captured = std::function<void(std::unique_ptr<CFaceImage> picture)>;
    CWindowCapture(QWidget* frame, Captured captured);

    // X11 and no capture waiting.
    bool CanCapture() const;
    void OnCaptureWindow();
    bool IsBusy() const { return m_bBusy; }

    // How long the raised window gets to draw itself.
    static constexpr int kSettleMs = 400;

private:
    void Grab(const X11Window& window);

    QPointer<QWidget> m_pFrame;
    Captured m_captured;
    bool m_bBusy = false;
};
