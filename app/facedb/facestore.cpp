#include "app/facedb/facestore.h"

#include "app/facedb/faceidset.h"
#include "platform/image/faceimage.h"
#include "app/facedb/facepicpathset.h"
#include "app/facedb/facepicset.h"
#include "app/facedb/facesample.h"
#include "app/facedb/picturefiles.h"
#include "app/facedb/picturename.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr int kMaxText = 255;

bool Contains(const std::vector<CString>& list, const CString& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The picture files of every person but `name`.
bool ReadOtherPicPaths(CDatabase& db, const CString& name, std::vector<CString>& picPaths)
{
    CFacePicPathSet others(&db);
    others.m_strFilter = "NOT (name = ? COLLATE UNICODE_NOCASE)";
    others.m_filterParams = {name};
    if (!others.Open()) return false;
    for (; !others.IsEOF(); others.MoveNext()) picPaths.push_back(others.m_picPath);
    return true;
}

}  // namespace

CString CFaceStore::PicturePath(const CString& picPath)
{
    return IsSafePicPath(picPath) ? GetFacePicDir() + picPath : CString();
}

bool CFaceStore::SetError(const CString& what)
{
    m_strError = what;
    return false;
}

FaceDBStatus CFaceStore::Fail(const CString& what)
{
    SetError(what);
    return FaceDBStatus::Failed;
}

FaceDBStatus CFaceStore::FailFrom(const CDatabase& db) { return Fail(db.GetLastError()); }

bool CFaceStore::OpenDatabase(CDatabase& db)
{
    m_strError.Empty();
    std::error_code error;
    for (const CString& folder : {GetFaceDBPath(), GetFacePicDir() + "x"}) {
        const auto parent = std::filesystem::path(folder.str()).parent_path();
        std::filesystem::create_directories(parent, error);
        if (error) {
            m_strError = CString("cannot create the folder ") + parent.c_str() + ": " + error.message();
            return false;
        }
    }
    if (db.Open(GetFaceDBPath(), GetFaceDBSchema())) return true;
    m_strError = db.GetLastError();
    return false;
}

bool CFaceStore::ValidateText(const CString& name, const CString& note)
{
    if (name.IsEmpty()) return SetError("the name is empty");
    if (Utf8Length(name) > kMaxText || Utf8Length(note) > kMaxText) {
        CString what;
        what.Format("names and notes hold at most %d characters", kMaxText);
        return SetError(what);
    }
    return true;
}

namespace {

// One change in progress: the transaction and the picture files that go with it.
class CChange {
public:
    explicit CChange(CDatabase& db) : m_db(db), m_trans(db), m_files(GetFacePicDir()) {}

    CDatabase& m_db;
    CDbTransaction m_trans;
    CPictureFiles m_files;

    // Writes the person's samples as new rows at the end, pictures under `stem`.
    bool AddSamples(const CString& name, const CString& stem, const std::vector<CByteArray>& samples,
                    const std::vector<const CFaceImage*>& pictures, CString& error)
    {
        CFacePicSet pics(&m_db);
        pics.SetPersonFilter(name);
        if (!pics.Open()) return (error = pics.GetLastError(), false);
        for (size_t i = 0; i < samples.size(); ++i) {
            const CString picPath = MakePicPath(stem, static_cast<int>(i));
            if (!m_files.StagePicture(*pictures[i], picPath)) return (error = m_files.GetLastError(), false);
            pics.AddNew();
            pics.m_name = name;
            pics.m_picPath = picPath;
            pics.m_picture = samples[i];
            if (!pics.Update()) return (error = pics.GetLastError(), false);
        }
        return true;
    }

    // Files of the person's old rows that no other person uses go away.
    void RemoveOldFiles(const std::vector<CString>& oldPicPaths, const std::vector<CString>& others)
    {
        for (const CString& picPath : oldPicPaths)
            if (IsSafePicPath(picPath) && !Contains(others, picPath)) m_files.Remove(picPath);
    }

    bool Commit(const std::function<bool(const char*)>& fault, CString& error)
    {
        if (fault && !fault("database")) return (error = "stopped before the picture files", false);
        if (fault) m_files.m_afterFirstMove = [&fault] { return fault("files"); };
        if (!m_files.Apply()) {
            error = m_files.GetLastError();
            m_files.Restore();
            return false;
        }
        if (!m_trans.Commit()) {
            error = m_db.GetLastError();
            m_files.Restore();
            return false;
        }
        m_files.Finish();
        return true;
    }
};

// The person's rows: deletes them and tells their picture files.
bool DeletePicRows(CDatabase& db, const CString& name, std::vector<CString>& picPaths, CString& error)
{
    CFacePicPathSet rows(&db);
    rows.SetPersonFilter(name);
    if (!rows.Open()) return (error = rows.GetLastError(), false);
    for (; !rows.IsEOF(); rows.MoveNext()) {
        picPaths.push_back(rows.m_picPath);
        if (!rows.Delete()) return (error = rows.GetLastError(), false);
    }
    return true;
}

bool MakeSamples(const std::vector<const CFaceImage*>& pictures, std::vector<CByteArray>& samples, CString& error)
{
    if (pictures.empty()) return (error = "a person needs at least one picture", false);
    samples.resize(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i)
        if (!pictures[i] || !MakeFaceSample(*pictures[i], samples[i], error)) return false;
    return true;
}

}  // namespace

FaceDBStatus CFaceStore::AddPerson(const CString& name, const CString& note,
                                   const std::vector<const CFaceImage*>& pictures)
{
    return StorePerson(name, note, pictures, true);
}

FaceDBStatus CFaceStore::ModifyPerson(const CString& name, const CString& note,
                                      const std::vector<const CFaceImage*>& pictures)
{
    return StorePerson(name, note, pictures, false);
}

FaceDBStatus CFaceStore::StorePerson(const CString& name, const CString& note,
                                     const std::vector<const CFaceImage*>& pictures, bool adding)
{
    std::vector<CByteArray> samples;
    CDatabase db;
    if (!ValidateText(name, note) || !MakeSamples(pictures, samples, m_strError) || !OpenDatabase(db))
        return FaceDBStatus::Failed;
    CChange change(db);
    if (!change.m_trans.IsActive()) return FailFrom(db);

    CFaceIDSet ids(&db);
    ids.SetPersonFilter(name);
    if (!ids.Open()) return Fail(ids.GetLastError());
    if (adding && !ids.IsEOF()) {
        m_strError = "a person named " + name + " is already stored";
        return FaceDBStatus::NameTaken;
    }
    if (!adding && ids.IsEOF()) return Fail("no person named " + name + " is stored");
    if (adding) {
        ids.AddNew();
        ids.m_name = name;
    } else {
        ids.Edit();
    }
    ids.m_num = static_cast<std::int32_t>(pictures.size());
    ids.m_detail = note;
    if (!ids.Update()) return Fail(ids.GetLastError());

    // A modify replaces the samples: the new rows come after all others.
    std::vector<CString> oldPicPaths, others;
    if (!adding && !DeletePicRows(db, name, oldPicPaths, m_strError)) return FaceDBStatus::Failed;
    if (!ReadOtherPicPaths(db, name, others)) return FailFrom(db);
    const CString stem = ChoosePicPathStem(name, others);
    if (!change.AddSamples(name, stem, samples, pictures, m_strError)) return FaceDBStatus::Failed;
    change.RemoveOldFiles(oldPicPaths, others);
    return change.Commit(m_faultHook, m_strError) ? FaceDBStatus::Ok : FaceDBStatus::Failed;
}

FaceDBStatus CFaceStore::DeletePerson(const CString& name)
{
    CDatabase db;
    if (!OpenDatabase(db)) return FaceDBStatus::Failed;
    CChange change(db);
    if (!change.m_trans.IsActive()) return FailFrom(db);

    CFaceIDSet ids(&db);
    ids.SetPersonFilter(name);
    if (!ids.Open()) return Fail(ids.GetLastError());
    for (; !ids.IsEOF(); ids.MoveNext())
        if (!ids.Delete()) return Fail(ids.GetLastError());

    std::vector<CString> oldPicPaths, others;
    if (!DeletePicRows(db, name, oldPicPaths, m_strError)) return FaceDBStatus::Failed;
    if (!ReadOtherPicPaths(db, name, others)) return FailFrom(db);
    change.RemoveOldFiles(oldPicPaths, others);
    return change.Commit(m_faultHook, m_strError) ? FaceDBStatus::Ok : FaceDBStatus::Failed;
}

FaceDBStatus CFaceStore::RenamePerson(const CString& oldName, const CString& newName)
{
    CDatabase db;
    if (!ValidateText(newName, CString()) || !OpenDatabase(db)) return FaceDBStatus::Failed;
    if (newName == oldName) return FaceDBStatus::Ok;
    CChange change(db);
    if (!change.m_trans.IsActive()) return FailFrom(db);

    // The new name may differ from the old one in letter case only.
    CFaceIDSet taken(&db);
    taken.m_strFilter = "name = ? COLLATE UNICODE_NOCASE AND NOT (name = ? COLLATE UNICODE_NOCASE)";
    taken.m_filterParams = {newName, oldName};
    if (!taken.Open()) return Fail(taken.GetLastError());
    if (!taken.IsEOF()) {
        m_strError = "a person named " + newName + " is already stored";
        return FaceDBStatus::NameTaken;
    }
    CFaceIDSet ids(&db);
    ids.SetPersonFilter(oldName);
    if (!ids.Open()) return Fail(ids.GetLastError());
    if (ids.IsEOF()) return Fail("no person named " + oldName + " is stored");
    for (; !ids.IsEOF(); ids.MoveNext()) {
        ids.Edit();
        ids.m_name = newName;
        if (!ids.Update()) return Fail(ids.GetLastError());
    }

    std::vector<CString> others, oldPicPaths;
    if (!ReadOtherPicPaths(db, oldName, others)) return FailFrom(db);
    const CString stem = ChoosePicPathStem(newName, others);
    CFacePicPathSet pics(&db);
    pics.SetPersonFilter(oldName);
    if (!pics.Open()) return Fail(pics.GetLastError());
    for (int i = 0; !pics.IsEOF(); pics.MoveNext(), ++i) {
        const CString picPath = MakePicPath(stem, i);
        const CString oldPath = PicturePath(pics.m_picPath);
        // A lost picture stays lost; the row still names a file of the new name.
        if (!oldPath.IsEmpty() && access(oldPath, F_OK) == 0 && !change.m_files.StageCopy(pics.m_picPath, picPath))
            return Fail(change.m_files.GetLastError());
        oldPicPaths.push_back(pics.m_picPath);
        pics.Edit();
        pics.m_name = newName;
        pics.m_picPath = picPath;
        if (!pics.Update()) return Fail(pics.GetLastError());
    }
    change.RemoveOldFiles(oldPicPaths, others);
    return change.Commit(m_faultHook, m_strError) ? FaceDBStatus::Ok : FaceDBStatus::Failed;
}

bool CFaceStore::ListPersons(std::vector<CString>& names)
{
    names.clear();
    CDatabase db;
    if (!OpenDatabase(db)) return false;
    CFaceIDSet ids(&db);
    if (!ids.Open()) return SetError(ids.GetLastError());
    for (; !ids.IsEOF(); ids.MoveNext()) names.push_back(ids.m_name);
    return true;
}

bool CFaceStore::ReadPerson(const CString& name, CString& detail)
{
    detail.Empty();
    CDatabase db;
    if (!OpenDatabase(db)) return false;
    CFaceIDSet ids(&db);
    ids.SetPersonFilter(name);
    if (!ids.Open()) return SetError(ids.GetLastError());
    if (ids.IsEOF()) return SetError("no person named " + name + " is stored");
    detail = ids.m_detail;
    return true;
}

bool CFaceStore::ReadPicRows(const CString& name, std::vector<FacePicRow>& rows)
{
    rows.clear();
    CDatabase db;
    if (!OpenDatabase(db)) return false;
    CFacePicPathSet pics(&db);
    if (!name.IsEmpty()) pics.SetPersonFilter(name);
    if (!pics.Open()) return SetError(pics.GetLastError());
    for (; !pics.IsEOF(); pics.MoveNext()) rows.push_back({pics.m_name, pics.m_picPath});
    return true;
}

bool CFaceStore::ReadAllSamples(std::vector<CByteArray>& samples)
{
    samples.clear();
    CDatabase db;
    if (!OpenDatabase(db)) return false;
    CFacePicSet pics(&db);
    if (!pics.Open()) return SetError(pics.GetLastError());
    for (; !pics.IsEOF(); pics.MoveNext()) {
        if (pics.m_picture.size() != kFaceSampleSize) {
            CString what;
            what.Format("sample %d of %s has %d bytes, not %d", static_cast<int>(samples.size()),
                        pics.m_name.GetString(), static_cast<int>(pics.m_picture.size()), kFaceSampleSize);
            samples.clear();
            return SetError(what);
        }
        samples.push_back(std::move(pics.m_picture));
    }
    return true;
}
