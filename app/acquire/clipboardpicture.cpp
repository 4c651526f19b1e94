/*
 * Answers whether the clipboard holds a picture and decodes that picture on demand. The answer is
 * cached until the clipboard reports a change. BMP bytes are preferred over the clipboard's
 * generic image.
 */
#include "app/acquire/clipboardpicture.h"

#include "platform/image/qtconvert.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace {
const char* const kBmp = "image/bmp";
}

CClipboardPicture::CClipboardPicture(QObject* parent) : QObject(parent)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] {
            // Clearing the flag makes the next HoldsPicture look again; the signal lets the paste
            // command recheck its state.
            m_bKnown = false;
            emit changed();
        });
}

bool CClipboardPicture::HoldsPicture()
{
    if (!m_bKnown) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        // A missing clipboard counts as holding no picture, and that answer is cached too.
        m_bHoldsPicture = clipboard && HoldsPicture(clipboard->mimeData());
        m_bKnown = true;
    }
    return m_bHoldsPicture;
}

std::unique_ptr<CFaceImage> CClipboardPicture::Picture() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return PictureOf(clipboard ? clipboard->mimeData() : nullptr);
}

bool CClipboardPicture::HoldsPicture(const QMimeData* data)
{
    return data && (data->hasFormat(kBmp) || data->hasImage());
}

std::unique_ptr<CFaceImage> CClipboardPicture::PictureOf(const QMimeData* data)
{
    auto picture = std::make_unique<CFaceImage>();
    // Null data gives an empty picture, never a null pointer.
    if (!data)
        return picture;
    if (data->hasFormat(kBmp)) {
        const QByteArray bytes = data->data(kBmp);
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        const auto size = static_cast<std::size_t>(bytes.size());
        // A BMP file, or a bare bitmap as Windows programs put it there.
        if (bytes.startsWith("BM"))
            picture->Decode(p, size, FORMAT_BMP);
        else
            picture->CreateFromDIB(p, size);
    } else if (data->hasImage()) {
        CreateFromQImage(*picture, qvariant_cast<QImage>(data->imageData()));
    }
    // When neither format is present, the picture returned is empty.
    return picture;
}
