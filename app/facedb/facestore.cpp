/*
 * Keeps the face database's rows and the picture folder in step. Each change (store, delete,
 * rename) opens the database and holds the picture folder lock while it sweeps leftovers and
 * writes new picture files after announcing them. It then changes the rows in one transaction,
 * settles the new files, retires the replaced ones, commits and sweeps again. The readers open the
 * database on each call without taking the lock. Failures leave their text in m_strError, and a
 * test hook can stop a change at the "files" or "database" stage.
 */
#include "app/facedb/facestore.h"

#include "app/facedb/faceidset.h"
#include "platform/image/faceimage.h"
#include "app/facedb/facepicpathset.h"
#include "app/facedb/facepicset.h"
#include "app/facedb/facesample.h"
#include "app/facedb/picturefiles.h"
#include "app/facedb/picturename.h"
#include "platform/db/database.h"

#include <filesystem>
#include <unistd.h>

namespace {

constexpr int kMaxText = 255;

// The picture files the rows name: of every person, or of one.
bool ReadPicPaths(CDatabase& db, const CString& name, std::vector<CString>& picPaths, CString& error)
{
    CFacePicPathSet rows(&db);
    // An empty name reads the rows of every person.
    if (!name.IsEmpty()) rows.SetPersonFilter(name);
    // The comma expression stores the error and returns false in one statement.
    if (!rows.Open()) return (error = rows.GetLastError(), false);
    for (; !rows.IsEOF(); rows.MoveNext()) picPaths.push_back(rows.m_picPath);
    return true;
}

// Names for count new pictures of the person, on a stem that no row uses and
// that names no file of the folder, so that nothing committed is overwritten.
std::vector<CString> FreshPicPaths(const CString& name, size_t count, std::vector<CString> used)
{
    for (;;) {
        // Clashing file names go back through used, so the next round's stem is chosen knowing
        // them; rows and existing files both count as taken.
        const CString stem = ChoosePicPathStem(name, used);
        std::vector<CString> paths;
        bool clash = false;
        for (size_t i = 0; i < count; ++i) {
            // File i of the stem, with i counting from 0.
            paths.push_back(MakePicPath(stem, static_cast<int>(i)));
            if (access(GetFacePicDir() + paths.back(), F_OK) == 0) {
                used.push_back(paths.back());
                clash = true;
            }
        }
        if (!clash) return paths;
    }
}

// The person's rows: deletes them and tells their picture files.
bool DeletePicRows(CDatabase& db, const CString& name, std::vector<CString>& picPaths, CString& error)
{
    CFacePicPathSet rows(&db);
    rows.SetPersonFilter(name);
    if (!rows.Open()) return (error = rows.GetLastError(), false);
    for (; !rows.IsEOF(); rows.MoveNext()) {
        // The path is collected before its row is deleted, so Retire can be told about it later.
        picPaths.push_back(rows.m_picPath);
        if (!rows.Delete()) return (error = rows.GetLastError(), false);
    }
    return true;
}

// New rows at the end of the table, one per sample.
bool AddPicRows(CDatabase& db, const CString& name, const std::vector<CString>& picPaths,
                const std::vector<CByteArray>& samples, CString& error)
{
    CFacePicSet pics(&db);
    pics.SetPersonFilter(name);
    if (!pics.Open()) return (error = pics.GetLastError(), false);
    for (size_t i = 0; i < samples.size(); ++i) {
        pics.AddNew();
        pics.m_name = name;
        // picPaths must hold at least as many names as there are samples.
        pics.m_picPath = picPaths[i];
        pics.m_picture = samples[i];
        if (!pics.Update()) return (error = pics.GetLastError(), false);
    }
    return true;
}

bool MakeSamples(const std::vector<const CFaceImage*>& pictures, std::vector<CByteArray>& samples, CString& error)
{
    // All samples are built before the database or any file is touched, and an empty picture list
    // is refused.
    if (pictures.empty()) return (error = "每个人至少需要一张图像", false);
    samples.resize(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i)
        if (!pictures[i] || !MakeFaceSample(*pictures[i], samples[i], error)) return false;
    return true;
}

}  // namespace

CString CFaceStore::PicturePath(const CString& picPath)
{
    // An empty result stands for a path that IsSafePicPath refused; RenamePerson treats it as a
    // missing file.
    return IsSafePicPath(picPath) ? GetFacePicDir() + picPath : CString();
}

bool CFaceStore::SetError(const CString& what)
{
    m_strError = what;
    // Always false, so callers write return SetError(...) or ok || SetError(...) to fail with a
    // message.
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
    // The first entry yields the database file's folder; the appended x makes parent_path give the
    // picture folder itself, so both exist before Open.
    for (const CString& folder : {GetFaceDBPath(), GetFacePicDir() + "x"}) {
        const auto parent = std::filesystem::path(folder.str()).parent_path();
        std::filesystem::create_directories(parent, error);
        if (error) {
            m_strError = CString("无法创建文件夹 ") + parent.c_str() + ": " + error.message();
            return false;
        }
    }
    if (db.Open(GetFaceDBPath(), GetFaceDBSchema())) return true;
    m_strError = db.GetLastError();
    return false;
}

bool CFaceStore::ValidateText(const CString& name, const CString& note)
{
    if (name.IsEmpty()) return SetError("姓名不能为空");
    if (Utf8Length(name) > kMaxText || Utf8Length(note) > kMaxText) {
        CString what;
        what.Format("姓名和备注最多 %d 个字符", kMaxText);
        return SetError(what);
    }
    return true;
}

bool CFaceStore::Ask(const char* stage)
{
    // With no hook every stage proceeds; a hook that answers false stops the change with the
    // stage's name.
    if (!m_faultHook || m_faultHook(stage)) return true;
    return SetError(CString("stopped by the test hook at ") + stage);
}

FaceDBStatus CFaceStore::RunChange(CDatabase& db, const std::function<FaceDBStatus(CPictureFiles& files)>& change)
{
    // The lock covers both sweeps and the change between them.
    CPictureFolderLock lock(GetFacePicDir());
    if (!lock.IsLocked()) return Fail(lock.GetLastError());
    CPictureFiles files(db, GetFacePicDir());
    files.Sweep();  // what an interrupted change left goes first
    const FaceDBStatus status = change(files);
    // After the commit this removes the replaced files, after a failure the new ones.
    files.Sweep();
    return status;
}

bool CFaceStore::WriteNewFiles(CPictureFiles& files, const std::vector<CString>& names,
                               const std::function<bool(size_t i)>& write)
{
    // The names are recorded as pending before any file is written, so a sweep after an
    // interruption finds the partial files.
    if (!files.Announce(names)) return SetError(files.GetLastError());
    for (size_t i = 0; i < names.size(); ++i) {
        if (!write(i)) return SetError(files.GetLastError());
        // The hook runs after the first file, which lets a test stop a change with files partly
        // written.
        if (i == 0 && !Ask("files")) return false;
    }
    // Sync runs only after every file was written.
    return files.Sync() || SetError(files.GetLastError());
}

bool CFaceStore::CommitChange(CDbTransaction& trans, CDatabase& db)
{
    // The hook stage just before the commit.
    if (!Ask("database")) return false;
    return trans.Commit() || SetError(db.GetLastError());
}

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
    // Text, samples and the database are checked before the lock is taken or any file is written.
    if (!ValidateText(name, note) || !MakeSamples(pictures, samples, m_strError) || !OpenDatabase(db))
        return FaceDBStatus::Failed;
    return RunChange(db, [&](CPictureFiles& files) {
        std::vector<CString> used;
        // Every person's paths are read, so the fresh names clash with no row.
        if (!ReadPicPaths(db, CString(), used, m_strError)) return FaceDBStatus::Failed;
        const std::vector<CString> picPaths = FreshPicPaths(name, samples.size(), used);
        if (!WriteNewFiles(files, picPaths, [&](size_t i) { return files.WritePicture(*pictures[i], picPaths[i]); }))
            return FaceDBStatus::Failed;

        CDbTransaction trans(db);
        if (!trans.IsActive()) return FailFrom(db);
        CFaceIDSet ids(&db);
        ids.SetPersonFilter(name);
        if (!ids.Open()) return Fail(ids.GetLastError());
        // This check comes after the files: a taken name or a missing person returns before
        // Settle, leaving the new files pending.
        if (adding && !ids.IsEOF()) {
            m_strError = "数据库中已有名为 " + name + " 的人";
            return FaceDBStatus::NameTaken;
        }
        if (!adding && ids.IsEOF()) return Fail("数据库中没有名为 " + name + " 的人");
        if (adding) {
            ids.AddNew();
            ids.m_name = name;
        } else {
            ids.Edit();
        }
        // The number of samples stored by this call.
        ids.m_num = static_cast<std::int32_t>(pictures.size());
        ids.m_detail = note;
        if (!ids.Update()) return Fail(ids.GetLastError());

        // A modify replaces the samples: the new rows come after all others.
        std::vector<CString> oldPicPaths;
        // Only a modify deletes rows, so an add never retires files.
        if (!adding && !DeletePicRows(db, name, oldPicPaths, m_strError)) return FaceDBStatus::Failed;
        if (!AddPicRows(db, name, picPaths, samples, m_strError)) return FaceDBStatus::Failed;
        // New files become settled and old ones retired inside the change, before the commit
        // decides which side stays.
        if (!files.Settle(picPaths) || !files.Retire(oldPicPaths)) return Fail(files.GetLastError());
        return CommitChange(trans, db) ? FaceDBStatus::Ok : FaceDBStatus::Failed;
    });
}

FaceDBStatus CFaceStore::DeletePerson(const CString& name)
{
    CDatabase db;
    if (!OpenDatabase(db)) return FaceDBStatus::Failed;
    return RunChange(db, [&](CPictureFiles& files) {
        CDbTransaction trans(db);
        if (!trans.IsActive()) return FailFrom(db);
        CFaceIDSet ids(&db);
        ids.SetPersonFilter(name);
        if (!ids.Open()) return Fail(ids.GetLastError());
        // Every matching row goes; a name with no rows still commits and reports Ok.
        for (; !ids.IsEOF(); ids.MoveNext())
            if (!ids.Delete()) return Fail(ids.GetLastError());

        std::vector<CString> oldPicPaths;
        if (!DeletePicRows(db, name, oldPicPaths, m_strError)) return FaceDBStatus::Failed;
        if (!files.Retire(oldPicPaths)) return Fail(files.GetLastError());
        return CommitChange(trans, db) ? FaceDBStatus::Ok : FaceDBStatus::Failed;
    });
}

FaceDBStatus CFaceStore::RenamePerson(const CString& oldName, const CString& newName)
{
    CDatabase db;
    if (!ValidateText(newName, CString()) || !OpenDatabase(db)) return FaceDBStatus::Failed;
    // For the same name this returns Ok after validating and opening, with no lock and no change.
    if (newName == oldName) return FaceDBStatus::Ok;
    return RunChange(db, [&](CPictureFiles& files) {
        std::vector<CString> used, oldPicPaths;
        if (!ReadPicPaths(db, CString(), used, m_strError) || !ReadPicPaths(db, oldName, oldPicPaths, m_strError))
            return FaceDBStatus::Failed;
        // One fresh name per old picture, in the same order.
        const std::vector<CString> picPaths = FreshPicPaths(newName, oldPicPaths.size(), used);
        // A lost picture stays lost; its row still names a file of the new name.
        if (!WriteNewFiles(files, picPaths, [&](size_t i) {
                const CString oldPath = PicturePath(oldPicPaths[i]);
                // A missing or refused old file counts as written, so the rename goes on without
                // it.
                return oldPath.IsEmpty() || access(oldPath, F_OK) != 0 ||
                       files.CopyPicture(oldPicPaths[i], picPaths[i]);
            }))
            return FaceDBStatus::Failed;

        CDbTransaction trans(db);
        if (!trans.IsActive()) return FailFrom(db);
        // The new name may differ from the old one in letter case only.
        CFaceIDSet taken(&db);
        // A name is taken when a row equals the new name ignoring case but not the old name
        // ignoring case, so renaming ab to AB is allowed.
        taken.m_strFilter = "name = ? COLLATE UNICODE_NOCASE AND NOT (name = ? COLLATE UNICODE_NOCASE)";
        taken.m_filterParams = {newName, oldName};
        if (!taken.Open()) return Fail(taken.GetLastError());
        if (!taken.IsEOF()) {
            m_strError = "数据库中已有名为 " + newName + " 的人";
            return FaceDBStatus::NameTaken;
        }
        CFaceIDSet ids(&db);
        ids.SetPersonFilter(oldName);
        if (!ids.Open()) return Fail(ids.GetLastError());
        if (ids.IsEOF()) return Fail("数据库中没有名为 " + oldName + " 的人");
        // Every row of the old name is renamed.
        for (; !ids.IsEOF(); ids.MoveNext()) {
            ids.Edit();
            ids.m_name = newName;
            if (!ids.Update()) return Fail(ids.GetLastError());
        }

        CFacePicPathSet pics(&db);
        pics.SetPersonFilter(oldName);
        if (!pics.Open()) return Fail(pics.GetLastError());
        // Rows pair with picPaths by position; the bound on i stops at the number of names made
        // from oldPicPaths.
        for (size_t i = 0; !pics.IsEOF() && i < picPaths.size(); pics.MoveNext(), ++i) {
            pics.Edit();
            pics.m_name = newName;
            pics.m_picPath = picPaths[i];
            if (!pics.Update()) return Fail(pics.GetLastError());
        }
        if (!files.Settle(picPaths) || !files.Retire(oldPicPaths)) return Fail(files.GetLastError());
        return CommitChange(trans, db) ? FaceDBStatus::Ok : FaceDBStatus::Failed;
    });
}

bool CFaceStore::Recover()
{
    CDatabase db;
    if (!OpenDatabase(db)) return false;
    CPictureFolderLock lock(GetFacePicDir());
    if (!lock.IsLocked()) return SetError(lock.GetLastError());
    CPictureFiles files(db, GetFacePicDir());
    // A sweep alone, under the lock, settles what an interrupted change left.
    return files.Sweep() || SetError(files.GetLastError());
}

bool CFaceStore::ListPersons(std::vector<CString>& names)
{
    names.clear();
    CDatabase db;
    if (!OpenDatabase(db)) return false;
    CFaceIDSet ids(&db);
    if (!ids.Open()) return SetError(ids.GetLastError());
    // Names come in the order the rowset returns them.
    for (; !ids.IsEOF(); ids.MoveNext()) names.push_back(ids.m_name);
    return true;
}

bool CFaceStore::ReadPerson(const CString& name, CString& detail)
{
    // Emptied first, so every failure leaves an empty note.
    detail.Empty();
    CDatabase db;
    if (!OpenDatabase(db)) return false;
    CFaceIDSet ids(&db);
    ids.SetPersonFilter(name);
    if (!ids.Open()) return SetError(ids.GetLastError());
    if (ids.IsEOF()) return SetError("数据库中没有名为 " + name + " 的人");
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
        // Any sample whose size is not 10304 bytes fails the whole read, with its zero-based
        // position in the message; the list is cleared so a partial set is never returned.
        if (pics.m_picture.size() != kFaceSampleSize) {
            CString what;
            what.Format("第 %d 个样本(%s)有 %d 字节,应为 %d", static_cast<int>(samples.size()),
                        pics.m_name.GetString(), static_cast<int>(pics.m_picture.size()), kFaceSampleSize);
            samples.clear();
            return SetError(what);
        }
        samples.push_back(std::move(pics.m_picture));
    }
    return true;
}
