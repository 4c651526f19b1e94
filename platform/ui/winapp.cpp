/*
 * Runs the application object: one global instance reached through AfxGetApp, handlers for File
 * New, Exit and the recent-file range registered at construction, and document opening through the
 * registered templates, the first of which makes new documents. Profile values live in an INI file
 * set by SetProfilePath; before that, reads return their defaults and writes are dropped. The
 * recent-file list exists only after LoadStdProfileSettings, and ExitInstance writes it back to
 * the profile and syncs the file.
 */
#include "platform/ui/winapp.h"

#include "platform/ui/doctemplate.h"
#include "platform/ui/document.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/mdiframewnd.h"
#include "platform/ui/recentfilelist.h"
#include "platform/ui/stdcmdids.h"
#include "platform/ui/view.h"

#include <QSettings>

namespace {
CWinApp* g_app = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWinApp::CWinApp(const CString& appName) : m_pszAppName(appName)
{
    // The last instance constructed becomes the global one; the destructor clears it only while it
    // is still this instance.
    g_app = this;
    OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommand(ID_APP_EXIT, [this] {
        // Exit only closes the main window, and does nothing while none is set.
        if (m_pMainWnd)
            m_pMainWnd->close();
    });
    OnCommandRange(
        ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST,
        [this](unsigned id) {
            // Ids map to list positions: ID_FILE_MRU_FILE1 + 2 opens entry 2.
            int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
            // An id past the end of a shorter list, or no list at all, does nothing.
            if (!m_pRecentFileList || index >= static_cast<int>(m_pRecentFileList->Entries().size()))
                return;
            CString path = m_pRecentFileList->Entries()[index];
            // A file that no longer opens leaves the list, as it would mislead.
            if (!OpenDocumentFile(path))
                m_pRecentFileList->Remove(index);
        },
        [this](CCmdUI& ui) {
            int index = static_cast<int>(ui.m_nID - ID_FILE_MRU_FILE1);
            // The update handler disables items that have no entry behind them.
            ui.Enable(m_pRecentFileList && index < static_cast<int>(m_pRecentFileList->Entries().size()));
        });
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::ExitInstance()
{
    // The list is written only when both the profile and the list exist.
    if (m_profile && m_pRecentFileList)
        m_pRecentFileList->WriteList(*m_profile);
    FlushProfile();
    return 0;
}

void CWinApp::AddDocTemplate(CDocTemplate* tmpl)
{
    m_templates.push_back(tmpl);
}

void CWinApp::OnFileNew()
{
    // File New opens the first template with an empty path; nothing happens without templates.
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(CString());
}

CDocument* CWinApp::OpenDocumentFile(const CString& path)
{
    if (m_templates.empty())
        return nullptr;
    // Each template is asked for a document already open under the path; one found has its first
    // view's frame activated and no second copy is made.
    for (CDocTemplate* t : m_templates)
        if (CDocument* open = t->FindDocument(path)) {
            if (CView* v = open->GetFirstView())
                if (CMDIChildWnd* f = v->GetParentFrame())
                    f->MDIActivate();
            return open;
        }
    // Otherwise the first template opens the file.
    return m_templates.front()->OpenDocumentFile(path);
}

void CWinApp::CloseAllDocuments()
{
    for (CDocTemplate* t : m_templates)
        t->CloseAllDocuments();
}

void CWinApp::SetProfilePath(const CString& iniPath)
{
    m_profile = std::make_unique<QSettings>(QString::fromUtf8(iniPath.GetString()), QSettings::IniFormat);
}

std::optional<int> CWinApp::ProfileInt(const char* section, const char* key) const
{
    if (!m_profile)
        return std::nullopt;
    bool ok = false;
    // Stored as "section/key"; a value that does not convert to an int counts as absent, so
    // GetProfileInt returns the default and HasProfileInt false.
    const int v = m_profile->value(QString("%1/%2").arg(section, key)).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

int CWinApp::GetProfileInt(const char* section, const char* key, int defaultValue) const
{
    return ProfileInt(section, key).value_or(defaultValue);
}

bool CWinApp::HasProfileInt(const char* section, const char* key) const
{
    return ProfileInt(section, key).has_value();
}

CString CWinApp::GetProfileString(const char* section, const char* key, const char* defaultValue) const
{
    if (!m_profile)
        return CString(defaultValue);
    QVariant v = m_profile->value(QString("%1/%2").arg(section, key));
    // Any stored value is read back as text; an absent key gives the default.
    return v.isValid() ? CString(v.toString().toStdString()) : CString(defaultValue);
}

void CWinApp::WriteProfileInt(const char* section, const char* key, int value)
{
    if (m_profile)
        m_profile->setValue(QString("%1/%2").arg(section, key), value);
}

void CWinApp::WriteProfileString(const char* section, const char* key, const CString& value)
{
    if (m_profile)
        m_profile->setValue(QString("%1/%2").arg(section, key), QString::fromUtf8(value.GetString()));
}

void CWinApp::FlushProfile()
{
    if (m_profile)
        m_profile->sync();
}

void CWinApp::LoadStdProfileSettings(int maxMRU)
{
    // Replaces any list already loaded; entries are read only when a profile is set, so this
    // belongs after SetProfilePath.
    m_pRecentFileList = std::make_unique<CRecentFileList>(maxMRU);
    if (m_profile)
        m_pRecentFileList->ReadList(*m_profile);
}

void CWinApp::AddToRecentFileList(const CString& path)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

void CWinApp::UpdateRecentFileMenu(QMenu* popup)
{
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(popup);
}
