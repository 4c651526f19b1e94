// The image view's context menu: popup "图像处理" of the image commands.
#include "app/demoview.h"

#include "app/commandids.h"
#include "app/demodoc.h"
#include "platform/ui/menubuild.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <vector>

namespace {

// Rows of the menu in order: a command, a separator, or the start and end of
// a popup. Items whose command no target handles yet show disabled.
enum Kind { kItem, kSeparator, kPopup, kEnd };
// One row of the flat table; id is 0 and text null where the kind does not use them.
struct Row {
    Kind kind;
    unsigned id;
    const char* text;
};

// Nesting follows kPopup and kEnd pairs: the first popup holds a nested second popup, closed by
// its own kEnd before the first popup's last four items. Every kPopup needs a matching kEnd, or
// later rows land in the wrong submenu. Text after a tab is the shortcut shown, and & marks the
// mnemonic.
constexpr Row kImageMenu[] = {
    {kItem, ID_ADD_TO_FACEDB, "加入数据库"}, {kItem, ID_RECOGNIZE_FACE, "识别人脸"}, {kSeparator, 0, nullptr},
    {kItem, ID_EDIT_UNDO, "撤消(&U)\tCtrl+Z"}, {kItem, ID_EDIT_REDO, "重复\tCtrl+Y"}, {kSeparator, 0, nullptr},
    {kItem, ID_EDIT_COPY, "拷贝(&C)\tCtrl+C"}, {kItem, ID_EDIT_PASTE, "粘贴(&P)\tCtrl+V"}, {kSeparator, 0, nullptr},
    {kItem, ID_MIRROR, "镜像"}, {kItem, ID_FLIP, "翻转"}, {kItem, ID_NEGATIVE, "负片"},
    {kPopup, 0, "滤波"},
    {kItem, ID_THRESHOLD, "Threshold..."}, {kItem, ID_COLORIZE, "Colorize..."}, {kItem, ID_GAMMA, "Gamma..."},
    {kSeparator, 0, nullptr},
    {kItem, ID_LIGHTEN, "Lighten"}, {kItem, ID_DARKEN, "Darken"}, {kItem, ID_MORE_CONTRAST, "More Contrast"},
    {kItem, ID_LESS_CONTRAST, "Less Contrast"}, {kSeparator, 0, nullptr},
    {kItem, ID_PSEUDO_COLORS, "Pseudo Colors"},
    {kPopup, 0, "Split"},
    {kItem, ID_SPLIT_RGB, "Split to RGB"}, {kItem, ID_SPLIT_HSL, "Split to HSL"}, {kItem, ID_SPLIT_YUV, "Split to YUV"},
    {kItem, ID_SPLIT_YIQ, "Split to YIQ"}, {kItem, ID_SPLIT_XYZ, "Split to XYZ"},
    {kItem, ID_SPLIT_CMYK, "Split to CMYK"},
    {kEnd, 0, nullptr},
    {kItem, ID_COMBINE, "Combine..."}, {kItem, ID_FFT, "FFT..."}, {kItem, ID_REPAIR, "Repair..."},
    {kItem, ID_MIX, "Mix ..."},
    {kEnd, 0, nullptr},
    {kSeparator, 0, nullptr},
    {kPopup, 0, "线性滤波"},
    {kItem, ID_FILTER_BLUR, "模糊"}, {kItem, ID_FILTER_SOFTEN, "柔化"}, {kItem, ID_FILTER_GAUSSIAN3, "高斯滤波 3x3"},
    {kItem, ID_FILTER_GAUSSIAN5, "高斯滤波 5x5"}, {kItem, ID_FILTER_SHARPEN, "锐化"},
    {kItem, ID_FILTER_EDGE, "边界提取"}, {kItem, ID_FILTER_EMBOSS, "浮雕"},
    {kEnd, 0, nullptr},
    {kPopup, 0, "非线性滤波"},
    {kItem, ID_NOISE, "增加噪音"}, {kItem, ID_MEDIAN, "中值滤波"}, {kItem, ID_ERODE, "腐蚀"},
    {kItem, ID_DILATE, "膨胀"}, {kItem, ID_CONTOUR, "轮廓提取"}, {kItem, ID_EDGE, "边界提取"},
    {kItem, ID_JITTER, "抖动"},
    {kEnd, 0, nullptr},
    {kSeparator, 0, nullptr},
    {kItem, ID_MIRROR, "水平镜像"}, {kItem, ID_FLIP, "垂直镜像"}, {kItem, ID_NEGATIVE, "负片"},
    {kItem, ID_ROTATE_LEFT, "左旋90度"}, {kItem, ID_ROTATE_RIGHT, "右旋90度"}, {kItem, ID_ROTATE, "自定义旋转"},
    {kItem, ID_RESAMPLE, "图像大小"}, {kSeparator, 0, nullptr},
    {kItem, ID_SKEW, "扭曲"}, {kItem, ID_CROP, "图像截取"}, {kSeparator, 0, nullptr},
    {kItem, ID_GRAYSCALE, "灰度图"}, {kItem, ID_DITHER, "抖动"},
    {kPopup, 0, "直方图"},
    {kItem, ID_HISTOGRAM_STRETCH, "Stretch"}, {kItem, ID_HISTOGRAM_STRETCH1, "Stretch1"},
    {kItem, ID_HISTOGRAM_STRETCH2, "Stretch2"}, {kSeparator, 0, nullptr},
    {kItem, ID_HISTOGRAM_EQUALIZE, "Equalize"}, {kItem, ID_HISTOGRAM_NORMALIZE, "灰度均衡"},
    {kSeparator, 0, nullptr},
    {kItem, ID_HISTOGRAM_LOG, "Log"}, {kItem, ID_HISTOGRAM_ROOT, "Root"},
    {kEnd, 0, nullptr},
};

} // namespace

void CDemoView::contextMenuEvent(QContextMenuEvent* event)
{
    CDemoDoc* doc = GetDocument();
    // No menu where the right button is the tool's (zoom) nor after a right drag.
    const Tool* tool = CurrentTool();
    // No menu without a document, in tool mode 2, where the right button zooms out, or while
    // m_bRightDrag is set by the selection tool's right press.
    if (!doc || (tool && !tool->contextMenu) || m_bRightDrag) return;
    QMenu menu;
    // A stack of open menus: rows go into the innermost, a popup pushes its submenu, and kEnd
    // returns to the enclosing one.
    std::vector<QMenu*> open{&menu};
    for (const Row& row : kImageMenu) {
        switch (row.kind) {
        // Captions are UTF-8 literals, so fromUtf8 keeps the non-ASCII text intact.
        case kItem: MenuBuild::Item(open.back(), row.id, QString::fromUtf8(row.text)); break;
        case kSeparator: MenuBuild::Separator(open.back()); break;
        case kPopup: open.push_back(MenuBuild::Popup(open.back(), QString::fromUtf8(row.text))); break;
        case kEnd: open.pop_back(); break;
        }
    }
    // Enabled states are set just before the menu shows, so they match the current state.
    UpdateMenuItems(&menu);
    // Shown modally at the pointer's global position; the menu is local to this call.
    menu.exec(event->globalPos());
}
