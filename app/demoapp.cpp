#include "app/demoapp.h"
#include "app/imagefiledialog.h"
#include "app/qttranslations.h"

#include "app/aboutdlg.h"
#include "app/mainframe.h"
#include "app/facedb/recogtemplate.h"
#include "platform/base/appdir.h"
#include "app/commandids.h"
#include "app/commands.h"
#include "app/demodoc.h"
#include "platform/ui/doctemplate.h"
#include "app/facedb/facedbtemplates.h"
#include "platform/ui/document.h"
#include "app/registry/moduleregistry.h"
#include "app/services/appservices.h"
#include "app/windowplacement.h"
#include "platform/ui/msgbox.h"
#include "app/facedb/facestore.h"

#include <QApplication>
#include <QIcon>
#include <QPageSetupDialog>

CDemoApp* AfxGetDemoApp()
{
    return static_cast<CDemoApp*>(AfxGetApp());
}

CDemoApp::CDemoApp() : CWinApp("Orvane"), m_services(std::make_unique<CAppServices>())
{
    Q_INIT_RESOURCE(orvane);
    ::RegisterCommands();
    RegisterAppCommands();
    RegisterPictureCommands();
}

CDemoApp::~CDemoApp()
{
    // The frame's windows go before the templates that made them.
    delete GetMainWnd();
    SetMainWnd(nullptr);
}

CMainFrame* CDemoApp::GetMainFrame() const
{
    return static_cast<CMainFrame*>(GetMainWnd());
}

int CDemoApp::GetJpegQuality() const
{
    return m_services->GetJpegQuality();
}

TextToolSettings& CDemoApp::GetTextInfo()
{
    return m_services->TextInfo();
}

bool CDemoApp::InitInstance()
{
    // Data and code are found beside the program file, never in the
    // directory the program happens to be started from.
    m_strAppDir = ::GetAppDir();
    LoadQtTranslations();
    m_strHelpPath = m_strAppDir + "/data/orvane-help.html";
    SetProfilePath(m_strAppDir + "/Orvane.ini");
    LoadStdProfileSettings(9);

    m_pImageTemplate = CreateImageTemplate(*m_services);
    m_services->SetPictureWindowMaker(
        [this](std::unique_ptr<CFaceImage> picture, const CString& title) { OpenPictureWindow(std::move(picture), title); });
    m_ownedTemplates.emplace_back(m_pImageTemplate);
    AddDocTemplate(m_pImageTemplate);
    m_pFaceDBTemplate = CreateFaceDBTemplate(*m_services);
    m_ownedTemplates.emplace_back(m_pFaceDBTemplate);
    m_pFaceBrowseTemplate = CreateFaceBrowseTemplate(*m_services);
    m_ownedTemplates.emplace_back(m_pFaceBrowseTemplate);

    // The program's face: the frame, every picture window and its tab.
    QApplication::setWindowIcon(QIcon(":/icons/orvane.png"));
    auto* frame = new CMainFrame(*m_services);
    if (!frame->Create()) {
        delete frame;
        return false;
    }
    SetMainWnd(frame);
    // An unreadable registry leaves the module menus empty; the user is told
    // once which file it is and why, after the window shows.
    CString registryError;
    const auto firstError = [&registryError] { return registryError.IsEmpty() ? &registryError : nullptr; };
    EnsureModuleRegistry(firstError());
    m_services->SetDetectorModules(ReadModuleMenu(ModuleKind::Detector, firstError()));
    m_pImageTemplate->SetSharedMenu(frame->BuildImageDocMenu());
    frame->SetDefaultMenu(frame->BuildMainMenu());
    m_pFaceDBTemplate->SetSharedMenu(frame->BuildMainMenu(true));
    m_pFaceBrowseTemplate->SetSharedMenu(m_pFaceDBTemplate->GetSharedMenu());

    // A face database change that a kill or power loss interrupted is settled
    // before any window reads the pictures.
    CFaceStore().Recover();

    ReadTextToolSettings(*this, m_services->TextInfo());
    m_services->SetJpegQuality(ReadJpegQuality(*this));
    if (GetProfileInt("Screen", "maximized", 0) != 0)
        frame->showMaximized();
    else
        frame->show();

    if (!m_lpCmdLine.IsEmpty())
        OpenDocumentFile(m_lpCmdLine);

    m_services->SetRecognizerModules(ReadModuleMenu(ModuleKind::Recognizer, firstError()));
    m_pRecogTemplate = CreateRecogTemplate(*m_services);
    m_ownedTemplates.emplace_back(m_pRecogTemplate);
    m_pRecogTemplate->SetSharedMenu(frame->BuildRecognitionDocMenu());
    if (!registryError.IsEmpty())
        AfxMessageBox("无法读取模块注册表,算法选择菜单将为空:\n" + registryError, MB_ICONERROR);
    return true;
}

int CDemoApp::ExitInstance()
{
    return CWinApp::ExitInstance();
}

void CDemoApp::RegisterAppCommands()
{
    OnCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_WINDOW_CLOSE_ALL, [this] { OnCloseAll(); });
    OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    OnCommand(ID_DOWNLOAD_FROM_URL, [this] { OnDownloadFromUrl(); });
}

void CDemoApp::OnFileOpen()
{
    CString name;
    int type = -1;
    if (PromptForFileName(name, 0, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, true, &type))
        OpenDocumentFile(name);
}

CString CDemoApp::GetWebAddress() const
{
    // A reserved example address until the product has its own.
    return GetProfileString("Links", "WebAddress", "https://www.example.com/orvane/");
}

void CDemoApp::OnAppAbout()
{
    CAboutDlg dlg(QString::fromUtf8(GetWebAddress().GetString()), GetMainWnd());
    dlg.exec();
}

void CDemoApp::OnCloseAll()
{
    // Only the registered (image) template: the face windows stay open.
    for (CDocTemplate* t : GetDocTemplates())
        t->CloseAllDocuments();
}

void CDemoApp::OnFilePrintSetup()
{
    QPageSetupDialog dlg(m_services->GetPrinter(), GetMainWnd());
    dlg.exec();
}

void CDemoApp::OpenPictureWindow(std::unique_ptr<CFaceImage> picture, const CString& title)
{
    auto* doc = m_pImageTemplate ? static_cast<CDemoDoc*>(m_pImageTemplate->OpenDocumentFile(CString())) : nullptr;
    if (!doc)
        return;
    doc->SetTitle(title);
    doc->SetPicture(std::move(picture));
    // The view shows a picture only after the refresh.
    doc->RefreshAfterWork();
}
