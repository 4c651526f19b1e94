// The main frame's menus (128: no document open; 129: image documents), the
// toolbar and the menu look.
#include "app/mainframe.h"

#include "app/commandids.h"
#include "app/facedb/recogids.h"
#include "app/services/appservices.h"
#include "platform/ui/menubuild.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>

using namespace MenuBuild;

namespace {
// Shared Help popup for all three menus, with About set apart by a separator.
void AddHelpPopup(QMenu* menu)
{
    QMenu* help = Popup(menu, "帮助(&H)");
    Item(help, ID_HELP_FINDER);
    Item(help, ID_HELP_FORUM);
    Item(help, ID_HELP_FEEDBACK);
    Item(help, ID_PROGRAM_UPGRADE);
    Separator(help);
    Item(help, ID_APP_ABOUT);
}

// Shared by the main and image menus. The recognition menu builds its own database popup without
// the recognize item.
void AddFaceDBPopup(QMenu* menu)
{
    QMenu* db = Popup(menu, "人脸数据库");
    Item(db, ID_FACEDB_MANAGE);
    Item(db, ID_FACEDB_BROWSE);
    Item(db, ID_FACE_RECOGNIZE);
}

// The bars and full screen, common to both menus.
QMenu* AddViewPopup(QMenu* menu)
{
    QMenu* view = Popup(menu, "查看(&V)");
    // Item order in View: toolbar, status bar, histogram, full screen. The image menu then adds
    // its tool popup and view items after these.
    for (unsigned id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR})
        Item(view, id);
    for (unsigned id : {ID_VIEW_HISTOGRAM, ID_VIEW_FULLSCREEN})
        Item(view, id);
    return view;
}

// Closes a File popup: the recent-file entry between separators, then Exit. Both builders call it
// last.
void AddRecentFiles(QMenu* file)
{
    Separator(file);
    Item(file, ID_FILE_MRU_FILE1);
    Separator(file);
    Item(file, ID_APP_EXIT);
}
}  // namespace

// Both items call SetMenuStyle, with 0 and 1 as registered in RegisterCommands.
void CMainFrame::AddMenuStylePopup(QMenu* view)
{
    QMenu* style = Popup(view, "菜单样式");
    Item(style, ID_MENU_STYLE_DEFAULT);
    Item(style, ID_MENU_STYLE_XP);
}

// Top-level order: File, Edit, View, face database, the optional Window popup, Help.
QMenu* CMainFrame::BuildMainMenu(bool withWindowPopup)
{
    QMenu* menu = NewMenu();
    QMenu* file = Popup(menu, "文件(&F)");
    Item(file, ID_FILE_NEW);
    Item(file, ID_FILE_OPEN);
    Separator(file);
    Item(file, ID_TWAIN_SELECT_SOURCE);
    // This menu replaces the acquire item's text with its own.
    Item(file, ID_TWAIN_ACQUIRE, "打开视频");
    Item(file, ID_CAPTURE_WINDOW);
    Separator(file);
    Item(file, ID_FILE_PRINT_SETUP);
    AddRecentFiles(file);

    QMenu* edit = Popup(menu, "编辑(&E)");
    Item(edit, ID_EDIT_PASTE);

    // AddViewPopup returns the View popup so the style popup can nest inside it.
    QMenu* view = AddViewPopup(menu);
    AddMenuStylePopup(view);

    AddFaceDBPopup(menu);
    if (withWindowPopup) {
        QMenu* window = Popup(menu, "窗口(&W)");
        Item(window, ID_WINDOW_CASCADE);
        Item(window, ID_WINDOW_TILE_HORZ);
        Item(window, ID_WINDOW_CLOSE_ALL);
    }
    AddHelpPopup(menu);
    // Every call builds a new menu and stores it here; the destructor deletes each stored menu.
    m_menus.push_back(menu);
    return menu;
}

// Popup appends each time, so this order fixes the positions: File 0, Edit 1, View 2, display 3,
// geometry 4, transform 5, detection 6, database 7, Window 8, Help 9.
QMenu* CMainFrame::BuildImageDocMenu()
{
    QMenu* menu = NewMenu();
    QMenu* file = Popup(menu, "文件(&F)");
    Item(file, ID_FILE_NEW);
    // The label carries its own text with the shortcut after a tab.
    Item(file, ID_FILE_OPEN, "打开(&O)\tCtrl+O");
    Item(file, ID_FILE_CLOSE);
    Item(file, ID_FILE_SAVE);
    Item(file, ID_FILE_SAVE_AS);
    Separator(file);
    Item(file, ID_DOWNLOAD_FROM_URL);
    Item(file, ID_TWAIN_SELECT_SOURCE);
    Item(file, ID_TWAIN_ACQUIRE);
    Item(file, ID_CAPTURE_WINDOW);
    Separator(file);
    Item(file, ID_FILE_PRINT);
    Item(file, ID_FILE_PRINT_PREVIEW);
    Item(file, ID_FILE_PRINT_SETUP);
    AddRecentFiles(file);

    QMenu* edit = Popup(menu, "编辑(&E)");
    Item(edit, ID_EDIT_UNDO);
    Item(edit, ID_EDIT_REDO);
    Separator(edit);
    Item(edit, ID_EDIT_COPY);
    Item(edit, ID_EDIT_PASTE);

    QMenu* view = AddViewPopup(menu);
    // Tool choices nest under View. The display items follow, and the style popup comes last,
    // after a separator.
    QMenu* tools = Popup(view, "工具条");
    for (unsigned id : {ID_TOOL_MOVE, ID_TOOL_SELECT, ID_TOOL_ZOOM, ID_TOOL_TEXT, ID_TOOL_TRACKER})
        Item(tools, id);
    Separator(view);
    Item(view, ID_STRETCH_MODE);
    Item(view, ID_SMOOTH);
    Item(view, ID_ZOOM_IN);
    Item(view, ID_ZOOM_OUT);
    Item(view, ID_ZOOM_NORMAL);
    Separator(view);
    AddMenuStylePopup(view);

    QMenu* display = Popup(menu, "图像显示");
    Item(display, ID_GRAYSCALE);
    Item(display, ID_DITHER);
    QMenu* hist = Popup(display, "直方图");
    for (unsigned id : {ID_HISTOGRAM_STRETCH, ID_HISTOGRAM_STRETCH1, ID_HISTOGRAM_STRETCH2, ID_HISTOGRAM_EQUALIZE,
                        ID_HISTOGRAM_NORMALIZE, ID_HISTOGRAM_LOG, ID_HISTOGRAM_ROOT})
        Item(hist, id);
    for (unsigned id : {ID_LIGHTEN, ID_DARKEN, ID_MORE_CONTRAST, ID_LESS_CONTRAST})
        Item(display, id);

    QMenu* geometry = Popup(menu, "几何变换");
    for (unsigned id : {ID_MIRROR, ID_FLIP, ID_NEGATIVE, ID_ROTATE_LEFT, ID_ROTATE_RIGHT, ID_ROTATE, ID_RESAMPLE,
                        ID_SKEW, ID_CROP})
        Item(geometry, id);

    QMenu* transform = Popup(menu, "图像变换");
    QMenu* linear = Popup(transform, "线性滤波");
    for (unsigned id : {ID_FILTER_BLUR, ID_FILTER_SOFTEN, ID_FILTER_GAUSSIAN3, ID_FILTER_GAUSSIAN5, ID_FILTER_SHARPEN,
                        ID_FILTER_EDGE, ID_FILTER_EMBOSS})
        Item(linear, id);
    QMenu* nonlinear = Popup(transform, "非线性滤波");
    for (unsigned id : {ID_NOISE, ID_MEDIAN, ID_ERODE, ID_DILATE, ID_CONTOUR, ID_EDGE, ID_JITTER})
        Item(nonlinear, id);
    for (unsigned id : {ID_LIGHT_COMPENSATION, ID_THRESHOLD, ID_COLORIZE, ID_GAMMA})
        Item(transform, id);
    QMenu* split = Popup(transform, "颜色分解");
    for (unsigned id : {ID_SPLIT_RGB, ID_SPLIT_HSL, ID_SPLIT_YUV, ID_SPLIT_YIQ, ID_SPLIT_XYZ, ID_SPLIT_CMYK})
        Item(split, id);
    for (unsigned id : {ID_PSEUDO_COLORS, ID_COMBINE, ID_REPAIR})
        Item(transform, id);

    // Position 6: the detection popup; the module list adds its choices.
    QMenu* detect = Popup(menu, "人脸检测");
    Item(detect, ID_DETECT_FACE);
    Item(detect, ID_DETECT_PARASET);
    Item(detect, ID_REGISTER_DETECTOR);
    QMenu* choice = Popup(detect, "检测算法选择");
    // One item per detector module, using the module's own command id and name. The list is read
    // only when the menu is built.
    for (const ModuleMenuEntry& e : m_services.DetectorModules())
        Item(choice, e.commandId, QString::fromUtf8(e.moduleName.GetString()));

    AddFaceDBPopup(menu);

    QMenu* window = Popup(menu, "窗口(&W)");
    Item(window, ID_WINDOW_DUPLICATE);
    Item(window, ID_WINDOW_CASCADE);
    Item(window, ID_WINDOW_TILE_HORZ);
    Item(window, ID_WINDOW_CLOSE_ALL);

    AddHelpPopup(menu);
    m_menus.push_back(menu);
    return menu;
}

// Top-level order: File 0, View 1, database 2, recognition 3. That puts the recognition popup at
// position 3.
QMenu* CMainFrame::BuildRecognitionDocMenu()
{
    QMenu* menu = NewMenu();
    QMenu* file = Popup(menu, "文件(&F)");
    Item(file, ID_RECOG_OPEN_TEST);
    Item(file, ID_FILE_CLOSE);
    Separator(file);
    Item(file, ID_APP_EXIT);

    AddViewPopup(menu);

    QMenu* db = Popup(menu, "人脸数据库");
    Item(db, ID_FACEDB_MANAGE);
    Item(db, ID_FACEDB_BROWSE);

    // Position 3: the recognition popup with the module list's choices.
    QMenu* recognize = Popup(menu, "人脸识别");
    for (unsigned id : {ID_RECOG_TRAIN, ID_RECOG_RECOGNIZE, ID_RECOG_PARASET})
        Item(recognize, id);
    QMenu* choice = Popup(recognize, "识别算法选择");
    for (const ModuleMenuEntry& e : m_services.RecognizerModules())
        Item(choice, e.commandId, QString::fromUtf8(e.moduleName.GetString()));
    // Placed after the choice popup, at the end of the recognition popup.
    Item(recognize, ID_REGISTER_RECOGNIZER);

    QMenu* window = Popup(menu, "窗口(&W)");
    Item(window, ID_WINDOW_CASCADE);
    Item(window, ID_WINDOW_TILE_HORZ);

    AddHelpPopup(menu);
    m_menus.push_back(menu);
    return menu;
}

void CMainFrame::CreateToolBar()
{
    m_wndToolBar = addToolBar("ToolBar");
    m_wndToolBar->setObjectName("ToolBar");
    // 0u marks a separator; every other entry is a command id that becomes a button.
    const unsigned buttons[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0u, ID_EDIT_COPY, ID_EDIT_PASTE, 0u, ID_FILE_PRINT,
                                ID_TWAIN_ACQUIRE, 0u, ID_TOOL_MOVE, ID_TOOL_SELECT, ID_TOOL_ZOOM, ID_TOOL_TEXT,
                                ID_TOOL_TRACKER, 0u, ID_VIEW_HISTOGRAM, 0u, ID_APP_ABOUT};
    for (unsigned id : buttons) {
        if (id == 0)
            m_wndToolBar->addSeparator();
        else
            AddToolBarButton(m_wndToolBar, id);
    }
    // A visibility change requests a UI update, so the View item's check follows the toolbar even
    // when the toolbar is closed by other means.
    connect(m_wndToolBar, &QToolBar::visibilityChanged, this, [this] { RequestUpdateUI(); });
}

void CMainFrame::SetMenuStyle(int mode)
{
    // Classic: plain text menus; XP: the toolbar's icons beside the items.
    m_nMenuStyle = mode;
    // The attribute applies to the whole application. Mode 0 hides icons in every menu, and any
    // other value shows them.
    QApplication::setAttribute(Qt::AA_DontShowIconsInMenus, mode == 0);
}
