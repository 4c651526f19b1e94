/*
 * Builds the file dialog's preview. MakePreview checks that the path is a plain file, decodes it
 * through the current decoder, shrinks it to cap and converts it to a QImage. The decoder is a
 * process-wide, replaceable function guarded by a mutex, so tests can swap it while workers run.
 */
#include "app/previewjob.h"

#include "app/imagepreview.h"
#include "platform/image/qtconvert.h"

#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace {

std::mutex s_decoderMutex;
PreviewDecoder s_decoder;

PreviewDecoder CurrentDecoder()
{
    std::lock_guard lock(s_decoderMutex);
    // The function is copied under the lock and called outside it, so a slow decoder never blocks
    // SetPreviewDecoder. With none set, LoadPreviewPicture is used.
    return s_decoder ? s_decoder : PreviewDecoder(LoadPreviewPicture);
}

}  // namespace

PreviewDecoder SetPreviewDecoder(PreviewDecoder decoder)
{
    std::lock_guard lock(s_decoderMutex);
    std::swap(s_decoder, decoder);
    return decoder;
}

PreviewResult MakePreview(const QString& path, int cap)
{
    PreviewResult result;
    // Only plain files: a pipe or device would hold the worker for good.
    QFileInfo info(path);
    if (!info.isFile()) return result;
    result.fileSize = info.size();

    PreviewPicture picture;
    if (!CurrentDecoder()(path.toUtf8().constData(), cap, picture)) return result;
    // These are taken before any resample, so the info lines show the file's size and not the
    // preview's.
    result.width = picture.width;
    result.height = picture.height;
    result.bpp = picture.image.GetBpp();
    CFaceImage& image = picture.image;
    if (image.GetWidth() > cap || image.GetHeight() > cap) {
        CRect fitted = ImagePreview::FitRect(CRect(0, 0, cap, cap), image.GetWidth(), image.GetHeight());
        // max(1, …) keeps a very thin picture from shrinking to zero width or height.
        image.Resample(std::max(1, fitted.Width()), std::max(1, fitted.Height()), 1);
    }
    result.bitmap = ToQImage(image);
    result.ok = !result.bitmap.isNull();
    result.image = std::move(image);
    return result;
}
