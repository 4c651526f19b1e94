// The face database operations: persons with their samples in face.mdb and
// their colour pictures in the picture folder. Every change runs in one
// transaction together with its picture files: it happens completely or not
// at all, also when the process is killed half-way (the next change or
// Recover settles what it left), and a failure is reported with its reason.
#pragma once

#include "platform/base/cstring.h"
#include "platform/db/database.h"

#include <functional>
#include <vector>

class CFaceImage;
class CPictureFiles;

enum class FaceDBStatus { Ok, NameTaken, Failed };

struct FacePicRow {
    CString name;
    CString picPath;
};

class CFaceStore {
public:
    // Pictures must be 92 x 112; at least one. Names and notes hold up to 255
    // characters; a name must not be empty.
    FaceDBStatus AddPerson(const CString& name, const CString& note, const std::vector<const CFaceImage*>& pictures);
    // Replaces note and samples; the samples move to the end of the table.
    FaceDBStatus ModifyPerson(const CString& name, const CString& note,
                              const std::vector<const CFaceImage*>& pictures);
    // Deleting a person that is not stored changes nothing and succeeds.
    FaceDBStatus DeletePerson(const CString& name);
    // The samples keep their places; their pictures get the new name's files.
    FaceDBStatus RenamePerson(const CString& oldName, const CString& newName);

    // Persons in table order.
    bool ListPersons(std::vector<CString>& names);
    // The person's note; false when no person of that name is stored.
    bool ReadPerson(const CString& name, CString& detail);
    // Picture files of one person, or (empty name) of every sample, in table order.
    bool ReadPicRows(const CString& name, std::vector<FacePicRow>& rows);
    // Every sample's grey values in table order; refuses a sample of the wrong length.
    bool ReadAllSamples(std::vector<CByteArray>& samples);

    // Settles what an interrupted change left in the picture folder: its new
    // files go when its rows were not committed, else the files it replaced.
    // The program calls it at start-up; every change does it first too.
    bool Recover();

    // Path of a stored picture file, empty when picPath is not a bare file name.
    static CString PicturePath(const CString& picPath);

    const CString& GetLastError() const { return m_strError; }

    // Test hook: asked at "files" (the first new picture file written) and at
    // "database" (rows written, not committed); false makes the change fail there.
    std::function<bool(const char* stage)> m_faultHook;

private:
    FaceDBStatus RunChange(CDatabase& db, const std::function<FaceDBStatus(CPictureFiles& files)>& change);
    FaceDBStatus StorePerson(const CString& name, const CString& note,
                             const std::vector<const CFaceImage*>& pictures, bool adding);
    bool OpenDatabase(CDatabase& db);
    bool ValidateText(const CString& name, const CString& note);
    bool Ask(const char* stage);
    bool WriteNewFiles(CPictureFiles& files, const std::vector<CString>& names,
                       const std::function<bool(size_t i)>& write);
    bool CommitChange(CDbTransaction& trans, CDatabase& db);
    bool SetError(const CString& what);
    FaceDBStatus Fail(const CString& what);
    FaceDBStatus FailFrom(const CDatabase& db);

    CString m_strError;
};
