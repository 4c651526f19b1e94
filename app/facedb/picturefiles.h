// The picture-folder side of the face database's changes, made so that a kill
// or a power loss at any moment loses no picture and leaves no stray file:
// - new pictures go under names that no row uses, and those names are
//   recorded as pending (committed) before any of the files is written;
// - the change's own transaction points its rows at the new files and records
//   the files it stops using as pending too;
// - Sweep deletes every pending file that no row references and forgets the
//   names: after the commit that removes the old files, after a failure (or,
//   at the next start, after a kill) the new ones.
// Each change thus writes no file that a committed row names, and removes
// none before the commit that stops naming it.
#pragma once

#include "platform/base/cstring.h"

#include <vector>

class CDatabase;
class CFaceImage;

// Changes and sweeps of every process take turns on the picture folder.
class CPictureFolderLock {
public:
    explicit CPictureFolderLock(const CString& folder);
    ~CPictureFolderLock();
    CPictureFolderLock(const CPictureFolderLock&) = delete;
    CPictureFolderLock& operator=(const CPictureFolderLock&) = delete;

    bool IsLocked() const { return m_fd >= 0; }
    const CString& GetLastError() const { return m_strError; }

private:
    int m_fd = -1;
    CString m_strError;
};

class CPictureFiles {
public:
    // folder ends with a slash; db is open on the face database.
    CPictureFiles(CDatabase& db, CString folder);

    // Records the names as pending in a transaction of their own.
    bool Announce(const std::vector<CString>& names);
    // Writes an announced file: the picture as JPEG, or a copy of a file of the folder.
    bool WritePicture(const CFaceImage& picture, const CString& name);
    bool CopyPicture(const CString& source, const CString& name);
    // Makes the written files durable; before the commit that refers to them.
    bool Sync();
    // Within the caller's transaction: the files its rows stop using, and the
    // announced files it now refers to (they need no sweep).
    bool Retire(const std::vector<CString>& names);
    bool Settle(const std::vector<CString>& names);
    // Deletes the pending files that no row references and forgets them all;
    // a file that cannot be deleted stays pending for the next sweep.
    bool Sweep();

    const CString& GetLastError() const { return m_strError; }

private:
    bool Record(const std::vector<CString>& names);
    bool Durable(const CString& path);
    bool Fail(const CString& what);

    CDatabase& m_db;
    CString m_folder;
    CString m_strError;
};
