// CView: the mix-in that makes a widget a view of a document. A concrete view
// derives from a Qt widget class and from CView:
//   class CDemoView : public QAbstractScrollArea, public CView { ...
//       QWidget* GetWidget() override { return this; } };
#pragma once

#include "platform/ui/cmdtarget.h"

class QWidget;
class CDocument;
class CMDIChildWnd;

// What a document's UpdateAllViews asks of its views.
enum class UpdateHint {
    Redraw,   // paint again; nothing a view lays out changed
    Changed,  // the document's content changed: sizes and scroll ranges too
};

class CView : public CCmdTarget {
public:
    ~CView() override;

    virtual QWidget* GetWidget() = 0;
    CDocument* GetDocument() const { return m_pDocument; }
    CMDIChildWnd* GetParentFrame() const;

    // Once, after the frame is built and the document is loaded.
    virtual void OnInitialUpdate();
    // The document's UpdateAllViews; the base repaints.
    virtual void OnUpdate(CView* sender, UpdateHint hint);

    // Binds the view to the document (the frame does this when it makes views).
    void SetDocument(CDocument* doc);
    // Right after SetDocument: a view connects to its document's own signals here.
    virtual void OnDocumentAttached() {}
    // The document is going away before its views (closing all at once).
    void DetachDocument() { m_pDocument = nullptr; }

private:
    CDocument* m_pDocument = nullptr;
};
