// CMDIFrameWnd: the main window with the MDI area. It routes every command
// id to the active view, its document, the child frame, itself and the
// application, switches the menu bar to the active template's menu, and
// recomputes enabling and check marks when a menu opens and when the state
// changes (RequestUpdateUI).
#pragma once

#include "platform/ui/cmdtarget.h"

#include <QKeySequence>
#include <QMainWindow>

#include <map>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class CDocument;
class CMDIChildWnd;
class CView;

class CMDIFrameWnd : public QMainWindow, public CCmdTarget {
    Q_OBJECT
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    QMdiArea* MdiArea() const { return m_pMdiArea; }
    CMDIChildWnd* MDIGetActive() const;
    CView* GetActiveView() const;
    CDocument* GetActiveDocument() const;
    std::vector<CMDIChildWnd*> GetChildFrames() const;

    // Closes every child frame, as quitting does. Refused when a document
    // would not close (a save question answered with Cancel); Waiting while
    // documents finish their work, and the frame closes itself again once
    // the last of them is gone.
    enum class CloseResult { Closed, Refused, Waiting };
    CloseResult CloseChildFrames();

    // Runs the command on the first target of the route that handles it,
    // unless its update handler disables it. True when it ran.
    bool SendCommand(unsigned id);
    // The state of a command along the same route; a command that no target
    // knows is disabled.
    CCmdUI QueryCommand(unsigned id);
    bool IsCommandEnabled(unsigned id) { return QueryCommand(id).m_bEnabled; }

    // The caption: this title, then the current document window's title.
    void SetTitle(const QString& title);
    void OnUpdateFrameTitle();

    // The menu shown while no child frame is active (its popups are the
    // menu bar's entries). The frame does not own it.
    void SetDefaultMenu(QMenu* menu);
    // The popup holding the window arrangement commands lists the open
    // child windows below them, rebuilt each time it opens.
    void UpdateWindowMenu(QMenu* popup);
    // Those listed, in opening order: the visible children, at most nine.
    std::vector<CMDIChildWnd*> GetListedChildFrames() const;

    // The one action of a command, made from the command table on first use:
    // menu items that keep the table's text, the toolbar button and the
    // shortcut all share it, so text, icon, shortcut, enabled and checked
    // state live in one place. Owned by the frame.
    QAction* CommandAction(unsigned id);
    // A toolbar button and the frame-wide accelerators, from the command table.
    QAction* AddToolBarButton(QToolBar* bar, unsigned id);
    void InstallAccelerators();
    // Takes every accelerator and the keys that step through the windows
    // away (a modeless dialog that owns the keys is up) or gives them back,
    // the accelerators as the shown menu has them.
    void LockAccelerators(bool lock);

    // Schedules one recomputation of toolbar and accelerator states; cheap to
    // call after any change of state.
    void RequestUpdateUI();
    void UpdateCmdUI();

signals:
    void activeChildChanged(CMDIChildWnd* child);

protected:
    // A command's prompt goes to the status bar's message pane.
    bool event(QEvent* event) override;
    // While the accelerators are locked: the area's own window switching.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnActiveSubWindowChanged(QMdiSubWindow* sub);
    std::vector<CCmdTarget*> Route() const;

private:
    void ShowMenu(QMenu* menu);
    QList<QKeySequence> AcceleratorsOf(unsigned id) const;
    void ApplyAccelerators();
    void RetryClose();
    bool HasVisibleChild() const;
    size_t VisibleChildCount() const;
    void OnWindowMore();
    void InstallWindowSwitchKeys();

    QMdiArea* m_pMdiArea;
    QString m_strTitle;
    QMetaObject::Connection m_titleConnection;
    QMetaObject::Connection m_stateConnection;
    QMenu* m_pDefaultMenu = nullptr;
    QMenu* m_pShownMenu = nullptr;
    std::map<unsigned, QAction*> m_commandActions;
    // Ctrl+F6, Ctrl+Tab and their Shift forms, with their keys.
    std::vector<std::pair<QAction*, QKeySequence>> m_windowSwitchKeys;
    // The keys the shown menu writes beside its items, each to its item's
    // command: a key shown beside an item runs that item.
    std::map<QKeySequence, unsigned> m_shownKeys;
    bool m_bAcceleratorsLocked = false;
    bool m_bUpdatePending = false;
    bool m_bClosePending = false;
};

CMDIFrameWnd* AfxGetMainWnd();
