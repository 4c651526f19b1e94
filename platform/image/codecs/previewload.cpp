/*
 * Loads a picture at reduced size for preview from a path. JPEG and both JPEG 2000 forms go to
 * reduced decoders that aim at side, and any other detected format is decoded in full. Width and
 * height are reported through out. On failure, including running out of memory, out.image is
 * emptied and keeps a message prefixed with the path.
 */
#include "platform/image/previewload.h"

#include "platform/image/codecs/reduceddecode.h"

#include <new>
#include <string>

namespace {

bool DecodeReduced(CImageFile& file, int type, int side, PreviewPicture& out)
{
    // The JP2 and JPC cases call the same decoder and differ only in the flag passed, true for
    // JP2.
    switch (type) {
    case FORMAT_JPG: return DecodeJpegReduced(file, out.image, side, out.width, out.height);
    case FORMAT_JP2: return DecodeJ2KReduced(file, out.image, true, side, out.width, out.height);
    case FORMAT_JPC: return DecodeJ2KReduced(file, out.image, false, side, out.width, out.height);
    default:
        // Full decoding reports the decoded image's own dimensions.
        if (!out.image.Decode(&file)) return false;
        out.width = out.image.GetWidth();
        out.height = out.image.GetHeight();
        return true;
    }
}

}  // namespace

bool LoadPreviewPicture(const char* path, int side, PreviewPicture& out)
{
    // The earlier picture and sizes are cleared first, so a failure never leaves stale results in
    // out.
    out.image.Destroy();
    out.width = out.height = 0;
    CImageIOFile file;
    std::string refusal;
    if (!file.OpenRegular(path, refusal)) {
        out.image.SetLastError((std::string(path) + ": " + refusal).c_str());
        return false;
    }
    const int type = CFaceImage::DetectType(&file);
    bool ok = false;
    try {
        ok = DecodeReduced(file, type, side, out);
    } catch (const std::bad_alloc&) {
        // An allocation failure anywhere in decoding becomes an ordinary false result with this
        // message.
        out.image.SetLastError("out of memory");
    }
    if (!ok) {
        const std::string reason = out.image.GetLastError();
        out.image.Destroy();
        // The reason is saved before Destroy, so that it survives being cleared. An empty reason
        // becomes "unreadable data".
        out.image.SetLastError((std::string(path) + ": " + (reason.empty() ? "unreadable data" : reason)).c_str());
    }
    return ok;
}
