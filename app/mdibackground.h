// What the main frame gives its MDI area's background.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The shipped background picture coloured with the workspace colour's hue
// (saturation at most 100 on the kit's 0-255 scale, so it stays quiet); a null
// image when the picture cannot be read.
QImage MakeMdiBackground(const QColor& workspace, const QString& resource = ":/pictures/background.jpg");

// The web address's host followed by one blank; empty when it has none.
QString BackgroundCaption(const QString& webAddress);
