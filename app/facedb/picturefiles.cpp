/*
 * Carries out the picture-folder half of a face database change, using the FacePending table as a
 * record of files that may need deleting. Record inserts pending names into whatever transaction
 * is open, Announce commits them on their own, Retire and Settle add or remove them inside the
 * caller's transaction, and Sweep later unlinks pending files that no FacePic row names. Pictures
 * are written, then fsynced through Durable. The folder lock, an flock on the folder's own
 * descriptor, makes processes take turns on these steps. Each step stores its reason in m_strError
 * and returns false on failure.
 */
#include "app/facedb/picturefiles.h"

#include "platform/image/faceimage.h"
#include "platform/db/database.h"
#include "app/facedb/facependingset.h"
#include "app/facedb/picturename.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

// flock with LOCK_EX blocks until no other descriptor holds the lock; on any failure m_fd ends as
// -1, which IsLocked reports.
CPictureFolderLock::CPictureFolderLock(const CString& folder)
{
    m_fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0 && flock(m_fd, LOCK_EX) == 0) return;
    // The message is built before close, so errno still belongs to the failed open or flock.
    m_strError = "无法锁定图像文件夹 " + folder + ": " + strerror(errno);
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

CPictureFolderLock::~CPictureFolderLock()
{
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
}

CPictureFiles::CPictureFiles(CDatabase& db, CString folder) : m_db(db), m_folder(std::move(folder)) {}

bool CPictureFiles::Fail(const CString& what)
{
    m_strError = what;
    return false;
}

// Stops at the first failed insert and returns the database's error.
bool CPictureFiles::Record(const std::vector<CString>& names)
{
    for (const CString& name : names)
        if (!m_db.Execute("INSERT INTO FacePending (picPath) VALUES (?)", {name})) return Fail(m_db.GetLastError());
    return true;
}

// Committing the names before any file exists means a kill after a file appears still leaves its
// name pending for Sweep.
bool CPictureFiles::Announce(const std::vector<CString>& names)
{
    CDbTransaction trans(m_db);
    if (!trans.IsActive() || !Record(names)) return Fail(m_db.GetLastError());
    return trans.Commit() || Fail(m_db.GetLastError());
}

bool CPictureFiles::Retire(const std::vector<CString>& names) { return Record(names); }

// The fsync goes through a fresh read-only descriptor; Sync uses it on the folder itself. errno is
// saved before close can overwrite it.
bool CPictureFiles::Durable(const CString& path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return ok || Fail("无法写入 " + path + ": " + strerror(error));
}

bool CPictureFiles::WritePicture(const CFaceImage& picture, const CString& name)
{
    const CString path = m_folder + name;
    // Save is not const: it records its error on the picture.
    CFaceImage copy(picture);
    if (!copy.Save(path, FORMAT_JPG)) return Fail("无法写入图像 " + name + ": " + copy.GetLastError());
    return Durable(path);
}

bool CPictureFiles::CopyPicture(const CString& source, const CString& name)
{
    const CString path = m_folder + name;
    std::ifstream in((m_folder + source).str(), std::ios::binary);
    std::ofstream out(path.str(), std::ios::binary | std::ios::trunc);
    // An unreadable or empty source inserts no characters, which sets failbit on out, so the check
    // below catches that as well as a failed open or write.
    out << in.rdbuf();
    out.close();
    if (!in || !out) return Fail("无法将图像 " + source + " 复制为 " + name);
    return Durable(path);
}

// An fsync on the folder makes the new directory entries durable, not only the files' data.
bool CPictureFiles::Sync() { return Durable(m_folder); }

bool CPictureFiles::Settle(const std::vector<CString>& names)
{
    for (const CString& name : names)
        if (!m_db.Execute("DELETE FROM FacePending WHERE picPath = ?", {name})) return Fail(m_db.GetLastError());
    return true;
}

// A cheap read checks whether anything is pending at all; only then does a write transaction
// unlink the unreferenced files, clear FacePending and re-record the names whose unlink failed.
bool CPictureFiles::Sweep()
{
    // Mostly nothing is pending: then no write transaction is needed.
    CFacePendingSet any(&m_db);
    if (!any.Open()) return Fail(any.GetLastError());
    if (any.IsEOF()) return true;
    any.Close();

    CDbTransaction trans(m_db);
    if (!trans.IsActive()) return Fail(m_db.GetLastError());
    CFacePendingSet unused(&m_db);
    // FacePic names are compared ignoring case; a pending name that a row still uses keeps its
    // file and is only forgotten by the DELETE below.
    unused.m_strFilter =
        "NOT EXISTS (SELECT 1 FROM FacePic WHERE FacePic.picPath = FacePending.picPath COLLATE UNICODE_NOCASE)";
    if (!unused.Open()) return Fail(unused.GetLastError());
    std::vector<CString> kept;
    for (; !unused.IsEOF(); unused.MoveNext()) {
        const CString& name = unused.m_picPath;
        // A name that is not a bare file name is never unlinked, only forgotten. ENOENT counts as
        // deleted, as when an earlier sweep was killed before its commit.
        if (IsSafePicPath(name) && unlink(m_folder + name) != 0 && errno != ENOENT) {
            m_strError = "无法删除 " + m_folder + name + ": " + strerror(errno);
            kept.push_back(name);
        }
    }
    unused.Close();
    // Clearing the table and re-recording the kept names in one transaction leaves exactly the
    // failed names pending.
    if (!m_db.Execute("DELETE FROM FacePending") || !Record(kept)) return Fail(m_db.GetLastError());
    // A committed sweep still returns false when a file was kept, with m_strError naming the last
    // such file.
    return trans.Commit() ? kept.empty() : Fail(m_db.GetLastError());
}
