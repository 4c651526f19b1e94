// CClipboardPicture: the picture on the clipboard for "粘贴". Whether the
// clipboard holds one is worked out once per clipboard change and kept: on
// X11 every look at the clipboard is a round trip to the program that owns
// it, and the paste command's state is asked for often.
#pragma once

#include "platform/image/faceimage.h"

#include <QObject>

#include <memory>

class QMimeData;

class CClipboardPicture : public QObject {
    Q_OBJECT
public:
    explicit CClipboardPicture(QObject* parent = nullptr);

    bool HoldsPicture();
    // The clipboard's picture: its "image/bmp" bytes decoded by the imaging
    // kit when offered (they keep the depth and palette), else its image.
    // Bytes the kit cannot read give an empty picture.
    std::unique_ptr<CFaceImage> Picture() const;

    static bool HoldsPicture(const QMimeData* data);
    static std::unique_ptr<CFaceImage> PictureOf(const QMimeData* data);

signals:
    void changed();

private:
    bool m_bKnown = false;
    bool m_bHoldsPicture = false;
};
