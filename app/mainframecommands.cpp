// The main frame's own commands: full screen, the control bars, the window
// arrangement, the single face windows, help, the web links and the update.
#include "app/mainframe.h"

#include "app/acquire/acquirecommands.h"
#include "app/commandids.h"
#include "app/demoapp.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/document.h"
#include "app/helpwindow.h"
#include "app/services/appservices.h"
#include "platform/ui/mdiarrange.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/openlink.h"
#include "platform/ui/statusbar.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QProcess>
#include <QToolBar>
#include <QUrl>

namespace {
// Reserved example address until the product has its own.
const char* const kDefaultSupportMail = "support@example.com";
}  // namespace

// Each OnCommand pairs an id with its action and, optionally, an update lambda that sets that
// command's check or enable state.
void CMainFrame::RegisterCommands()
{
    OnCommand(ID_VIEW_FULLSCREEN, [this] { OnViewFullScreen(); }, [this](CCmdUI& ui) { ui.SetCheck(m_bFullScreen); });
    OnCommand(ID_MENU_STYLE_DEFAULT, [this] { SetMenuStyle(0); });
    OnCommand(ID_MENU_STYLE_XP, [this] { SetMenuStyle(1); });
    // The update lambdas test the pointer before reading visibility. RegisterCommands runs in the
    // constructor, and the bars are created only later, in Create.
    OnCommand(
        ID_VIEW_HISTOGRAM, [this] { ToggleHistogramBar(); },
        [this](CCmdUI& ui) { ui.SetCheck(m_wndHistogramBar && m_wndHistogramBar->isVisible()); });
    OnCommand(
        ID_VIEW_TOOLBAR, [this] { m_wndToolBar->setVisible(!m_wndToolBar->isVisible()); },
        [this](CCmdUI& ui) { ui.SetCheck(m_wndToolBar && m_wndToolBar->isVisible()); });
    OnCommand(
        ID_VIEW_STATUS_BAR, [this] { m_wndStatusBar->setVisible(!m_wndStatusBar->isVisible()); },
        [this](CCmdUI& ui) { ui.SetCheck(m_wndStatusBar && m_wndStatusBar->isVisible()); });
    OnCommand(ID_WINDOW_CASCADE, [this] { CascadeSubWindows(MdiArea()); });
    OnCommand(ID_WINDOW_TILE_HORZ, [this] { TileSubWindows(MdiArea()); });

    // Without its template (the face windows not built in) a command stays off.
    using FaceWindow = CAppServices::FaceWindow;
    // Manage and recognize stay disabled while their window is recorded as open. Browse has no
    // such record, so only its template decides whether it is enabled.
    OnCommand(ID_FACEDB_MANAGE, [this] { OpenSingleWindow(ID_FACEDB_MANAGE); }, [this](CCmdUI& ui) {
        ui.Enable(SingleWindowTemplate(ID_FACEDB_MANAGE) && !m_services.IsFaceWindowOpen(FaceWindow::Database));
    });
    OnCommand(ID_FACEDB_BROWSE, [this] { OpenSingleWindow(ID_FACEDB_BROWSE); },
              [](CCmdUI& ui) { ui.Enable(SingleWindowTemplate(ID_FACEDB_BROWSE) != nullptr); });
    OnCommand(ID_FACE_RECOGNIZE, [this] { OpenSingleWindow(ID_FACE_RECOGNIZE); }, [this](CCmdUI& ui) {
        ui.Enable(SingleWindowTemplate(ID_FACE_RECOGNIZE) && !m_services.IsFaceWindowOpen(FaceWindow::Recognition));
    });

    OnCommand(ID_HELP_FINDER, [this] { OnHelpFinder(); });
    OnCommand(ID_HELP_FORUM, [this] { OnHelpForum(); });
    OnCommand(ID_HELP_FEEDBACK, [this] { OnHelpSendFeedback(); });
    OnCommand(ID_PROGRAM_UPGRADE, [this] { OnProgramUpgrade(); });

    // The acquire commands register through this callback, which forwards to the frame's own
    // OnCommand table.
    m_pAcquire = new CAcquireCommands(
        this, m_services, [this](unsigned id, std::function<void()> run, UpdateHandler update) {
            OnCommand(id, std::move(run), std::move(update));
        });
}

void CMainFrame::OnViewFullScreen()
{
    if (!m_bFullScreen) {
        // Read before showFullScreen changes the state. Leaving full screen restores it, and
        // SaveSettings writes it when the frame is closed during full screen.
        m_bMaximizedBeforeFullScreen = isMaximized();
        showFullScreen();
        // The active child is maximised inside the MDI area so that the picture fills the screen.
        if (CMDIChildWnd* child = MDIGetActive())
            child->MDIMaximize();
        m_wndToolBar->hide();
        m_wndStatusBar->hide();
    } else {
        if (m_bMaximizedBeforeFullScreen)
            showMaximized();
        else
            showNormal();
        m_wndToolBar->show();
        m_wndStatusBar->show();
    }
    // Toggled after either branch, so the next call takes the other path.
    m_bFullScreen = !m_bFullScreen;
}

CDocTemplate* CMainFrame::SingleWindowTemplate(unsigned id)
{
    CDemoApp* app = AfxGetDemoApp();
    if (!app)
        return nullptr;
    switch (id) {
    case ID_FACEDB_MANAGE: return app->FaceDBTemplate();
    case ID_FACEDB_BROWSE: return app->FaceBrowseTemplate();
    // Every id other than the two database ids falls here, ID_FACE_RECOGNIZE included.
    default: return app->RecogTemplate();
    }
}

CDocument* CMainFrame::OpenSingleWindow(unsigned id)
{
    CDocTemplate* tmpl = SingleWindowTemplate(id);
    if (!tmpl)
        return nullptr;
    CDocument* doc = tmpl->OpenDocumentFile(CString());
    if (!doc)
        return nullptr;
    // Only browse and recognize get a title here; manage keeps the one its document has.
    if (id == ID_FACEDB_BROWSE)
        doc->SetTitle("浏览人脸数据库");
    else if (id == ID_FACE_RECOGNIZE)
        doc->SetTitle("人脸识别");
    if (CMDIChildWnd* child = MDIGetActive(); child && !child->isMaximized())
        child->MDIMaximize();
    // Only these two are recorded. The update lambdas and the face-window opener set in the
    // constructor rely on this record.
    if (id == ID_FACEDB_MANAGE)
        m_services.SetFaceWindow(CAppServices::FaceWindow::Database, doc);
    else if (id == ID_FACE_RECOGNIZE)
        m_services.SetFaceWindow(CAppServices::FaceWindow::Recognition, doc);
    return doc;
}

void CMainFrame::OnHelpFinder()
{
    CDemoApp* app = AfxGetDemoApp();
    CHelpWindow::Show(QString::fromUtf8(app->GetHelpPath().GetString()), this);
}

void CMainFrame::OnHelpForum()
{
    CDemoApp* app = AfxGetDemoApp();
    OpenLink(QString::fromUtf8(app->GetWebAddress().GetString()));
}

void CMainFrame::OnHelpSendFeedback()
{
    CDemoApp* app = AfxGetDemoApp();
    // The address comes from the profile's Links/SupportMail entry, with the default used when the
    // entry is absent.
    QString mail = QString::fromUtf8(app->GetProfileString("Links", "SupportMail", kDefaultSupportMail).GetString());
    QUrl url;
    url.setScheme("mailto");
    url.setPath(mail);
    // The subject is percent-encoded as UTF-8, and FullyEncoded keeps it encoded in the final
    // mailto string.
    url.setQuery("subject=" + QString::fromUtf8(QUrl::toPercentEncoding("提交建议和BUG")));
    OpenLink(url.toString(QUrl::FullyEncoded));
}

void CMainFrame::OnProgramUpgrade()
{
    CDemoApp* app = AfxGetDemoApp();
    QString dir = QString::fromUtf8(app->GetAppDir().GetString());
    QString updater = dir + "/updater";
    QFileInfo info(updater);
    // Started as a program with its (empty) argument list, never through a shell.
    if (!info.isFile() || !info.isExecutable() || !QProcess::startDetached(updater, {}, dir)) {
        CString text;
        text.Format("无法启动升级程序:\n%s", updater.toUtf8().constData());
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    }
}
