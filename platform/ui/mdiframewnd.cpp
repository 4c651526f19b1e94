#include "platform/ui/mdiframewnd.h"

#include "platform/ui/commandtable.h"
#include "platform/ui/document.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/menubuild.h"
#include "platform/ui/selectwindowdlg.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/stdcmdids.h"
#include "platform/ui/view.h"
#include "platform/ui/winapp.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

namespace {
CMDIFrameWnd* g_mainWnd = nullptr;
// Marks the separator and entries of the window list, which are rebuilt.
const char* const kWindowListProperty = "orvaneWindowList";
const size_t kListedChildren = ID_WINDOW_CHILD_LAST - ID_WINDOW_CHILD_FIRST + 1;

bool IsArrangeCommand(unsigned id)
{
    return id >= ID_WINDOW_NEW && id <= ID_WINDOW_TILE_VERT;
}

// The key an item's text names after its tab ("打开(&O)...\tCtrl+O"), for
// the items of a menu and its popups; the first item naming a key keeps it.
void CollectShownKeys(const QMenu* menu, std::map<QKeySequence, unsigned>& keys)
{
    for (const QAction* a : menu->actions()) {
        if (const QMenu* popup = a->menu()) {
            CollectShownKeys(popup, keys);
            continue;
        }
        // A window's title in the window list is no key.
        if (a->property(kWindowListProperty).toBool())
            continue;
        const unsigned id = CommandIdOf(a);
        const qsizetype tab = a->text().lastIndexOf('\t');
        if (!id || tab < 0)
            continue;
        QKeySequence key(a->text().mid(tab + 1), QKeySequence::PortableText);
        if (!key.isEmpty())
            keys.emplace(key, id);
    }
}
}  // namespace

CMDIFrameWnd* AfxGetMainWnd()
{
    return g_mainWnd;
}

CMDIFrameWnd::CMDIFrameWnd() : m_pMdiArea(new QMdiArea(this))
{
    g_mainWnd = this;
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMDIFrameWnd::OnActiveSubWindowChanged);
    // The window list's entries activate their window.
    OnCommandRange(
        ID_WINDOW_CHILD_FIRST, ID_WINDOW_CHILD_LAST,
        [this](unsigned id) {
            std::vector<CMDIChildWnd*> listed = GetListedChildFrames();
            size_t n = id - ID_WINDOW_CHILD_FIRST;
            if (n >= listed.size())
                return;
            if (listed[n]->isMinimized())
                listed[n]->showNormal();
            listed[n]->MDIActivate();
        },
        [this](CCmdUI& ui) {
            std::vector<CMDIChildWnd*> listed = GetListedChildFrames();
            size_t n = ui.m_nID - ID_WINDOW_CHILD_FIRST;
            ui.Enable(n < listed.size());
            // The current child, not the active one: the area has no active
            // child while focus is outside it.
            ui.SetCheck(n < listed.size() && listed[n] == m_pMdiArea->currentSubWindow());
        });
    OnCommand(ID_WINDOW_MORE, [this] { OnWindowMore(); });
    InstallWindowSwitchKeys();
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    // Children still signal while ~QWidget tears them down (the MDI area
    // activates, bars hide): none of that may reach this frame any more.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    if (g_mainWnd == this)
        g_mainWnd = nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    return qobject_cast<CMDIChildWnd*>(m_pMdiArea->activeSubWindow());
}

CView* CMDIFrameWnd::GetActiveView() const
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
}

CDocument* CMDIFrameWnd::GetActiveDocument() const
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : nullptr;
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const
{
    std::vector<CMDIChildWnd*> frames;
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList())
        if (auto* f = qobject_cast<CMDIChildWnd*>(sub))
            frames.push_back(f);
    return frames;
}

CMDIFrameWnd::CloseResult CMDIFrameWnd::CloseChildFrames()
{
    m_bClosePending = false;
    std::vector<CDocument*> waiting;
    for (CMDIChildWnd* child : GetChildFrames()) {
        if (child->close())
            continue;
        CDocument* doc = child->GetActiveDocument();
        if (!doc || !doc->IsClosePending())
            return CloseResult::Refused;
        waiting.push_back(doc);
    }
    if (waiting.empty())
        return CloseResult::Closed;
    m_bClosePending = true;
    for (CDocument* doc : waiting)
        connect(doc, &QObject::destroyed, this, &CMDIFrameWnd::RetryClose,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    return CloseResult::Waiting;
}

void CMDIFrameWnd::RetryClose()
{
    if (m_bClosePending)
        close();
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetListedChildFrames() const
{
    std::vector<CMDIChildWnd*> listed;
    for (CMDIChildWnd* f : GetChildFrames())
        if (!f->isHidden() && listed.size() < kListedChildren)
            listed.push_back(f);
    return listed;
}

void CMDIFrameWnd::UpdateWindowMenu(QMenu* popup)
{
    bool isWindowMenu = false;
    for (QAction* a : popup->actions()) {
        if (a->property(kWindowListProperty).toBool())
            delete a;
        else if (IsArrangeCommand(CommandIdOf(a)))
            isWindowMenu = true;
    }
    std::vector<CMDIChildWnd*> listed = GetListedChildFrames();
    if (!isWindowMenu || listed.empty())
        return;
    popup->addSeparator()->setProperty(kWindowListProperty, true);
    for (size_t i = 0; i < listed.size(); ++i) {
        QString title = listed[i]->windowTitle().replace('&', "&&");
        QAction* a = MenuBuild::Item(popup, ID_WINDOW_CHILD_FIRST + unsigned(i), QString("&%1 %2").arg(i + 1).arg(title));
        a->setProperty(kWindowListProperty, true);
    }
    if (VisibleChildCount() > listed.size())
        MenuBuild::Item(popup, ID_WINDOW_MORE, "更多窗口(&M)...")->setProperty(kWindowListProperty, true);
}

size_t CMDIFrameWnd::VisibleChildCount() const
{
    size_t n = 0;
    for (CMDIChildWnd* f : GetChildFrames())
        n += !f->isHidden();
    return n;
}

void CMDIFrameWnd::OnWindowMore()
{
    std::vector<QMdiSubWindow*> windows;
    for (CMDIChildWnd* f : GetChildFrames())
        if (!f->isHidden())
            windows.push_back(f);
    CSelectWindowDlg dlg(windows, m_pMdiArea->currentSubWindow(), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (auto* chosen = qobject_cast<CMDIChildWnd*>(dlg.Selected())) {
        if (chosen->isMinimized())
            chosen->showNormal();
        chosen->MDIActivate();
    }
}

void CMDIFrameWnd::InstallWindowSwitchKeys()
{
    // The usual keys to step through the document windows, wherever the
    // focus is inside the frame (a face window's own controls included).
    const struct {
        const char* keys;
        bool next;
    } steps[] = {{"Ctrl+F6", true}, {"Ctrl+Tab", true}, {"Ctrl+Shift+F6", false}, {"Ctrl+Shift+Tab", false}};
    for (const auto& step : steps) {
        auto* a = new QAction(this);
        m_windowSwitchKeys.emplace_back(a, QKeySequence(step.keys));
        a->setShortcut(m_windowSwitchKeys.back().second);
        a->setShortcutContext(Qt::WindowShortcut);
        bool next = step.next;
        connect(a, &QAction::triggered, this, [this, next] {
            if (next)
                m_pMdiArea->activateNextSubWindow();
            else
                m_pMdiArea->activatePreviousSubWindow();
        });
        addAction(a);
    }
}

bool CMDIFrameWnd::event(QEvent* event)
{
    // In pane 0 itself rather than as the toolkit's message, which is drawn
    // over the bar and hides the pane only while the bar is visible: shown
    // again, the bar drew both texts at once.
    if (event->type() == QEvent::StatusTip) {
        if (auto* bar = findChild<CStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            bar->SetPrompt(static_cast<QStatusTipEvent*>(event)->tip());
            return true;
        }
    }
    return QMainWindow::event(event);
}

std::vector<CCmdTarget*> CMDIFrameWnd::Route() const
{
    std::vector<CCmdTarget*> route;
    if (CMDIChildWnd* child = MDIGetActive()) {
        if (CView* view = child->GetActiveView())
            route.push_back(view);
        if (CDocument* doc = child->GetActiveDocument())
            route.push_back(doc);
        route.push_back(child);
    }
    route.push_back(const_cast<CMDIFrameWnd*>(this));
    if (CWinApp* app = AfxGetApp())
        route.push_back(app);
    return route;
}

CCmdUI CMDIFrameWnd::QueryCommand(unsigned id)
{
    CCmdUI cmdUI(id);
    for (CCmdTarget* t : Route())
        if (t->OnUpdateCmdUI(cmdUI))
            return cmdUI;
    cmdUI.m_bEnabled = false;
    return cmdUI;
}

bool CMDIFrameWnd::SendCommand(unsigned id)
{
    if (!QueryCommand(id).m_bEnabled)
        return false;
    bool done = false;
    for (CCmdTarget* t : Route())
        if (t->OnCmdMsg(id)) {
            done = true;
            break;
        }
    RequestUpdateUI();
    return done;
}

bool CMDIFrameWnd::HasVisibleChild() const
{
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList())
        if (sub->isVisible())
            return true;
    return false;
}

void CMDIFrameWnd::SetTitle(const QString& title)
{
    m_strTitle = title;
    OnUpdateFrameTitle();
}

void CMDIFrameWnd::OnUpdateFrameTitle()
{
    // The current window, not the active one: the caption stays while a
    // dialog has the focus.
    QMdiSubWindow* current = m_pMdiArea->currentSubWindow();
    disconnect(m_titleConnection);
    disconnect(m_stateConnection);
    QString title = m_strTitle;
    if (current) {
        m_titleConnection = connect(current, &QWidget::windowTitleChanged, this, &CMDIFrameWnd::OnUpdateFrameTitle);
        // After the area's own caption change on maximising or restoring.
        m_stateConnection = connect(current, &QMdiSubWindow::windowStateChanged, this,
                                    &CMDIFrameWnd::OnUpdateFrameTitle, Qt::QueuedConnection);
        // A maximised window's title the area itself adds, as " - [title]".
        if (!current->windowTitle().isEmpty() && !current->isMaximized())
            title += " - " + current->windowTitle();
    }
    setWindowTitle(title);
}

void CMDIFrameWnd::SetDefaultMenu(QMenu* menu)
{
    m_pDefaultMenu = menu;
    OnActiveSubWindowChanged(m_pMdiArea->activeSubWindow());
}

void CMDIFrameWnd::ShowMenu(QMenu* menu)
{
    if (menu == m_pShownMenu)
        return;
    m_pShownMenu = menu;
    menuBar()->clear();
    m_shownKeys.clear();
    if (menu) {
        for (QAction* entry : menu->actions())
            menuBar()->addAction(entry);
        CollectShownKeys(menu, m_shownKeys);
    }
    ApplyAccelerators();
}

void CMDIFrameWnd::OnActiveSubWindowChanged(QMdiSubWindow* sub)
{
    auto* child = qobject_cast<CMDIChildWnd*>(sub);
    QMenu* menu = m_pDefaultMenu;
    // With no active child the last child's menu stays while others remain,
    // as focus moves out of the MDI area (a dialog, the menu bar).
    if (child && child->GetDocTemplate() && child->GetDocTemplate()->GetSharedMenu())
        menu = child->GetDocTemplate()->GetSharedMenu();
    else if (!child && HasVisibleChild())
        menu = m_pShownMenu ? m_pShownMenu : m_pDefaultMenu;
    ShowMenu(menu);
    if (!child) {
        // A closing child is still listed while it deactivates: look again
        // once it is gone.
        QTimer::singleShot(0, this, [this] {
            if (!MDIGetActive() && !HasVisibleChild())
                ShowMenu(m_pDefaultMenu);
        });
    }
    OnUpdateFrameTitle();
    emit activeChildChanged(child);
    RequestUpdateUI();
}

QAction* CMDIFrameWnd::CommandAction(unsigned id)
{
    if (auto it = m_commandActions.find(id); it != m_commandActions.end())
        return it->second;
    auto* a = new QAction(CCommandTable::Icon(id), CCommandTable::Text(id), this);
    SetCommandId(a, id);
    a->setStatusTip(CCommandTable::Prompt(id));
    a->setToolTip(CCommandTable::ToolTip(id));
    a->setShortcutContext(Qt::WindowShortcut);
    if (!m_bAcceleratorsLocked)
        a->setShortcuts(AcceleratorsOf(id));
    // On the frame, the key works while no menu shows the action.
    addAction(a);
    connect(a, &QAction::triggered, this, [this, id] { SendCommand(id); });
    m_commandActions[id] = a;
    RequestUpdateUI();
    return a;
}

QAction* CMDIFrameWnd::AddToolBarButton(QToolBar* bar, unsigned id)
{
    QAction* a = CommandAction(id);
    bar->addAction(a);
    return a;
}

void CMDIFrameWnd::InstallAccelerators()
{
    for (const CommandInfo& row : CCommandTable::Rows())
        if (!CCommandTable::Shortcuts(row.id).isEmpty())
            CommandAction(row.id);
}

void CMDIFrameWnd::LockAccelerators(bool lock)
{
    m_bAcceleratorsLocked = lock;
    ApplyAccelerators();
    // The area steps through its windows on Ctrl+Tab by itself, in a filter
    // of the whole application: only a filter installed after it comes first.
    if (lock)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool CMDIFrameWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (m_bAcceleratorsLocked && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            key->modifiers().testFlag(Qt::ControlModifier) && widget && m_pMdiArea->isAncestorOf(widget))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

QList<QKeySequence> CMDIFrameWnd::AcceleratorsOf(unsigned id) const
{
    // The table's keys, less those the shown menu gives to other commands,
    // and the keys the shown menu gives to this one.
    QList<QKeySequence> keys;
    for (const QKeySequence& key : CCommandTable::Shortcuts(id)) {
        auto shown = m_shownKeys.find(key);
        if (shown == m_shownKeys.end() || shown->second == id)
            keys.append(key);
    }
    for (const auto& [key, owner] : m_shownKeys)
        if (owner == id && !keys.contains(key))
            keys.append(key);
    return keys;
}

void CMDIFrameWnd::ApplyAccelerators()
{
    for (const auto& [key, owner] : m_shownKeys)
        CommandAction(owner);
    for (const auto& [id, a] : m_commandActions)
        a->setShortcuts(m_bAcceleratorsLocked ? QList<QKeySequence>() : AcceleratorsOf(id));
    for (const auto& [a, key] : m_windowSwitchKeys)
        a->setShortcut(m_bAcceleratorsLocked ? QKeySequence() : key);
}

void CMDIFrameWnd::RequestUpdateUI()
{
    if (m_bUpdatePending)
        return;
    m_bUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_bUpdatePending = false;
        UpdateCmdUI();
    });
}

void CMDIFrameWnd::UpdateCmdUI()
{
    // Every shared action: a shortcut must not stay disabled from the last
    // time its menu was open.
    for (const auto& [id, a] : m_commandActions)
        ApplyCmdUI(a, QueryCommand(id));
}
