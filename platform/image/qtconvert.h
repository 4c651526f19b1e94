// Between the kit's pictures and Qt's images: for painting, the clipboard
// and window captures. Only the code that meets Qt includes this.
#pragma once

#include <QImage>

class CFaceImage;

// The picture rows from the top for painting: RGB32, or ARGB32 when it has
// alpha (channel scaled by AlphaGetMax, alpha palette, transparent index).
QImage ToQImage(const CFaceImage& picture);
// From a QImage (rows from the top); alpha is kept when the format has it.
bool CreateFromQImage(CFaceImage& picture, const QImage& image);
