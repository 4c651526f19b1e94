// CDocTemplate: makes documents of one kind with their frame and view, and
// carries the menu shown while one of its frames is active.
#pragma once

#include "platform/base/cstring.h"

#include <functional>
#include <vector>

class QMenu;
class CDocument;
class CMDIChildWnd;
class CView;

class CDocTemplate {
public:
    using DocFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CMDIChildWnd*()>;
    using ViewFactory = std::function<CView*()>;

    // docString: "\nName\nFileNewName\n..." as the framework's template
    // strings; field 1 names untitled documents ("Orvane1", "Orvane2", ...).
    CDocTemplate(unsigned resourceId, const CString& docString, DocFactory makeDoc,
                 FrameFactory makeFrame, ViewFactory makeView);
    ~CDocTemplate();

    // An empty path makes a new, untitled document (File New); otherwise the
    // file is opened. Null when the document could not be made or opened;
    // its window is then closed again.
    CDocument* OpenDocumentFile(const CString& path, bool makeVisible = true);

    CDocument* CreateNewDocument();
    CMDIChildWnd* CreateNewFrame(CDocument* doc);
    void InitialUpdateFrame(CMDIChildWnd* frame, CDocument* doc, bool makeVisible = true);
    CView* CreateView() const { return m_makeView ? m_makeView() : nullptr; }

    // Closes every document of this template without asking.
    void CloseAllDocuments();
    const std::vector<CDocument*>& GetDocuments() const { return m_docs; }
    CDocument* FindDocument(const CString& path) const;

    CString GetDocString(int index) const;
    unsigned GetResourceID() const { return m_nIDResource; }

    // The menu bar shown while a frame of this template is active; the
    // template does not own it.
    QMenu* GetSharedMenu() const { return m_hMenuShared; }
    void SetSharedMenu(QMenu* menu) { m_hMenuShared = menu; }

    void RemoveDocument(CDocument* doc);

private:
    QMenu* m_hMenuShared = nullptr;
    void SetDefaultTitle(CDocument* doc);

    unsigned m_nIDResource;
    CString m_strDocStrings;
    DocFactory m_makeDoc;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    std::vector<CDocument*> m_docs;
    int m_nUntitledCount = 0;
};
