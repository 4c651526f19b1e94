// CMDITabBar: one tab per visible document window of the main frame's MDI
// area, with the window's icon and its document's title. A timer and the
// area's own events keep the tabs in step with the windows; clicking a tab
// activates its window, double-clicking maximises or restores it, and the
// right button offers closing a window: the clicked tab's, or on the bar's
// empty space the active one.
#pragma once

#include "platform/ui/tabrows.h"

#include <QBasicTimer>
#include <QPointer>

#include <vector>

class CMDIClientPane;
class QMdiSubWindow;
class QMenu;

class CMDITabBar : public CTabRows {
    Q_OBJECT
public:
    static constexpr int kSyncPeriodMs = 500;
    // The border the bar keeps around the pane and its tabs.
    static constexpr int kMargin = 5;

    explicit CMDITabBar(CMDIClientPane* pane, QWidget* parent = nullptr);
    ~CMDITabBar() override;

    // Brings the tabs in step with the windows, topmost window first; with
    // addNew, windows without a tab get one at the end.
    void UpdateTabs(bool addNew);
    // An extra sync on the next turn of the event loop; repeated calls
    // before it runs cost nothing.
    void PostUpdate();

    int FindTab(const QObject* child) const;
    bool AddTab(QMdiSubWindow* child, bool onlyVisible);
    // Also drops the tabs of windows already destroyed.
    bool RemoveTab(const QObject* child);
    // The window of a tab; null when it has gone.
    QMdiSubWindow* WindowAt(int index) const;
    // The document's title, else the window's.
    static QString GetTabTitle(QMdiSubWindow* child);
    static QIcon GetTabIcon(QMdiSubWindow* child);

    // The right button's popup ("关闭窗口(&C)").
    QMenu* ContextMenu() const { return m_pMenu; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct MDITabItem {
        QString title;
        QPointer<QMdiSubWindow> window;
    };

    void Activate(int index);
    void OnDoubleClicked(int index);
    void RemoveAt(int index);
    void RemoveGoneTabs();

    std::vector<MDITabItem> m_items;
    CMDIClientPane* m_pPane;
    QMenu* m_pMenu;
    QBasicTimer m_timer;
    bool m_bUpdatePosted = false;
};
