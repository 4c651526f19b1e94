/*
 * Owns the download folder. Create makes it, CreateFile records each file it makes, and Remove
 * forgets one. The destructor unlinks the recorded files before rmdir, which succeeds only on an
 * empty folder.
 */
#include "updater/privatefolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

CPrivateFolder::~CPrivateFolder()
{
    if (m_path.IsEmpty()) return;
    for (const CString& name : m_files) unlink(PathOf(name));
    rmdir(m_path);
}

bool CPrivateFolder::Create(CString& error)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvane-update-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error = CString("cannot create a temporary folder: ") + strerror(errno);
        return false;
    }
    m_path = CString(pattern);
    return true;
}

int CPrivateFolder::CreateFile(const CString& name)
{
    // O_EXCL and O_NOFOLLOW refuse an existing name or a link; only files this call created are
    // recorded for deletion.
    const int fd = open(PathOf(name), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) m_files.push_back(name);
    return fd;
}

void CPrivateFolder::Remove(const CString& name)
{
    unlink(PathOf(name));
    m_files.erase(std::remove(m_files.begin(), m_files.end(), name), m_files.end());
}
