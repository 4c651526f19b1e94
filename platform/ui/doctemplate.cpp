/*
 * Makes a document, then its child frame through the factories, then has the document start empty
 * or read a file. m_docs tracks the documents made here without owning them: a document leaves it
 * through RemoveDocument when destroyed or detached, and the template clears each back-pointer
 * when it goes itself.
 */
#include "platform/ui/doctemplate.h"

#include "platform/ui/document.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/mdiframewnd.h"
#include "platform/ui/view.h"
#include "platform/ui/winapp.h"

#include <QFileInfo>
#include <QMdiArea>

#include <algorithm>

CDocTemplate::CDocTemplate(unsigned resourceId, const CString& docString, DocFactory makeDoc,
                           FrameFactory makeFrame, ViewFactory makeView)
    : m_nIDResource(resourceId), m_strDocStrings(docString), m_makeDoc(std::move(makeDoc)),
      m_makeFrame(std::move(makeFrame)), m_makeView(std::move(makeView))
{
}

CDocTemplate::~CDocTemplate()
{
    for (CDocument* d : m_docs)
        d->SetDocTemplate(nullptr);
}

CString CDocTemplate::GetDocString(int index) const
{
    int start = 0;
    for (int i = 0; i < index; ++i) {
        // Fields split on "\n": in "\nOrvane\n..." field 0 is empty and field 1 is "Orvane"; an
        // index past the last field gives an empty string.
        start = m_strDocStrings.Find('\n', start);
        if (start < 0)
            return CString();
        ++start;
    }
    int end = m_strDocStrings.Find('\n', start);
    return end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
}

CDocument* CDocTemplate::CreateNewDocument()
{
    CDocument* doc = m_makeDoc ? m_makeDoc() : nullptr;
    if (!doc)
        return nullptr;
    doc->SetDocTemplate(this);
    m_docs.push_back(doc);
    return doc;
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), doc), m_docs.end());
}

CMDIChildWnd* CDocTemplate::CreateNewFrame(CDocument* doc)
{
    CMDIFrameWnd* main = AfxGetMainWnd();
    // Without a frame factory a plain CMDIChildWnd is used; a frame that cannot make its client is
    // deleted before reaching the MDI area.
    CMDIChildWnd* frame = m_makeFrame ? m_makeFrame() : new CMDIChildWnd;
    frame->SetDocTemplate(this);
    if (!frame->OnCreateClient(doc)) {
        delete frame;
        return nullptr;
    }
    if (main)
        main->MdiArea()->addSubWindow(frame);
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CMDIChildWnd* frame, CDocument* doc, bool makeVisible)
{
    frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* doc)
{
    CString name = GetDocString(1);
    if (name.IsEmpty())
        name = "Untitled";
    CString title;
    // The counter only grows, so a number is not reused after an untitled document closes.
    title.Format("%s%d", name.GetString(), ++m_nUntitledCount);
    doc->SetTitle(title);
}

CDocument* CDocTemplate::OpenDocumentFile(const CString& path, bool makeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    CMDIChildWnd* frame = CreateNewFrame(doc);
    if (!frame) {
        // The document already carries this template, so its destructor takes it out of m_docs.
        delete doc;
        return nullptr;
    }
    if (path.IsEmpty()) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            frame->DestroyWindow();
            return nullptr;
        }
    } else {
        if (!doc->OnOpenDocument(path)) {
            frame->DestroyWindow();
            return nullptr;
        }
        // Recorded only after a successful read; SetPathName stores the path absolute, which
        // FindDocument compares against.
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

CDocument* CDocTemplate::FindDocument(const CString& path) const
{
    // Untitled documents have an empty path and never match.
    QString wanted = QFileInfo(QString::fromUtf8(path.GetString())).absoluteFilePath();
    for (CDocument* d : m_docs)
        if (!d->GetPathName().IsEmpty() && QString::fromUtf8(d->GetPathName().GetString()) == wanted)
            return d;
    return nullptr;
}

void CDocTemplate::CloseAllDocuments()
{
    // A copy is walked because closing a document can remove it from m_docs.
    std::vector<CDocument*> docs = m_docs;
    for (CDocument* d : docs)
        d->OnCloseDocument();
}
