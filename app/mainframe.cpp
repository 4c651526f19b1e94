#include "app/mainframe.h"

#include "app/acquire/acquirecommands.h"
#include "platform/ui/mdichildwnd.h"

#include "platform/ui/bandprogressctrl.h"
#include "app/busyindicator.h"
#include "app/commandids.h"
#include "app/demoapp.h"
#include "app/demodoc.h"
#include "app/mdibackground.h"
#include "app/services/appservices.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/uithread.h"
#include "app/windowplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QToolBar>
#include <QUrl>

namespace {
const StatusPane kIndicators[] = {
    {ID_SEPARATOR, ""},
    {59142, " "},
    {59143, "                            "},
    {59144, "        "},
    {59145, "                            "},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
};
}  // namespace

CMainFrame* AfxGetMainFrame()
{
    return qobject_cast<CMainFrame*>(AfxGetMainWnd());
}

CMainFrame::CMainFrame(CAppServices& services) : m_services(services)
{
    SetTitle("OrvaneV5.0");
    RegisterCommands();
    connect(&m_services, &CAppServices::commandsChanged, this, &CMainFrame::RequestUpdateUI);
    connect(&m_services.Jobs(), &CJobRunner::jobEnded, this, &CMainFrame::RequestUpdateUI);
    m_services.SetFaceWindowOpener([this](CAppServices::FaceWindow window) {
        OpenSingleWindow(window == CAppServices::FaceWindow::Database ? ID_FACEDB_MANAGE : ID_FACE_RECOGNIZE);
    });
}

CMainFrame::~CMainFrame()
{
    for (QMenu* m : m_menus)
        delete m;
}

bool CMainFrame::Create()
{
    CreateToolBar();
    CreateStatusBar();
    CreateBusyBar();
    CreateHistogramBar();
    m_bFullScreen = false;
    RestoreWindowRect();
    AttachClientPane();
    InstallAccelerators();
    setAcceptDrops(true);
    return true;
}

void CMainFrame::CreateStatusBar()
{
    m_wndStatusBar = new CStatusBar(this);
    m_wndStatusBar->SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)));
    m_wndStatusBar->SetPaneText(0, "Ready");
    setStatusBar(m_wndStatusBar);
    m_services.SetStatusBar(m_wndStatusBar);
    connect(this, &CMDIFrameWnd::activeChildChanged, this, &CMainFrame::ShowPicturePanes);
}

void CMainFrame::ShowPicturePanes(CMDIChildWnd* active)
{
    // Type and size belong to the current picture window; the face windows
    // have none, and their elapsed time in pane 2 stays. Focus leaving for a
    // dialog changes nothing.
    auto* child = qobject_cast<CMDIChildWnd*>(MdiArea()->currentSubWindow());
    if (auto* doc = child ? dynamic_cast<CDemoDoc*>(child->GetActiveDocument()) : nullptr) {
        if (child == active)
            doc->UpdateStatusBar();
        return;
    }
    m_wndStatusBar->SetPaneText(3, "");
    m_wndStatusBar->SetPaneText(4, "");
}

void CMainFrame::CreateBusyBar()
{
    m_wndBusyBar = new CBandProgressCtrl(m_wndStatusBar);
    m_wndBusyBar->setGeometry(0, 0, 1, 1);
    m_wndBusyBar->SetBkColor(RGB(20, 180, 100));
    m_wndBusyBar->SetBarColors({RGB(10, 128, 200), RGB(60, 255, 255), RGB(10, 128, 200)});
    m_wndBusyBar->hide();
    m_wndBusyBar->SetRange(0, 300);
    m_pBusy = new CBusyIndicator(m_wndBusyBar, this);
    m_services.SetBusyBar(this, [this](unsigned id) { ShowBusyIndicator(id); },
                          [this](unsigned id) { HideBusyIndicator(id); });
    // The bar lies over pane 0 wherever the layout puts that pane.
    m_wndStatusBar->Pane(0)->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (m_wndStatusBar && watched == m_wndStatusBar->Pane(0) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        m_wndBusyBar->setGeometry(m_wndStatusBar->GetItemRect(0));
    return CMDIFrameWnd::eventFilter(watched, event);
}

void CMainFrame::CreateHistogramBar()
{
    m_wndHistogramBar = new QDockWidget("直方图", this);
    m_wndHistogramBar->setObjectName("HistogramBar");
    m_wndHistogramBar->setAllowedAreas(Qt::NoDockWidgetArea);
    m_wndHistogramBar->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                   QDockWidget::DockWidgetFloatable);
    if (QWidget* content = ::CreateHistogramBar(m_wndHistogramBar))
        m_wndHistogramBar->setWidget(content);
    addDockWidget(Qt::TopDockWidgetArea, m_wndHistogramBar);
    m_services.SetHistogramBar(m_wndHistogramBar);
    m_wndHistogramBar->setFloating(true);
    m_wndHistogramBar->hide();
    connect(m_wndHistogramBar, &QDockWidget::visibilityChanged, this, [this] { RequestUpdateUI(); });
}

void CMainFrame::AttachClientPane()
{
    m_wndClientPane.SetBackground(MakeMdiBackground(MdiArea()->palette().color(QPalette::Dark)));
    if (CDemoApp* app = AfxGetDemoApp())
        m_wndClientPane.SetCaption(BackgroundCaption(QString::fromUtf8(app->GetWebAddress().GetString())));
    m_wndClientPane.AttachToFrame(this);
}

void CMainFrame::RestoreWindowRect()
{
    CDemoApp* app = AfxGetDemoApp();
    if (!app)
        return;
    SavedWindowRect saved = ReadWindowRect(*app);
    QList<QRect> screens;
    for (QScreen* s : QGuiApplication::screens())
        screens.append(s->geometry());
    if (IsUsableWindowRect(saved, screens)) {
        const CRect& r = saved.rect;
        setGeometry(r.left, r.top, r.Width(), r.Height());
    } else {
        resize(850, 650);
    }
}

void CMainFrame::ToggleHistogramBar()
{
    if (m_wndHistogramBar->isVisible()) {
        m_wndHistogramBar->hide();
        return;
    }
    // It first floats near the frame's top right corner, where the frame
    // is now; later the user's own placement stays. Placed once shown: a
    // window manager places a floating bar that was moved while hidden.
    m_wndHistogramBar->show();
    if (!m_bHistogramPlaced) {
        QRect frame = frameGeometry();
        m_wndHistogramBar->move(frame.right() - 300, frame.top() + 80);
        m_bHistogramPlaced = true;
    }
}

void CMainFrame::ShowBusyIndicator(unsigned id)
{
    if (!IsUiThread()) {
        PostToUi(this, [this, id] { ShowBusyIndicator(id); });
        return;
    }
    m_pBusy->Show(id);
    m_wndBusyBar->setGeometry(m_wndStatusBar->GetItemRect(0));
    m_wndBusyBar->raise();
}

void CMainFrame::HideBusyIndicator(unsigned id)
{
    if (!IsUiThread()) {
        PostToUi(this, [this, id] { HideBusyIndicator(id); });
        return;
    }
    m_pBusy->Hide(id);
}

void CMainFrame::SaveSettings()
{
    CDemoApp* app = AfxGetDemoApp();
    if (!app)
        return;
    Qt::WindowStates state = windowState();
    bool maximized = m_bFullScreen ? m_bMaximizedBeforeFullScreen : bool(state & Qt::WindowMaximized);
    app->WriteProfileInt("Screen", "maximized", maximized ? 1 : 0);
    if (!(state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        // The client area, as restoring places it: a window manager puts
        // its title bar above that, so saving the outer rectangle would
        // move the window up by a title bar at every start.
        QRect g = geometry();
        QSize screen = this->screen() ? this->screen()->size() : QSize(1024, 768);
        WriteWindowRect(*app, RectToSave(CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height()),
                                         screen.width(), screen.height()));
    }
    WriteTextToolSettings(*app, m_services.TextInfo());
    WriteJpegQuality(*app, m_services.GetJpegQuality());
    app->FlushProfile();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    SaveSettings();
    // A document may refuse (a save question answered with Cancel), or still
    // finish its work: then the frame stays, and in the second case it
    // closes itself once that work has ended.
    if (CloseChildFrames() != CloseResult::Closed) {
        event->ignore();
        return;
    }
    event->accept();
    // Only now: a close the user cancels leaves the scanner usable.
    m_pAcquire->EndSession();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    CDemoApp* app = AfxGetDemoApp();
    if (!app)
        return;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            app->OpenDocumentFile(CString(url.toLocalFile().toStdString()));
    event->acceptProposedAction();
}
