/*
 * Fills in the services that the main frame and the application register. Each setter stores
 * either a callback or a guarded pointer, and each service checks it before use, so a part that
 * was never set turns the call into a no-op or an empty answer. The busy bar is shown at once and
 * hidden through a job runner end notice tied to the bar's owner. Face windows are tracked with
 * QPointer, which becomes null once the document is destroyed. The recognition window's
 * destruction also marks the face database as changed.
 */
#include "app/services/appservices.h"

#include "platform/image/faceimage.h"
#include "platform/ui/document.h"
#include "platform/ui/statusbar.h"

#include <QDockWidget>
#include <QPrinter>

CAppServices::CAppServices(QObject* parent) : QObject(parent) {}

CAppServices::~CAppServices() = default;

void CAppServices::SetBusyBar(QObject* owner, std::function<void(unsigned)> show, std::function<void(unsigned)> hide)
{
    m_busyOwner = owner;
    m_showBusy = std::move(show);
    m_hideBusy = std::move(hide);
}

CJobEndNotice CAppServices::BusyWhile(unsigned id)
{
    // With no busy bar set, or with its owner gone (which nulls the QPointer), nothing is shown
    // and a default notice is returned.
    if (!m_busyOwner) return {};
    m_showBusy(id);
    return m_jobs.AtEnd(m_busyOwner, [this, id] { m_hideBusy(id); });
}

void CAppServices::SetFaceDBChanged(bool changed)
{
    m_bFaceDBChanged = changed;
    // Only setting the flag emits the signal; clearing it stays silent.
    if (changed) emit faceDBChanged();
}

void CAppServices::SetStatusBar(CStatusBar* bar)
{
    m_statusBar = bar;
}

void CAppServices::SetHistogramBar(QDockWidget* bar)
{
    m_histogramBar = bar;
}

void CAppServices::SetStatusPane(int pane, const CString& text)
{
    if (m_statusBar) m_statusBar->SetPaneText(pane, text);
}

CString CAppServices::GetStatusPane(int pane) const
{
    return m_statusBar ? m_statusBar->GetPaneText(pane) : CString();
}

bool CAppServices::IsHistogramShown() const
{
    return m_histogramBar && m_histogramBar->isVisible();
}

void CAppServices::RepaintHistogram()
{
    if (m_histogramBar && m_histogramBar->widget()) m_histogramBar->widget()->update();
}

CDocument* CAppServices::GetFaceWindow(FaceWindow window) const
{
    CDocument* doc = window == FaceWindow::Database ? m_faceDBDoc.data() : m_recogDoc.data();
    // A document whose close is pending counts as no window here, while IsFaceWindowOpen still
    // counts it as open.
    return doc && !doc->IsClosePending() ? doc : nullptr;
}

bool CAppServices::IsFaceWindowOpen(FaceWindow window) const
{
    // This tests the guarded pointer alone, so a closing document counts until it is actually
    // destroyed.
    return (window == FaceWindow::Database ? m_faceDBDoc : m_recogDoc) != nullptr;
}

CDocument* CAppServices::OpenFaceWindow(FaceWindow window)
{
    // A window still closing counts as open: it holds its module meanwhile.
    if (!IsFaceWindowOpen(window) && m_openFaceWindow) m_openFaceWindow(window);
    // The new document is returned only if the opener registered it through SetFaceWindow; a
    // window that is still closing gives null.
    return GetFaceWindow(window);
}

void CAppServices::SetFaceWindow(FaceWindow window, CDocument* doc)
{
    if (window == FaceWindow::Database) {
        m_faceDBDoc = doc;
        return;
    }
    m_recogDoc = doc;
    // The next recognition window reads the samples afresh.
    if (doc) connect(doc, &QObject::destroyed, this, [this] { SetFaceDBChanged(true); });
}

void CAppServices::SetPictureWindowMaker(std::function<void(std::unique_ptr<CFaceImage>, const CString&)> maker)
{
    m_makePictureWindow = std::move(maker);
}

void CAppServices::ShowPictureWindow(std::unique_ptr<CFaceImage> picture, const CString& title)
{
    if (m_makePictureWindow) m_makePictureWindow(std::move(picture), title);
}

void CAppServices::ShowNumberedPictureWindow(std::unique_ptr<CFaceImage> picture, const char* titlePattern)
{
    CString title;
    // The title gets the counter's value before the increment: at start the counter is 1, so
    // "Picture %d" becomes "Picture 1" and the counter moves to 2.
    title.Format(titlePattern, TakeImageNumber());
    ShowPictureWindow(std::move(picture), title);
}

QPrinter* CAppServices::GetPrinter()
{
    // The printer is made on the first request and kept for as long as the services live, so one
    // print's choices carry over to the next.
    if (!m_printer) m_printer = std::make_unique<QPrinter>();
    return m_printer.get();
}
