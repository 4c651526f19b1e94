/*
 * Frames one document window inside the MDI area. OnCreateClient makes a view from the document
 * template and registers it through AddView. InitialUpdateFrame then ties the caption to the
 * document's title, runs each view's initial update, and optionally shows and activates the frame.
 * The active view follows application focus and falls back to a remaining view when its widget is
 * destroyed. Closing asks the document first unless DestroyWindow forced it.
 */
#include "platform/ui/mdichildwnd.h"

#include "platform/ui/doctemplate.h"
#include "platform/ui/document.h"
#include "platform/ui/mdiframewnd.h"
#include "platform/ui/view.h"
#include "platform/ui/winapp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>

#include <algorithm>

CMDIChildWnd::CMDIChildWnd()
{
    // Once a close is accepted, the frame deletes itself.
    setAttribute(Qt::WA_DeleteOnClose);
    // Every focus change in the application arrives here. OnFocusChanged ignores the ones that do
    // not land in this frame's views.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

CMDIChildWnd::~CMDIChildWnd()
{
    // The views die with the widget tree after this body: their "destroyed"
    // notices must not reach members that are gone by then.
    for (CView* v : m_views)
        QObject::disconnect(v->GetWidget(), nullptr, this, nullptr);
    QObject::disconnect(qApp, nullptr, this, nullptr);
}

bool CMDIChildWnd::OnCreateClient(CDocument* doc)
{
    CView* view = m_pDocTemplate ? m_pDocTemplate->CreateView() : nullptr;
    if (!view)
        return false;
    AddView(view, doc);
    setWidget(view->GetWidget());
    return true;
}

void CMDIChildWnd::AddView(CView* view, CDocument* doc)
{
    m_views.push_back(view);
    if (doc)
        view->SetDocument(doc);
    if (!m_pActiveView)
        m_pActiveView = view;
    QObject::connect(view->GetWidget(), &QObject::destroyed, this, [this, view] {
        // The list must never hold a destroyed view. An active view that dies is replaced by the
        // first view left, or by null when none remain.
        m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
        if (m_pActiveView == view)
            m_pActiveView = m_views.empty() ? nullptr : m_views.front();
    });
}

void CMDIChildWnd::InitialUpdateFrame(CDocument* doc, bool makeVisible)
{
    if (doc)
        connect(doc, &CDocument::titleChanged, this, [this] { UpdateFrameTitle(); });
    UpdateFrameTitle();
    // Loops over a copy, so a view added or destroyed during OnInitialUpdate cannot invalidate the
    // iteration.
    for (CView* v : std::vector<CView*>(m_views))
        v->OnInitialUpdate();
    if (makeVisible) {
        // A view without a size of its own still gets a usable window.
        if (QMdiArea* area = mdiArea(); area && (width() < 160 || height() < 120))
            resize(std::max(width(), area->width() * 3 / 5), std::max(height(), area->height() * 3 / 5));
        show();
        MDIActivate();
    }
}

void CMDIChildWnd::UpdateFrameTitle()
{
    if (CDocument* doc = GetActiveDocument())
        setWindowTitle(QString::fromUtf8(doc->GetTitle().GetString()));
}

void CMDIChildWnd::SetActiveView(CView* view)
{
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        m_pActiveView = view;
}

void CMDIChildWnd::OnFocusChanged(QWidget* now)
{
    // Walks up from the focused widget, so focus on a control inside a view still selects that
    // view. If focus is outside every view, the active view is kept.
    for (; now; now = now->parentWidget())
        for (CView* v : m_views)
            if (v->GetWidget() == now) {
                m_pActiveView = v;
                return;
            }
}

CDocument* CMDIChildWnd::GetActiveDocument() const
{
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

void CMDIChildWnd::MDIActivate()
{
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
}

void CMDIChildWnd::MDIMaximize()
{
    showMaximized();
}

void CMDIChildWnd::DestroyWindow()
{
    m_bForceClose = true;
    close();
}

void CMDIChildWnd::closeEvent(QCloseEvent* event)
{
    CDocument* doc = GetActiveDocument();
    // A frame with no active document closes without asking.
    if (!m_bForceClose && doc && !doc->CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    // The base accepts the event.
    QMdiSubWindow::closeEvent(event);
}
