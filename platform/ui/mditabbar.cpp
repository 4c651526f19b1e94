/*
 * Keeps a row of tabs in step with the sub-windows of the pane's MDI area. m_items runs parallel
 * to the tab row, index for index, holding each tab's last title and a guarded pointer to its
 * window, and every removal goes through RemoveAt so the two stay aligned. UpdateTabs is the one
 * sync path; it runs from a periodic timer and from PostUpdate's queued call, drops tabs of
 * destroyed or hidden windows, refreshes titles, appends new windows and selects the active one.
 * Clicks, double clicks, the right button and drags over a tab all end in activating, maximising
 * or restoring a window through the area.
 */
#include "platform/ui/mditabbar.h"

#include "platform/ui/document.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/mdiclientpane.h"
#include "platform/ui/menubuild.h"
#include "platform/ui/stdcmdids.h"

#include <QDragMoveEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimerEvent>

#include <algorithm>

// The menu has no Qt parent and is deleted in the destructor. The timer starts at once, so the
// tabs sync every kSyncPeriodMs (500 ms) from construction on.
CMDITabBar::CMDITabBar(CMDIClientPane* pane, QWidget* parent)
    : CTabRows(parent), m_pPane(pane), m_pMenu(MenuBuild::NewMenu())
{
    setObjectName("MDITabBar");
    // A click on a tab leaves keyboard focus in the document window it activates.
    setFocusPolicy(Qt::NoFocus);
    // Drops are accepted only so that dragEnterEvent and dragMoveEvent arrive for the
    // hover-to-activate behaviour below.
    setAcceptDrops(true);
    MenuBuild::Item(m_pMenu, ID_FILE_CLOSE, "关闭窗口(&C)");
    connect(this, &CTabRows::tabBarClicked, this, &CMDITabBar::Activate);
    connect(this, &CTabRows::tabBarDoubleClicked, this, &CMDITabBar::OnDoubleClicked);
    // A QBasicTimer sends no signal; its ticks arrive in timerEvent.
    m_timer.start(kSyncPeriodMs, this);
}

CMDITabBar::~CMDITabBar()
{
    m_timer.stop();
    delete m_pMenu;
}

void CMDITabBar::PostUpdate()
{
    // At most one queued sync is pending. The flag is cleared inside the call before UpdateTabs,
    // so a PostUpdate made during that sync queues another.
    if (m_bUpdatePosted)
        return;
    m_bUpdatePosted = true;
    // The bar is the call's context object, so Qt drops the queued call if the bar is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bUpdatePosted = false;
            UpdateTabs(true);
        },
        Qt::QueuedConnection);
}

void CMDITabBar::timerEvent(QTimerEvent* event)
{
    // Other timers, such as the base class's own, are passed on.
    if (event->timerId() == m_timer.timerId())
        UpdateTabs(true);
    else
        CTabRows::timerEvent(event);
}

int CMDITabBar::FindTab(const QObject* child) const
{
    // Entries whose window was destroyed hold a null QPointer and are skipped, so a new object at
    // a freed address never matches a stale tab.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].window && m_items[i].window.data() == child)
            return int(i);
    return -1;
}

QMdiSubWindow* CMDITabBar::WindowAt(int index) const
{
    // Null for an out-of-range index, and also for a tab whose window has been destroyed.
    if (index < 0 || size_t(index) >= m_items.size())
        return nullptr;
    return m_items[size_t(index)].window.data();
}

QString CMDITabBar::GetTabTitle(QMdiSubWindow* child)
{
    QString title;
    // The document title is used only for a CMDIChildWnd with an active document. With no document
    // or an empty title, the window's own title is used.
    if (auto* frame = qobject_cast<CMDIChildWnd*>(child))
        if (CDocument* doc = frame->GetActiveDocument())
            title = QString::fromUtf8(doc->GetTitle().GetString());
    if (title.isEmpty())
        title = child->windowTitle();
    return title;
}

QIcon CMDITabBar::GetTabIcon(QMdiSubWindow* child)
{
    // A window without its own icon shows the style's in its title bar.
    QIcon icon = child->windowIcon();
    return icon.isNull() ? child->style()->standardIcon(QStyle::SP_TitleBarMenuButton, nullptr, child) : icon;
}

bool CMDITabBar::AddTab(QMdiSubWindow* child, bool onlyVisible)
{
    // Null windows are refused, and hidden ones when onlyVisible is set. UpdateTabs selects a new
    // tab only when this returns true.
    if (!child || (onlyVisible && child->isHidden()))
        return false;
    QString title = GetTabTitle(child);
    // The item goes in first: addTab may emit signals that look it up.
    m_items.push_back({title, child});
    addTab(GetTabIcon(child), title);
    return true;
}

// No bounds check: callers pass indices taken from FindTab or from a loop over m_items.
void CMDITabBar::RemoveAt(int index)
{
    m_items.erase(m_items.begin() + index);
    removeTab(index);
}

void CMDITabBar::RemoveGoneTabs()
{
    // The loop walks backwards so erasing does not shift entries not yet visited. With gone
    // windows at 1 and 2 of 4, index 2 goes first and index 1 stays valid.
    for (int i = int(m_items.size()) - 1; i >= 0; --i)
        if (!m_items[size_t(i)].window)
            RemoveAt(i);
}

bool CMDITabBar::RemoveTab(const QObject* child)
{
    // Dead tabs are purged even when child has no tab, so the call also tidies the row.
    RemoveGoneTabs();
    int i = FindTab(child);
    if (i < 0)
        return false;
    RemoveAt(i);
    return true;
}

void CMDITabBar::UpdateTabs(bool addNew)
{
    QMdiArea* area = m_pPane ? m_pPane->Area() : nullptr;
    // Without a pane or an area there is nothing to sync against.
    if (!area)
        return;
    RemoveGoneTabs();
    QMdiSubWindow* active = area->currentSubWindow();
    // Without an active window only destroyed windows' tabs are dropped. Titles, hidden windows
    // and new windows wait for a sync that has one.
    if (!active)
        return;
    QList<QMdiSubWindow*> children = area->subWindowList(QMdiArea::StackingOrder);
    // StackingOrder lists bottom to top, so reversing puts the topmost first. With stacking A, B,
    // C (C on top), new windows get tabs in the order C, B, A.
    std::reverse(children.begin(), children.end());
    QMdiSubWindow* selected = nullptr;
    for (QMdiSubWindow* child : children) {
        int i = FindTab(child);
        // A hidden window loses its tab; once shown again, a later sync appends it at the end.
        if (i >= 0 && child->isHidden()) {
            RemoveAt(i);
        } else if (i >= 0) {
            if (child == active)
                selected = child;
            QString title = GetTabTitle(child);
            // setTabText is called only on a change, so the 500 ms ticks do not relayout an
            // unchanged row.
            if (title != m_items[size_t(i)].title) {
                m_items[size_t(i)].title = title;
                setTabText(i, title);
            }
        } else if (addNew && AddTab(child, true) && child == active) {
            selected = child;
        }
    }
    // When nothing was selected, FindTab(nullptr) returns -1 and the current tab is left as it is.
    // The currentIndex check avoids a change signal on every tick.
    int index = FindTab(selected);
    if (index >= 0 && currentIndex() != index)
        setCurrentIndex(index);
}

void CMDITabBar::Activate(int index)
{
    QMdiSubWindow* window = WindowAt(index);
    QMdiArea* area = m_pPane ? m_pPane->Area() : nullptr;
    if (!window || !area)
        return;
    // A minimised window is restored first so that activating it also shows it.
    if (window->isMinimized())
        window->showNormal();
    area->setActiveSubWindow(window);
}

void CMDITabBar::OnDoubleClicked(int index)
{
    QMdiSubWindow* window = WindowAt(index);
    QMdiArea* area = m_pPane ? m_pPane->Area() : nullptr;
    if (!window || !area)
        return;
    // A double click toggles: the active maximised window is restored; any other is maximised and
    // made active.
    if (window == area->currentSubWindow() && window->isMaximized()) {
        window->showNormal();
    } else {
        window->showMaximized();
        area->setActiveSubWindow(window);
    }
}

void CMDITabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        CTabRows::mousePressEvent(event);
        return;
    }
    // The clicked tab's window becomes active first, so that closing
    // closes the window the user pointed at; on empty space it closes the
    // active one.
    int index = tabAt(event->position().toPoint());
    // On empty space tabAt gives -1, nothing is activated, and the menu acts on whichever window
    // is already active.
    if (index >= 0)
        Activate(index);
    // popup does not block. The event is accepted so the base class does not also handle the right
    // press.
    m_pMenu->popup(event->globalPosition().toPoint());
    event->accept();
}

void CMDITabBar::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepted only so that the moves arrive; no move allows a drop.
    event->accept();
}

void CMDITabBar::dragMoveEvent(QDragMoveEvent* event)
{
    // Hovering a drag over a tab brings its window forward. Ignoring the move keeps the bar itself
    // from ever offering to take the drop.
    int index = tabAt(event->position().toPoint());
    if (index >= 0)
        Activate(index);
    event->ignore();
}

void CMDITabBar::dropEvent(QDropEvent* event)
{
    // A drop that arrives anyway is accepted with IgnoreAction, so nothing is done with its data.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}
