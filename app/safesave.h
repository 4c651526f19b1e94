// Writing a picture file without ever destroying the file it replaces: the
// picture is encoded into a temporary file beside the target, which is renamed
// over the target only when the whole write succeeded. A symbolic link is
// written through to its file and keeps pointing there; a device, FIFO or
// socket is refused and left alone. The new file keeps the replaced one's
// mode, and its owner and group as far as this process may set them; the
// set-id bits only when it keeps both.
#pragma once

#include "platform/base/cstring.h"

#include <cstdio>
#include <functional>

class CFaceImage;

// False with the reason in error when the picture could not be written; the
// target (if any) is then unchanged and no temporary file is left behind.
bool SaveReplacing(CFaceImage& image, const CString& path, int imageType, CString& error);

// The same for any writer: encode writes the whole file to the stream it is
// given and returns false when it could not; the kit's reason is then taken
// from reasons' last error.
bool WriteReplacing(const CString& path, const std::function<bool(std::FILE*)>& encode, const CFaceImage& reasons,
                    CString& error);
