// CMainFrame: the program's main window. Its work is split by feature:
// creation and closing here, menus and toolbar in mainframemenus.cpp, the
// frame's commands in mainframecommands.cpp, the busy bar in
// busyindicator.cpp, the saved rectangle in windowplacement.cpp.
#pragma once

#include "platform/ui/mdiclientpane.h"
#include "platform/ui/mdiframewnd.h"
#include <vector>

class QDockWidget;
class QMenu;
class QToolBar;
class CAcquireCommands;
class CAppServices;
class CBandProgressCtrl;
class CBusyIndicator;
class CDocTemplate;
class CDocument;
class CMDIChildWnd;
class CStatusBar;

class CMainFrame : public CMDIFrameWnd {
    Q_OBJECT
public:
    explicit CMainFrame(CAppServices& services);
    ~CMainFrame() override;

    // Toolbar, status bar, busy bar, histogram bar, the saved rectangle.
    bool Create();

    // Menu 128, shown while no document is open; with a window popup, the
    // face database and browse windows' menu, so that a maximised face
    // window still leads to the other windows.
    QMenu* BuildMainMenu(bool withWindowPopup = false);
    // Menu 129 of the image documents; the module popup is appended to its
    // "人脸检测" popup (position 6) from the detector list.
    QMenu* BuildImageDocMenu();
    // Menu 171 of the recognition window: the popup "识别算法选择" of its
    // "人脸识别" popup (position 3) from the recognizer list.
    QMenu* BuildRecognitionDocMenu();

    // Any thread: a worker's call is posted to the UI thread.
    void ShowBusyIndicator(unsigned id);
    void HideBusyIndicator(unsigned id);

    void SetMenuStyle(int mode);  // 0 classic, 1 XP
    int GetMenuStyle() const { return m_nMenuStyle; }

    bool IsFullScreen() const { return m_bFullScreen; }
    QDockWidget* HistogramBar() const { return m_wndHistogramBar; }
    CBandProgressCtrl* BusyBar() const { return m_wndBusyBar; }
    CBusyIndicator* Busy() const { return m_pBusy; }
    CStatusBar* StatusBar() const { return m_wndStatusBar; }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    CMDIClientPane& ClientPane() { return m_wndClientPane; }
    CAcquireCommands* Acquire() const { return m_pAcquire; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RegisterCommands();
    void CreateToolBar();
    void CreateStatusBar();
    void ShowPicturePanes(CMDIChildWnd* active);
    void CreateBusyBar();
    void CreateHistogramBar();
    void ToggleHistogramBar();
    void AttachClientPane();
    void RestoreWindowRect();
    void SaveSettings();
    void OnViewFullScreen();
    CDocument* OpenSingleWindow(unsigned id);
    static CDocTemplate* SingleWindowTemplate(unsigned id);
    void OnHelpFinder();
    void OnHelpForum();
    void OnHelpSendFeedback();
    void OnProgramUpgrade();
    void AddMenuStylePopup(QMenu* view);

    CAppServices& m_services;
    CMDIClientPane m_wndClientPane;
    bool m_bFullScreen = false;
    // Whether the frame was maximised when full screen began: what leaving
    // full screen and closing in it keep.
    bool m_bMaximizedBeforeFullScreen = false;
    bool m_bHistogramPlaced = false;
    QDockWidget* m_wndHistogramBar = nullptr;
    CBandProgressCtrl* m_wndBusyBar = nullptr;
    CStatusBar* m_wndStatusBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    CBusyIndicator* m_pBusy = nullptr;
    // Scanner, window capture and paste.
    CAcquireCommands* m_pAcquire = nullptr;
    std::vector<QMenu*> m_menus;
    int m_nMenuStyle = 1;
};

CMainFrame* AfxGetMainFrame();
