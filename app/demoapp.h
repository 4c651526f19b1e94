// CDemoApp: the application object of Orvane: start-up, settings, the
// document templates and the application's own commands.
#pragma once

#include "app/textsettings.h"
#include "platform/ui/winapp.h"

#include <memory>

class CAppServices;
class CFaceImage;
class CDocTemplate;
class CMainFrame;

class CDemoApp : public CWinApp {
public:
    CDemoApp();
    ~CDemoApp() override;

    bool InitInstance() override;
    int ExitInstance() override;

    CString GetAppDir() const { return m_strAppDir; }
    CMainFrame* GetMainFrame() const;
    CAppServices& Services() { return *m_services; }

    // Image file types (imagefiletypes.cpp).
    static int FilterIndexOfType(int type, bool open);
    static int TypeOfFilterIndex(int index, bool open);
    static CString ExtensionsOfType(int type);
    static CString DescriptionOfType(int type);
    static bool CanSaveType(int type);
    static CString BuildFilterString(bool open);
    bool PromptForFileName(CString& fileName, unsigned titleId, unsigned flags, bool open, int* type);

    // The four templates: image documents (the one registered for File New
    // and Open), face database management, face database browsing, recognition.
    CDocTemplate* ImageTemplate() const { return m_pImageTemplate; }
    CDocTemplate* FaceDBTemplate() const { return m_pFaceDBTemplate; }
    CDocTemplate* FaceBrowseTemplate() const { return m_pFaceBrowseTemplate; }
    CDocTemplate* RecogTemplate() const { return m_pRecogTemplate; }
    // The JPEG quality and text tool of the profile live in the services.
    int GetJpegQuality() const;
    TextToolSettings& GetTextInfo();
    const CString& GetHelpPath() const { return m_strHelpPath; }
    // The product's web address ("Links"/"WebAddress" of the profile).
    CString GetWebAddress() const;
    // Everything behind the program name, as one text; set before InitInstance.
    void SetCommandLine(const CString& commandLine) { m_lpCmdLine = commandLine; }

private:
    void RegisterAppCommands();
    void RegisterPictureCommands();
    void OnFileOpen();
    void OnAppAbout();
    void OnCloseAll();
    void OnFilePrintSetup();
    void OpenPictureWindow(std::unique_ptr<CFaceImage> picture, const CString& title);
    // "下载图像": a picture from an address, one document per frame
    // (acquire/downloadcommand.cpp).
    void OnDownloadFromUrl();
    // The built-in pictures, the computed pattern and the two demonstration
    // files written in the current directory (builtinpictures.cpp).
    void OnCreateFromArray();
    static bool OnMultipageTif();
    static bool OnAnimatedGif();

    // First made, last gone: documents and windows use it while they live.
    std::unique_ptr<CAppServices> m_services;
    CDocTemplate* m_pImageTemplate = nullptr;
    CDocTemplate* m_pFaceDBTemplate = nullptr;
    CDocTemplate* m_pFaceBrowseTemplate = nullptr;
    CDocTemplate* m_pRecogTemplate = nullptr;
    CString m_strAppDir;
    CString m_strHelpPath;
    CString m_lpCmdLine;
    std::vector<std::unique_ptr<CDocTemplate>> m_ownedTemplates;
};

CDemoApp* AfxGetDemoApp();

// The image template: CDemoDoc in CChildFrame with CDemoView (imagetemplate.cpp).
CDocTemplate* CreateImageTemplate(CAppServices& services);
// The content of the floating histogram bar (imagetemplate.cpp).
class QWidget;
QWidget* CreateHistogramBar(QWidget* parent);
