// CMDIChildWnd: the frame of one document window inside the main frame's MDI
// area. It makes its views (one from the template by default; frames with
// split panes override OnCreateClient), tracks which view is active and asks
// the document before it closes.
#pragma once

#include "platform/ui/cmdtarget.h"

#include <QMdiSubWindow>

#include <vector>

class CDocument;
class CDocTemplate;
class CView;

class CMDIChildWnd : public QMdiSubWindow, public CCmdTarget {
    Q_OBJECT
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Makes the views of doc and sets the frame's widget. The base makes one
    // view from the template; false fails the frame.
    virtual bool OnCreateClient(CDocument* doc);
    // After the document is loaded: initial update of every view, then show.
    virtual void InitialUpdateFrame(CDocument* doc, bool makeVisible);

    // Views made by OnCreateClient must be announced here.
    void AddView(CView* view, CDocument* doc);
    CView* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(CView* view);
    CDocument* GetActiveDocument() const;
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetDocTemplate(CDocTemplate* tmpl) { m_pDocTemplate = tmpl; }

    void MDIActivate();
    void MDIMaximize();
    // Closes without asking the document.
    void DestroyWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnFocusChanged(QWidget* now);
    void UpdateFrameTitle();

    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
    CView* m_pActiveView = nullptr;
    bool m_bForceClose = false;
};
