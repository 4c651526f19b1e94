/*
 * Computes the centred rectangle of a picture's proportions inside the preview pane and the size
 * to resample the picture to, and formats the pane's labels; ScaledSize takes the rectangle that
 * FitRect returns.
 */
#include "app/imagepreview.h"

#include <algorithm>

namespace ImagePreview {

CRect FitRect(const CRect& pane, int width, int height)
{
    CRect rc = pane;
    if (width <= 0 || height <= 0 || pane.IsRectEmpty()) return rc;
    // Fit to the pane's width for landscape pictures, to its height otherwise;
    // when that overflows the other side (a nearly square picture in a pane of
    // other proportions), fit to the other side instead.
    bool byWidth = width > height;
    // Pane 200 x 100, picture 400 x 300: fitting by width would need 150 rows, more than 100, so
    // height is used, giving width 133 starting 33 in from the left.
    if (byWidth && static_cast<double>(height) / width * pane.Width() > pane.Height()) byWidth = false;
    else if (!byWidth && static_cast<double>(width) / height * pane.Height() > pane.Width()) byWidth = true;

    if (byWidth) {
        int bottom = rc.top + std::max(1, static_cast<int>(static_cast<double>(height) / width * pane.Width()));
        int d = (rc.bottom - bottom) / 2;
        rc.bottom = bottom + d;
        rc.top += d;
    } else {
        int right = rc.left + std::max(1, static_cast<int>(static_cast<double>(width) / height * pane.Height()));
        int d = (rc.right - right) / 2;
        rc.right = right + d;
        rc.left += d;
    }
    return rc;
}

CSize ScaledSize(int width, int height, const CRect& fitted)
{
    if (width <= 0 || height <= 0 || fitted.IsRectEmpty()) return {1, 1};
    // The larger shrink ratio wins, so neither side overflows: 400 x 300 into 100 x 100 gives f =
    // 4 and a size of 100 x 75.
    float f = std::max(static_cast<float>(height) / fitted.Height(), static_cast<float>(width) / fitted.Width());
    return {std::max(1, static_cast<int>(width / f)), std::max(1, static_cast<int>(height / f))};
}

CString WidthText(int width)
{
    CString s;
    s.Format("宽: %d 象素", width);
    return s;
}

CString HeightText(int height)
{
    CString s;
    s.Format("高: %d 象素", height);
    return s;
}

CString ColourText(int bpp)
{
    switch (bpp) {
    case 1: return "颜色: 2 ";
    case 4: return "颜色: 16";
    case 8: return "颜色: 256";
    case 16: return "颜色: 64K";
    case 24: return "颜色: 16M ";
    default: return "";
    }
}

CString FileSizeText(long long bytes)
{
    CString s;
    // The shift truncates: 1500 bytes show as 1.
    s.Format("文件大小: %lld Kb", bytes >> 10);
    return s;
}

} // namespace ImagePreview
