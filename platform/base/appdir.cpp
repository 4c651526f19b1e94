/*
 * Gives the program directory: a folder set with SetAppDir, trailing slashes trimmed, or else the
 * running program's folder, read once from /proc/self/exe and kept.
 */
#include "platform/base/appdir.h"

#include <limits.h>
#include <mutex>
#include <unistd.h>

namespace {
std::mutex g_mutex;
CString g_override;

CString ExecutableDir()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return CString(".");
    CString full(path, static_cast<int>(n));
    const int slash = full.ReverseFind('/');
    // A program directly under the root has its slash at 0 and gets "/".
    return slash <= 0 ? CString("/") : full.Left(slash);
}
}  // namespace

CString GetAppDir()
{
    std::lock_guard lock(g_mutex);
    if (!g_override.IsEmpty()) return g_override;
    static const CString dir = ExecutableDir();
    return dir;
}

void SetAppDir(const CString& dir)
{
    std::lock_guard lock(g_mutex);
    g_override = dir;
    g_override.TrimRight('/');
}
