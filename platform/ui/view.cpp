/*
 * Binds a widget-based view to its document: SetDocument registers the view and routes the
 * document's viewsUpdate signal to OnUpdate, and the destructor unregisters it unless
 * DetachDocument cleared the pointer first.
 */
#include "platform/ui/view.h"

#include "platform/ui/document.h"
#include "platform/ui/mdichildwnd.h"

#include <QWidget>

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CMDIChildWnd* CView::GetParentFrame() const
{
    for (QWidget* w = const_cast<CView*>(this)->GetWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CMDIChildWnd*>(w))
            return frame;
    return nullptr;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, UpdateHint::Redraw);
}

void CView::OnUpdate(CView*, UpdateHint)
{
    GetWidget()->update();
}

void CView::SetDocument(CDocument* doc)
{
    m_pDocument = doc;
    doc->AddView(this);
    // The widget is the connection's context, so the connection ends when the widget is destroyed.
    QObject::connect(doc, &CDocument::viewsUpdate, GetWidget(),
                     [this](CView* sender, UpdateHint hint) { OnUpdate(sender, hint); });
    OnDocumentAttached();
}
