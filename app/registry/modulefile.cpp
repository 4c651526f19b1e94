/*
 * Replaces a file in a directory in one step. The source is copied into a hidden temporary file in
 * the same directory, given its mode, synced, then renamed over the target, and the directory is
 * synced. The target is first resolved by FindReplaceTarget, and each failure after the temporary
 * file exists removes it and fills error.
 */
#include "app/registry/modulefile.h"

#include "platform/base/replacetarget.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns one descriptor. Close reports close's result and marks the descriptor closed, so the
// destructor never closes it twice.
class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() { Close(); }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }
    bool Close()
    {
        const bool ok = m_fd < 0 || ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

// Compares device and inode, so the same file reached through another path or a link still counts.
// A missing target gives false.
bool SameFile(const CString& a, const CString& b)
{
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Retries reads and writes that a signal interrupted and loops over short writes. A write of zero
// bytes counts as failure instead of looping forever.
bool CopyContents(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buffer + done, n - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

}  // namespace

bool ReplaceModuleFile(const CString& source, const CString& dir, const CString& name, CString& error)
{
    return ReplaceFile(source, dir, name, 0755, error);
}

bool ReplaceFile(const CString& source, const CString& dir, const CString& name, mode_t mode, CString& error,
                 const std::function<void()>& beforeRename)
{
    const CString target = dir + "/" + name;
    if (SameFile(source, target)) return true;
    ReplaceTarget found;
    CString refused;
    if (!FindReplaceTarget(target, LinkRule::Replace, found, refused)) {
        error = "cannot write " + target + ": " + refused;
        return false;
    }

    CFileDescriptor in(open(source, O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.Get() < 0 || fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "cannot read " + source + ": " + (in.Get() < 0 ? strerror(errno) : "not a regular file");
        return false;
    }
    // Example: dir "/opt/app" and name "a.so" give "/opt/app/.a.so.XXXXXX", whose X's mkostemp
    // replaces. Because the file sits in the same directory, the rename stays within one file
    // system.
    std::string temp = (dir + "/." + name + ".XXXXXX").str();
    CFileDescriptor out(mkostemp(temp.data(), O_CLOEXEC));
    if (out.Get() < 0) {
        error = "cannot create a file in " + dir + ": " + strerror(errno);
        return false;
    }
    const bool written = CopyContents(in.Get(), out.Get()) && fchmod(out.Get(), mode) == 0 && fsync(out.Get()) == 0;
    // errno is saved before Close, which may overwrite it; the message uses close's errno only
    // when the writing itself succeeded.
    const int writeErrno = errno;
    if (!out.Close() || !written) {
        error = "cannot write " + target + ": " + strerror(written ? errno : writeErrno);
        unlink(temp.c_str());
        return false;
    }
    if (beforeRename) beforeRename();
    if (rename(temp.c_str(), target) != 0) {
        error = "cannot write " + target + ": " + strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    CFileDescriptor folder(open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) fsync(folder.Get());
    return true;
}
