/*
 * Captures a chosen top-level window. OnCaptureWindow shows the chooser over X11Windows::Collect's
 * list, raises the choice, sets m_bBusy and schedules Grab after kSettleMs. Grab clears the flag,
 * reads the window's rectangle again, grabs only the part on the primary screen and hands the
 * picture to the callback. While m_bBusy is set, CanCapture is false, so a second capture cannot
 * start during the wait.
 */
#include "app/acquire/windowcapture.h"

#include "app/acquire/capturewindowdlg.h"
#include "platform/image/qtconvert.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {
// The part of the rectangle on the screen, in the screen's coordinates.
QRect OnScreen(QRect r, const QRect& screen)
{
    // Example: a window at (1800, 50), 200 x 100, on a 1920 x 1080 screen at (0, 0) clips to
    // (1800, 50), 120 x 100.
    r.translate(-screen.topLeft());
    r = r.intersected(QRect(QPoint(0, 0), screen.size()));
    return r;
}
}  // namespace

CWindowCapture::CWindowCapture(QWidget* frame, Captured captured) : m_pFrame(frame), m_captured(std::move(captured)) {}

bool CWindowCapture::CanCapture() const
{
    return !m_bBusy && X11Windows::IsAvailable();
}

void CWindowCapture::OnCaptureWindow()
{
    if (!CanCapture())
        return;
    CCaptureWindowDlg dialog(X11Windows::Root(), X11Windows::Collect(254), m_pFrame);
    if (dialog.DoModal() != IDOK)
        return;
    const X11Window chosen = dialog.m_hChosen;
    // A window gone or wholly off the screen makes nothing.
    QScreen* screen = QGuiApplication::primaryScreen();
    std::optional<QRect> r = X11Windows::Rect(chosen.id);
    if (!screen || !r || OnScreen(*r, screen->geometry()).isEmpty())
        return;
    if (chosen.id != X11Windows::Root())
        X11Windows::Raise(chosen);
    m_bBusy = true;
    // The timer belongs to this object and the lambda holds its own copy of the chosen window.
    QTimer::singleShot(kSettleMs, this, [this, chosen] { Grab(chosen); });
}

void CWindowCapture::Grab(const X11Window& window)
{
    m_bBusy = false;
    QScreen* screen = QGuiApplication::primaryScreen();
    // The rectangle is read again because the window may have moved or closed during the wait.
    std::optional<QRect> r = X11Windows::Rect(window.id);
    QPixmap pixels;
    if (screen && r) {
        const QRect part = OnScreen(*r, screen->geometry());
        if (!part.isEmpty())
            pixels = screen->grabWindow(0, part.x(), part.y(), part.width(), part.height());
    }
    // The frame comes back to the top even when nothing was grabbed.
    if (m_pFrame) {
        m_pFrame->raise();
        m_pFrame->activateWindow();
    }
    if (pixels.isNull())
        return;
    auto picture = std::make_unique<CFaceImage>();
    if (CreateFromQImage(*picture, pixels.toImage()))
        m_captured(std::move(picture));
}
