// Layout and texts of the file dialog's preview pane, apart from any widget.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"

namespace ImagePreview {

// Largest rectangle of the picture's proportions inside the pane, centred.
CRect FitRect(const CRect& pane, int width, int height);
// Size to which the picture is resampled to fill the fitted rectangle; never 0.
CSize ScaledSize(int width, int height, const CRect& fitted);

CString WidthText(int width);
CString HeightText(int height);
CString ColourText(int bpp);
CString FileSizeText(long long bytes);

} // namespace ImagePreview
