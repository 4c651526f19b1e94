/*
 * Works out the path a rename into place should overwrite and, when a regular file is there, its
 * permission bits, owner and group.
 */
#include "platform/base/replacetarget.h"

#include "platform/base/filekind.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

bool FindReplaceTarget(const CString& path, LinkRule links, ReplaceTarget& target, CString& error)
{
    target = ReplaceTarget{path};
    struct stat st;
    // lstat looks at the name itself, so a link is seen as a link; under LinkRule::Replace it is
    // overwritten as a new name, exists left false.
    if (lstat(path, &st) != 0) {
        if (errno == ENOENT) return true;  // a new name
        error = std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        if (links == LinkRule::Replace) return true;
        if (stat(path, &st) != 0) {
            error = errno == ENOENT ? CString("the symbolic link names no file") : CString(std::strerror(errno));
            return false;
        }
        char resolved[PATH_MAX];
        if (!realpath(path, resolved)) {
            error = std::strerror(errno);
            return false;
        }
        target.path = resolved;
    }
    if (S_ISDIR(st.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error.Format("%s is there, not a regular file; it was left as it is", FileKindName(st.st_mode));
        return false;
    }
    target.exists = true;
    // Keeps the permission, set-id and sticky bits and drops the file type bits.
    target.mode = st.st_mode & 07777;
    target.owner = st.st_uid;
    target.group = st.st_gid;
    return true;
}
