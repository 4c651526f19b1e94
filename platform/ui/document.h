// CDocument: the data of one or more views. A document never calls a view:
// UpdateAllViews emits a signal that each attached view answers in OnUpdate.
#pragma once

#include "platform/ui/cmdtarget.h"
#include "platform/ui/view.h"
#include "platform/base/cstring.h"

#include <QObject>

#include <vector>

class CDocTemplate;
class CMDIChildWnd;

class CDocument : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    CDocument();
    ~CDocument() override;

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const CString& path);
    virtual bool OnSaveDocument(const CString& path);
    // Save (path given) or Save As (path empty: the document asks for a name).
    virtual bool DoSave(const CString& path, bool replace = true);
    // Asks whether to save when the document is modified; false cancels.
    virtual bool SaveModified();
    // Asked before a frame of this document closes; the base asks
    // SaveModified when it is the document's last frame. A document whose
    // work still runs answers false and closes later (OnCloseDocument).
    virtual bool CanCloseFrame(CMDIChildWnd* frame);
    // Closes every frame of the document without asking; the document is
    // deleted once its last view is gone. While its work runs the close is
    // deferred: the frames are hidden at once, the work is asked to stop and
    // the close finishes when the work has ended (FinishPendingClose). File
    // Close, Close All and quitting all come here; nothing waits for a worker.
    virtual void OnCloseDocument();
    bool IsClosePending() const { return m_bClosePending; }

    void UpdateAllViews(CView* sender, UpdateHint hint = UpdateHint::Redraw);

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const CString& title);
    const CString& GetPathName() const { return m_strPathName; }
    // Also sets the title to the file name and, when asked, adds the path to
    // the recent-file list.
    virtual void SetPathName(const CString& path, bool addToMRU = true);

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    const std::vector<CView*>& GetViews() const { return m_views; }
    CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }

    // Called by CView and CDocTemplate.
    void AddView(CView* view);
    void RemoveView(CView* view);
    void SetDocTemplate(CDocTemplate* tmpl) { m_pDocTemplate = tmpl; }

protected:
    // For documents whose changes are stored as they happen: Save and Save
    // As stay off rather than doing nothing.
    void DisableSaving();
    // Work of the document that a close must wait for.
    virtual bool IsBusy() const { return false; }
    // Asks running work to give up early, where it can.
    virtual void StopWork() {}
    // Called after a job of the document ended: finishes a deferred close.
    void FinishPendingClose();

signals:
    void viewsUpdate(CView* sender, UpdateHint hint);
    void titleChanged(const QString& title);

private:
    void Detach();
    std::vector<CMDIChildWnd*> Frames() const;

    CString m_strTitle;
    CString m_strPathName;
    bool m_bModified = false;
    bool m_bClosing = false;
    bool m_bClosePending = false;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
};
