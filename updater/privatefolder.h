// A folder only this user can enter (mkdtemp, 0700) for the downloads of one
// check. Its files are created exclusively (0600) under generated names, and
// the folder is removed with everything in it when the object goes.
#pragma once

#include "platform/base/cstring.h"

#include <vector>

class CPrivateFolder {
public:
    CPrivateFolder() = default;
    ~CPrivateFolder();
    CPrivateFolder(const CPrivateFolder&) = delete;
    CPrivateFolder& operator=(const CPrivateFolder&) = delete;

    // Makes the folder under $TMPDIR (or /tmp); false with the reason in error.
    bool Create(CString& error);
    const CString& GetPath() const { return m_path; }

    // Creates the file name in the folder for writing; a descriptor, or -1.
    int CreateFile(const CString& name);
    CString PathOf(const CString& name) const { return m_path + "/" + name; }
    // Deletes one file of the folder.
    void Remove(const CString& name);

private:
    CString m_path;
    std::vector<CString> m_files;
};
