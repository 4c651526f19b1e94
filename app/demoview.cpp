/*
 * Implements the image view's scrolling, refresh, drawing, printing and keyboard handling on a
 * QAbstractScrollArea. The document's signals, connected in OnDocumentAttached, and framework
 * updates lead to one of two paths. OnPictureChanged refreshes the snapshot and recomputes the
 * zoomed total size. OnDisplayChanged only resets the scroll range. Both paths end in a viewport
 * repaint. m_totalSize is the shared state: SetScrollSizes stores it, UpdateScrollBars turns it
 * into ranges, and OnDraw uses the scroll bar values as the drawing offset. Commands that must run
 * after the current event go through PostCommand as queued calls.
 */
#include "app/demoview.h"

#include "app/commandids.h"
#include "app/demodoc.h"
#include "app/services/appservices.h"
#include "platform/image/qtconvert.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/mdiframewnd.h"

#include <QKeyEvent>
#include <QTimerEvent>
#include <QMdiArea>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {


// Scales a picture length by the zoom and truncates toward zero, so 301 pixels at zoom 0.5 give
// 150. The zoomed drawing sizes and the scroll sizes both use it, so the drawn picture and the
// scroll range agree.
int CutZoomed(int length, float zoom) { return static_cast<int>(length * zoom); }

// Remainder with a non-negative result, so the hatch stays aligned while scrolling.
int Mod8(int v)
{
    // C++ % keeps the dividend's sign, so -3 % 8 is -3. Adding 8 gives 5, the brush origin for a
    // scroll of 3 pixels.
    int r = v % 8;
    return r < 0 ? r + 8 : r;
}

void FrameRect(QPainter& painter, const CRect& r, const QColor& colour)
{
    // Two one-pixel frames, the second moved by (1, 1).
    painter.setPen(QPen(colour, 1));
    // No brush, so the picture inside the frame stays visible.
    painter.setBrush(Qt::NoBrush);
    for (int d = 0; d < 2; ++d)
        painter.drawRect(QRect(r.left + d, r.top + d, r.Width() - 1, r.Height() - 1));
}

} // namespace

// Mouse tracking delivers moves with no button held, which the pointer readout, face highlight and
// tracker hover need. The opaque-paint attribute fits because OnDraw fills the whole viewport
// first. Strong focus lets Escape reach keyPressEvent.
CDemoView::CDemoView()
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Arrow clicks move 16 pixels; the page step comes from the window size in UpdateScrollBars.
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    // The direct print command skips the print dialog and prints with the services' printer as it
    // stands.
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(true); });
    OnCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(false); });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

// The histogram bar repaints itself when the active window changes, so a
// closing view (perhaps with the main window going away) leaves it alone.
CDemoView::~CDemoView() = default;

CDemoDoc* CDemoView::GetDocument() const
{
    // The cast relies on the attached document being a CDemoDoc; callers here test the result for
    // null.
    return static_cast<CDemoDoc*>(CView::GetDocument());
}

QSize CDemoView::PictureSize() const
{
    CDemoDoc* doc = GetDocument();
    // An empty size means no document or no snapshot yet; callers use isEmpty to skip layout and
    // tool work.
    return doc ? doc->GetSnapshot().size() : QSize();
}

// --- scrolling ----------------------------------------------------------------

CPoint CDemoView::GetScrollPosition() const
{
    // The bar values are the zoomed picture's pixel offset under the viewport's top left corner.
    // Drawing subtracts them and ClientToImage adds them.
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CDemoView::SetScrollSizes(CSize total)
{
    // Stored before the range update reads it; OnPictureChanged later uses the old value to keep
    // the view in place across a zoom step.
    m_totalSize = total;
    UpdateScrollBars();
}

void CDemoView::ScrollToPosition(CPoint position)
{
    horizontalScrollBar()->setValue(position.x);
    verticalScrollBar()->setValue(position.y);
}

void CDemoView::UpdateScrollBars()
{
    // Scroll bars only when the picture does not fit the whole window: the
    // space the bars themselves take must not make them necessary.
    const QSize full = contentsRect().size();
    const bool fits = m_totalSize.cx <= full.width() && m_totalSize.cy <= full.height();
    // Example: a 500 x 400 picture in a 510 x 410 contents area fits, so the whole area counts and
    // both ranges end at 0. Otherwise the viewport, smaller by any visible bar, is the page.
    const QSize client = fits ? full : viewport()->size();
    // Page steps stay at least 1 even when the window has no size yet during layout.
    horizontalScrollBar()->setPageStep(std::max(1, client.width()));
    verticalScrollBar()->setPageStep(std::max(1, client.height()));
    // The range ends where the picture's far edge meets the window's: 1200 wide in 800 gives
    // 0..400.
    horizontalScrollBar()->setRange(0, std::max(0, m_totalSize.cx - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_totalSize.cy - client.height()));
}

void CDemoView::resizeEvent(QResizeEvent* event)
{
    // Base handling first, so the viewport already has its new size when the ranges are
    // recomputed.
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CDemoView::scrollContentsBy(int, int)
{
    // Any scroll bar change repaints the whole viewport. OnDraw reads the new values, so the
    // picture, hatch, outline and frames move together.
    viewport()->update();
}

// --- refresh --------------------------------------------------------------------

void CDemoView::OnDocumentAttached()
{
    // Picture and zoom changes, display-only changes and job progress each reach their own slot
    // below.
    CDemoDoc* doc = GetDocument();
    connect(doc, &CDemoDoc::pictureChanged, this, &CDemoView::OnPictureChanged);
    connect(doc, &CDemoDoc::displayChanged, this, &CDemoView::OnDisplayChanged);
    connect(doc, &CDemoDoc::progress, this, &CDemoView::OnProgressPercent);
}

void CDemoView::OnUpdate(CView*, UpdateHint hint)
{
    // Only the Changed hint takes the full path with snapshot refresh and histograms. Every other
    // hint resizes and redraws.
    if (hint == UpdateHint::Changed)
        OnPictureChanged();
    else
        OnDisplayChanged();
}

void CDemoView::OnDisplayChanged()
{
    CDemoDoc* doc = GetDocument();
    if (!doc) return;
    const QSize size = PictureSize();
    // In stretch mode the total size is zero, so both ranges collapse to 0 and the scroll bars
    // clamp to 0, matching the stretched drawing in OnDraw.
    if (!size.isEmpty())
        SetScrollSizes(doc->IsStretched() ? CSize()
                                          : CSize(CutZoomed(size.width(), doc->GetZoom()),
                                                  CutZoomed(size.height(), doc->GetZoom())));
    viewport()->update();
}

void CDemoView::OnPictureChanged()
{
    CDemoDoc* doc = GetDocument();
    if (!doc) return;
    // The tracker rectangle is in client pixels of the old layout, so it is dropped before the new
    // size applies.
    m_tracker.m_rect.SetRectEmpty();
    // Refreshed first, because every size below is taken from the new snapshot.
    doc->RefreshSnapshot();
    const QSize size = PictureSize();
    if (!size.isEmpty()) {
        const CSize oldTotal = m_totalSize;
        const CPoint oldPos = GetScrollPosition();
        const CSize total(CutZoomed(size.width(), doc->GetZoom()), CutZoomed(size.height(), doc->GetZoom()));
        SetScrollSizes(total);
        // Zero old totals, as before the first layout or after stretch mode, have no ratio to
        // keep. They also avoid a division by zero.
        if (oldTotal.cx != 0 && oldTotal.cy != 0) {
            // Keep the same part of the picture in view across a zoom step.
            const QSize client = viewport()->size();
            // Scales each offset by the size ratio: at 800 wide with offset 200, zooming to 1600
            // gives 1600 * 200 / 800 = 400. An axis that now fits the window goes to 0.
            CPoint pos(total.cx > client.width() ? total.cx * oldPos.x / oldTotal.cx : 0,
                       total.cy > client.height() ? total.cy * oldPos.y / oldTotal.cy : 0);
            ScrollToPosition(pos);
        }
        // Runs after the scroll sizes, so the MDI frame's client area follows the new zoomed
        // picture where room allows.
        FitFrameToPicture(total);

        CAppServices& services = doc->Services();
        // Marching ants stop once the picture has no valid selection.
        if (!doc->GetPicture()->SelectionIsValid()) m_antsTimer.stop();
        // The services' JPEG quality is set on the picture each time it changes.
        doc->GetPicture()->SetJpegQuality(services.GetJpegQuality());
        // Histograms are computed only while the histogram bar is shown; otherwise they are
        // dropped.
        if (services.IsHistogramShown()) {
            doc->ComputeHistograms();
            services.RepaintHistogram();
        } else {
            doc->DropHistograms();
        }
    }
    viewport()->update();
}

void CDemoView::FitFrameToPicture(CSize picture)
{
    CMDIChildWnd* frame = GetParentFrame();
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    // Only a normal child frame, neither maximized nor minimized, inside an MDI area is resized.
    if (!area || frame->isMaximized() || frame->isMinimized()) return;
    if (!frame->isVisible()) {
        // A frame that is not shown yet has no layout to measure: fit it once it is.
        QMetaObject::invokeMethod(
            this, [this, picture] { if (GetParentFrame()->isVisible()) FitFrameToPicture(picture); },
            Qt::QueuedConnection);
        return;
    }
    // The picture plus 4 pixels, but the whole frame stays inside the MDI area
    // with 12 pixels to spare beyond its position.
    const QSize nonClient = frame->size() - size();
    const QSize avail(area->viewport()->width() - frame->x() - 12 - nonClient.width(),
                      area->viewport()->height() - frame->y() - 12 - nonClient.height());
    // Example: a 1000 x 300 picture, frame at (10, 10), MDI viewport 800 x 600, non-client 8 x 30.
    // avail is 770 x 548, so the client becomes 774 x 304.
    const QSize client(std::min(avail.width(), picture.cx) + 4, std::min(avail.height(), picture.cy) + 4);
    frame->resize(client + nonClient);
}

void CDemoView::OnProgressPercent(int percent)
{
    CString text;
    // %% is a literal percent sign, so 42 shows as "42 %".
    text.Format("%d %%", percent);
    if (CDemoDoc* doc = GetDocument()) doc->Services().SetStatusPane(2, text);
}

// --- drawing --------------------------------------------------------------------

void CDemoView::paintEvent(QPaintEvent*)
{
    // Painting targets the viewport, not the scroll area itself.
    QPainter painter(viewport());
    OnDraw(painter);
}

void CDemoView::OnDraw(QPainter& painter)
{
    const CPoint scroll = GetScrollPosition();
    QBrush hatch(QColor(191, 191, 191), Qt::DiagCrossPattern);
    // The brush origin moves with the negative scroll offset so the hatch scrolls with the
    // picture. White goes under the hatch so the viewport is fully covered where no picture is
    // drawn.
    painter.setBrushOrigin(Mod8(-scroll.x), Mod8(-scroll.y));
    painter.fillRect(viewport()->rect(), Qt::white);
    painter.fillRect(viewport()->rect(), hatch);

    CDemoDoc* doc = GetDocument();
    // With no document or snapshot, only the hatched background remains; tracker, outline and
    // frames are skipped too.
    if (!doc || doc->GetSnapshot().isNull()) return;
    const QImage& picture = doc->GetSnapshot();
    // Stretch ignores zoom and scroll and fills the viewport, matching the zero scroll size set in
    // OnDisplayChanged.
    if (doc->IsStretched()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, doc->IsSmooth());
        painter.drawImage(viewport()->rect(), picture);
    } else if (doc->GetZoom() != 1.0f) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, doc->IsSmooth());
        painter.drawImage(QRect(-scroll.x, -scroll.y, CutZoomed(picture.width(), doc->GetZoom()),
                                CutZoomed(picture.height(), doc->GetZoom())),
                          picture);
    } else {
        // At zoom 1 the image is drawn unscaled, so no smoothing hint is set.
        painter.drawImage(QPoint(-scroll.x, -scroll.y), picture);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    // The tracker is drawn after the picture so it lies on top; its rectangle is already in client
    // pixels.
    m_tracker.Draw(painter);

    // The selection outline in marching ants: four white, four black pixels,
    // moving by one pixel per timer tick.
    if (const SelectionOutline& selection = doc->Outline(); selection.count >= 3) {
        QPolygon outline;
        for (int i = 0; i < selection.count; ++i) {
            const CPoint& p = selection.points[i];
            outline << QPoint(CutZoomed(p.x, doc->GetZoom()) - scroll.x, CutZoomed(p.y, doc->GetZoom()) - scroll.y);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 1));
        // A solid black line first, then white dashes of 4 on 4 over it; the gaps show the black
        // underneath.
        painter.drawPolyline(outline);
        QPen ants(Qt::white, 1, Qt::CustomDashLine);
        ants.setDashPattern({4, 4});
        // The phase 0..7 from timerEvent shifts the dashes one pixel per tick.
        ants.setDashOffset(m_nAntsPhase);
        painter.setPen(ants);
        painter.drawPolyline(outline);
    }

    // Face rectangles are in zoomed picture pixels, so only the scroll offset is subtracted. The
    // hovered face is framed green, the rest red.
    for (int i = 0; i < static_cast<int>(doc->Detector().GetFaces().size()); ++i) {
        CRect face = doc->GetFaceRect(i);
        face.OffsetRect(-scroll.x, -scroll.y);
        FrameRect(painter, face, i == m_nHoverFace ? QColor(0, 255, 0) : QColor(255, 0, 0));
    }
}

void CDemoView::OnPrint(QPainter& painter, int printerDpiX, int printerDpiY)
{
    CDemoDoc* doc = GetDocument();
    if (!doc || !doc->HasPicture()) return;
    // Works on a copy, so making transparency white leaves the document's picture unchanged.
    CFaceImage copy(*doc->GetPicture(), true, true, true);
    // A resolution of 0 counts as the screen's 96.
    const long dpiX = copy.GetXDPI() > 0 ? copy.GetXDPI() : 96;
    const long dpiY = copy.GetYDPI() > 0 ? copy.GetYDPI() : 96;
    // Size in printer dots: a 960-pixel-wide picture at 96 dpi on a 600 dpi printer gives 600 *
    // 960 / 96 = 6000 dots, 10 inches.
    const int w = static_cast<int>(static_cast<unsigned long>(printerDpiX) * copy.GetWidth() / dpiX);
    const int h = static_cast<int>(static_cast<unsigned long>(printerDpiY) * copy.GetHeight() / dpiY);
    // White replaces transparency on paper.
    const RGBQUAD white{255, 255, 255, 0};
    // The palette's transparent entry is painted white, then the transparent colour and alpha
    // channel are removed, so nothing on paper depends on transparency.
    if (copy.GetTransIndex() >= 0) copy.SetPaletteColor(static_cast<std::uint8_t>(copy.GetTransIndex()), white);
    copy.SetTransColor(white);
    copy.AlphaStrip();
    // Placed 100 printer dots in from the page's top left corner.
    painter.drawImage(QRect(100, 100, w, h), ToQImage(copy));
    // The frames keep their zoomed screen positions on the page.
    for (int i = 0; i < static_cast<int>(doc->Detector().GetFaces().size()); ++i) FrameRect(painter, doc->GetFaceRect(i), Qt::red);
}

void CDemoView::PrintPage(QPrinter* printer)
{
    QPainter painter(printer);
    // The printer's single resolution serves both axes.
    OnPrint(painter, printer->resolution(), printer->resolution());
}

void CDemoView::OnFilePrint(bool ask)
{
    CDemoDoc* doc = GetDocument();
    if (!doc) return;
    QPrinter* printer = doc->Services().GetPrinter();
    if (ask) {
        // The picture is one page.
        QPrintDialog dialog(printer, this);
        dialog.setMinMax(1, 1);
        // Cancelling prints nothing.
        if (dialog.exec() != QDialog::Accepted) return;
    }
    PrintPage(printer);
}

void CDemoView::OnFilePrintPreview()
{
    CDemoDoc* doc = GetDocument();
    if (!doc) return;
    QPrintPreviewDialog dialog(doc->Services().GetPrinter(), this);
    // The preview asks for the page through paintRequested each time it renders; PrintPage draws
    // the single page.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &CDemoView::PrintPage);
    dialog.exec();
}

void CDemoView::timerEvent(QTimerEvent* event)
{
    // Other timers go to the base class; only the ants timer advances the phase.
    if (event->timerId() != m_antsTimer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // Wraps at 8, one dash plus one gap, so the pattern cycles every 8 ticks.
    m_nAntsPhase = (m_nAntsPhase + 1) % 8;
    viewport()->update();
}

// --- other messages -------------------------------------------------------------

void CDemoView::keyPressEvent(QKeyEvent* event)
{
    // Escape during a tracker drag only cancels the drag and is consumed.
    if (event->key() == Qt::Key_Escape && m_bTracking) {
        TrackerCancel();
        return;
    }
    // Otherwise Escape also leaves full screen, and the key still reaches the base class.
    if (event->key() == Qt::Key_Escape) {
        // The full-screen command carries its state as its check mark.
        if (CMDIFrameWnd* frame = AfxGetMainWnd(); frame && frame->QueryCommand(ID_VIEW_FULLSCREEN).m_nCheck)
            PostCommand(ID_VIEW_FULLSCREEN);
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CDemoView::focusInEvent(QFocusEvent* event)
{
    // On focus this view's document takes over the status bar and the histogram bar.
    QAbstractScrollArea::focusInEvent(event);
    if (CDemoDoc* doc = GetDocument()) {
        doc->UpdateStatusBar();
        doc->Services().RepaintHistogram();
    }
}

void CDemoView::PostCommand(unsigned id)
{
    // Through the normal routing and its enabling, after this event is done.
    QMetaObject::invokeMethod(
        this, [id] {
            // Runs after the current mouse or key event returns, through the main window's command
            // routing; with no main window nothing happens.
            if (CMDIFrameWnd* frame = AfxGetMainWnd()) frame->SendCommand(id);
        },
        Qt::QueuedConnection);
}
