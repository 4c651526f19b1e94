#include "app/safesave.h"

#include "platform/base/replacetarget.h"
#include "platform/image/faceimage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CString Reason(const CString& path, int err)
{
    CString s;
    s.Format("Cannot write %s: %s", path.GetString(), std::strerror(err));
    return s;
}

mode_t NewFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool SaveReplacing(CFaceImage& image, const CString& path, int imageType, CString& error)
{
    return WriteReplacing(path, [&](std::FILE* file) { return image.Encode(file, imageType); }, image, error);
}

bool WriteReplacing(const CString& path, const std::function<bool(std::FILE*)>& encode, const CFaceImage& reasons,
                    CString& error)
{
    // A link is written through to its file; only a regular file is replaced.
    ReplaceTarget found;
    CString refused;
    if (!FindReplaceTarget(path, LinkRule::Follow, found, refused)) {
        error.Format("Cannot write %s: %s", path.GetString(), refused.GetString());
        return false;
    }
    if (found.exists && access(found.path, W_OK) != 0) {
        error = Reason(path, errno);
        return false;
    }
    const std::string target = found.path.str();
    const mode_t mode = found.exists ? found.mode : NewFileMode();

    std::string::size_type slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + (dir.back() == '/' ? "" : "/") + "." + name + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = Reason(path, errno);
        return false;
    }
    // Readable too: a TIFF writer reads back the pages it wrote to link the next.
    std::FILE* file = fdopen(fd, "w+b");
    if (!file) {
        int err = errno;
        close(fd);
        unlink(temp.c_str());
        error = Reason(path, err);
        return false;
    }

    errno = 0;
    bool encoded = encode(file);
    int err = errno;
    bool written = encoded && std::fflush(file) == 0 && !std::ferror(file) && fsync(fd) == 0;
    if (encoded && !written) err = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        unlink(temp.c_str());
        // The kit names the reason when it refused; a failed write leaves errno.
        if (!encoded && *reasons.GetLastError()) error.Format("%s: %s", path.GetString(), reasons.GetLastError());
        else error = Reason(path, err ? err : EIO);
        return false;
    }
    if (chmod(temp.c_str(), mode) != 0 || rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        unlink(temp.c_str());
        error = Reason(path, err);
        return false;
    }
    return true;
}
