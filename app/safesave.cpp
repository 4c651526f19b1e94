#include "app/safesave.h"

#include "platform/base/replacetarget.h"
#include "platform/image/faceimage.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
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

// Hidden beside the target, named after it, and never longer than the folder
// allows: a target whose name fits can always be saved.
std::string TemporaryName(const std::string& target)
{
    const std::string::size_type slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string("./") : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
    const std::string::size_type longest = limit > 0 ? static_cast<std::string::size_type>(limit) : NAME_MAX;
    const std::string::size_type added = std::strlen("..XXXXXX");
    std::string::size_type keep = std::min(name.size(), longest > added ? longest - added : 0);
    // Cut between characters, not inside one.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return dir + "." + name.substr(0, keep) + ".XXXXXX";
}

// A replaced file stays its owner's as far as this process may say so: root
// keeps owner and group, anyone else at least a group they are in. Failing
// both, the file is the saver's, as any new file is. True when both were kept.
bool KeepOwnerAndGroup(int fd, const ReplaceTarget& replaced)
{
    if (fchown(fd, replaced.owner, replaced.group) == 0) return true;
    std::ignore = fchown(fd, static_cast<uid_t>(-1), replaced.group);
    return false;
}

// Set-id bits are the replaced owner's and group's grant: they never pass to
// a file that is someone else's.
mode_t KeptMode(mode_t mode, bool ownerAndGroupKept)
{
    return ownerAndGroupKept ? mode : mode & ~static_cast<mode_t>(S_ISUID | S_ISGID);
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
    mode_t mode = found.exists ? found.mode : NewFileMode();

    std::string temp = TemporaryName(target);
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
    if (encoded && found.exists) mode = KeptMode(mode, KeepOwnerAndGroup(fd, found));
    // The mode after the owner: a change of owner clears set-id bits.
    bool written = encoded && std::fflush(file) == 0 && !std::ferror(file) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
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
    if (rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        unlink(temp.c_str());
        error = Reason(path, err);
        return false;
    }
    return true;
}
