// The picture-folder side of one database change. New pictures are written to
// hidden temporary files first; Apply moves the files being replaced or removed
// aside and puts the new ones in place; Restore undoes all of that, Finish
// drops what was moved aside. The caller commits its transaction between
// Apply and Finish, and calls Restore when anything fails before the commit.
#pragma once

#include "platform/base/cstring.h"

#include <functional>
#include <vector>

class CFaceImage;

class CPictureFiles {
public:
    explicit CPictureFiles(CString folder);
    ~CPictureFiles();  // restores unless finished
    CPictureFiles(const CPictureFiles&) = delete;
    CPictureFiles& operator=(const CPictureFiles&) = delete;

    // Writes the picture as JPEG, to become the file `name` on Apply.
    bool StagePicture(const CFaceImage& picture, const CString& name);
    // Copies the file `source` of the folder, to become `name` on Apply.
    bool StageCopy(const CString& source, const CString& name);
    // The file `name` goes away on Apply (a missing file is no error).
    void Remove(const CString& name);

    // Test hook, asked after the first file was moved; false fails Apply.
    std::function<bool()> m_afterFirstMove;

    bool Apply();
    void Restore();
    void Finish();

    const CString& GetLastError() const { return m_strError; }

private:
    struct Staged {
        CString temp;
        CString name;
    };
    struct Moved {
        CString from;
        CString to;
    };

    bool MakeTemp(CString& path);
    bool MoveAside(const CString& name);
    bool AfterMove();
    bool Fail(const CString& what);

    CString m_folder;
    std::vector<Staged> m_staged;
    std::vector<CString> m_removed;
    std::vector<Moved> m_moves;     // done by Apply, in order
    std::vector<CString> m_aside;   // files moved aside, deleted by Finish
    CString m_strError;
    bool m_bDone = false;
};
