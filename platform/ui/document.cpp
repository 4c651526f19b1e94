/*
 * Registers Close, Save and Save As on itself and tracks the views showing it. While IsBusy()
 * holds, OnCloseDocument only hides the frames, calls StopWork and marks the close pending;
 * FinishPendingClose repeats it once work ends. A real close destroys the frames and Detach drops
 * the document from its template and schedules deletion.
 */
#include "platform/ui/document.h"

#include "platform/ui/doctemplate.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/stdcmdids.h"
#include "platform/ui/view.h"
#include "platform/ui/winapp.h"

#include <QFileInfo>
#include <QWidget>

#include <algorithm>

CDocument::CDocument()
{
    OnCommand(ID_FILE_CLOSE, [this] {
        if (SaveModified())
            OnCloseDocument();
    });
    OnCommand(ID_FILE_SAVE, [this] { DoSave(m_strPathName, true); });
    OnCommand(ID_FILE_SAVE_AS, [this] { DoSave(CString(), true); });
}

void CDocument::DisableSaving()
{
    // The handler entries carry no update handler, so FindUpdate reaches these and both commands
    // show disabled.
    for (unsigned id : {ID_FILE_SAVE, ID_FILE_SAVE_AS})
        OnUpdate(id, [](CCmdUI& ui) { ui.Enable(false); });
}

CDocument::~CDocument()
{
    for (CView* v : m_views)
        v->DetachDocument();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

bool CDocument::OnNewDocument()
{
    m_strPathName.Empty();
    m_bModified = false;
    return true;
}

bool CDocument::OnOpenDocument(const CString&)
{
    m_bModified = false;
    return true;
}

bool CDocument::OnSaveDocument(const CString&)
{
    // The base class saves nothing, so DoSave fails unless a subclass overrides this.
    return false;
}

bool CDocument::DoSave(const CString& path, bool replace)
{
    // An empty path fails before OnSaveDocument runs, so for an untitled document Save, and Yes in
    // SaveModified, return false.
    if (path.IsEmpty() || !OnSaveDocument(path))
        return false;
    if (replace)
        SetPathName(path);
    m_bModified = false;
    return true;
}

bool CDocument::SaveModified()
{
    if (!m_bModified)
        return true;
    CString prompt;
    prompt.Format("Save changes to %s?", m_strTitle.GetString());
    // Cancel aborts the close, No closes without saving, Yes closes only when the save succeeds.
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL: return false;
    case IDYES: return DoSave(m_strPathName, true);
    default: return true;
    }
}

bool CDocument::CanCloseFrame(CMDIChildWnd* frame)
{
    // A view in another frame keeps the document open, so this frame closes without a question.
    for (CView* v : m_views)
        if (v->GetParentFrame() != frame)
            return true;
    if (!SaveModified())
        return false;
    if (!IsBusy())
        return true;
    // While busy the close is deferred: the frame refuses now and goes when FinishPendingClose
    // completes the close.
    OnCloseDocument();
    return false;
}

std::vector<CMDIChildWnd*> CDocument::Frames() const
{
    std::vector<CMDIChildWnd*> frames;
    for (CView* v : m_views)
        if (CMDIChildWnd* f = v->GetParentFrame(); f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    return frames;
}

void CDocument::OnCloseDocument()
{
    if (IsBusy()) {
        if (!m_bClosePending) {
            m_bClosePending = true;
            for (CMDIChildWnd* f : Frames())
                f->hide();
            StopWork();
        }
        return;
    }
    // m_bClosing stops RemoveView from detaching again while the frames go; Detach runs once
    // below.
    m_bClosing = true;
    m_bClosePending = false;
    for (CMDIChildWnd* f : Frames())
        f->DestroyWindow();
    // Views are gone with their frames (or never existed).
    Detach();
}

void CDocument::FinishPendingClose()
{
    if (m_bClosePending && !IsBusy())
        OnCloseDocument();
}

void CDocument::Detach()
{
    // Out of the template's list at once, so "all documents" no longer
    // counts it; the object itself goes when control returns to the loop.
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
    m_pDocTemplate = nullptr;
    deleteLater();
}

void CDocument::UpdateAllViews(CView* sender, UpdateHint hint)
{
    emit viewsUpdate(sender, hint);
}

void CDocument::SetTitle(const CString& title)
{
    m_strTitle = title;
    emit titleChanged(QString::fromUtf8(title.GetString()));
}

void CDocument::SetPathName(const CString& path, bool addToMRU)
{
    QFileInfo info(QString::fromUtf8(path.GetString()));
    m_strPathName = CString(info.absoluteFilePath().toStdString());
    SetTitle(CString(info.fileName().toStdString()));
    if (addToMRU)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* view)
{
    m_views.push_back(view);
}

void CDocument::RemoveView(CView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    // The document goes with its last view unless a close is already under way.
    if (m_views.empty() && !m_bClosing) {
        m_bClosing = true;
        Detach();
    }
}
