// CWinApp: the application object. Holds the document templates, the main
// window, the profile (an INI file) and the recent-file list, and handles the
// framework's application commands (File New, the recent files, Exit).
#pragma once

#include "platform/ui/cmdtarget.h"
#include "platform/base/cstring.h"

#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QSettings;
class CDocTemplate;
class CDocument;
class CMDIFrameWnd;
class CRecentFileList;

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const CString& appName);
    ~CWinApp() override;

    virtual bool InitInstance() { return true; }
    // Saves the recent-file list and closes the profile.
    virtual int ExitInstance();

    // Registered templates serve File New, File Open and the recent files.
    void AddDocTemplate(CDocTemplate* tmpl);
    const std::vector<CDocTemplate*>& GetDocTemplates() const { return m_templates; }
    // Activates the document when that file is open already.
    virtual CDocument* OpenDocumentFile(const CString& path);
    void CloseAllDocuments();

    // The profile file; every read and write goes through these.
    void SetProfilePath(const CString& iniPath);
    int GetProfileInt(const char* section, const char* key, int defaultValue) const;
    // The profile holds a number under the key (GetProfileInt reads it, not
    // its default).
    bool HasProfileInt(const char* section, const char* key) const;
    CString GetProfileString(const char* section, const char* key, const char* defaultValue) const;
    void WriteProfileInt(const char* section, const char* key, int value);
    void WriteProfileString(const char* section, const char* key, const CString& value);
    // Writes pending profile values to disk.
    void FlushProfile();

    // Loads the recent-file list of maxMRU entries from the profile.
    void LoadStdProfileSettings(int maxMRU = 4);
    void AddToRecentFileList(const CString& path);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    // Fills the recent-file items of a popup that holds the first one.
    void UpdateRecentFileMenu(QMenu* popup);

    const CString& GetAppName() const { return m_pszAppName; }
    // The main window; the application does not own it.
    CMDIFrameWnd* GetMainWnd() const { return m_pMainWnd; }
    void SetMainWnd(CMDIFrameWnd* frame) { m_pMainWnd = frame; }

protected:
    void OnFileNew();

private:
    // The number the profile holds under the key, if any.
    std::optional<int> ProfileInt(const char* section, const char* key) const;

    CString m_pszAppName;
    CMDIFrameWnd* m_pMainWnd = nullptr;
    std::vector<CDocTemplate*> m_templates;
    std::unique_ptr<QSettings> m_profile;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
};

CWinApp* AfxGetApp();
