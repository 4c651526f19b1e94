/*
 * Exercises CFaceStore in a fresh program directory supplied by the FaceDBTest fixture. Each test
 * adds persons through AddPerson, then compares the fixture's Snapshot of person rows, sample rows
 * and picture files, and its Files listing of the picture folder, before and after a change. The
 * tests pin down how picture file names are chosen and reused, and that refused or failed changes
 * leave rows and files as they were. They also check that names match without regard to case but
 * literally, and that Recover removes the pending files no committed row names. A store's
 * m_faultHook lets a test fail a change at a named stage.
 */
#include "tests/app/facedb/facedbfixture.h"
#include "app/facedb/facepicset.h"
#include "app/facedb/facesample.h"
#include "app/facedb/facestore.h"
#include "app/facedb/facependingset.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {

// Builds count faces from consecutive seeds, so calls with non-overlapping ranges give different
// pictures: Faces(3, 20) uses seeds 20, 21 and 22.
std::vector<CFaceImage> Faces(int count, int seed = 0)
{
    std::vector<CFaceImage> faces;
    for (int i = 0; i < count; ++i) faces.push_back(FaceDBTest::MakeFace(seed + i));
    return faces;
}

// Returns the names in ListPersons order; a failed listing fails the test but still returns
// whatever was collected.
Strings Names(CFaceStore& store)
{
    std::vector<CString> names;
    EXPECT_TRUE(store.ListPersons(names)) << store.GetLastError().GetString();
    Strings out;
    for (const auto& n : names) out.push_back(n.str());
    return out;
}

// The window around the store speaks Chinese: so do its complaints (names
// and numbers aside, no English words).
bool SaysItInChinese(const CString& error)
{
    const std::string s = error.str();
    // True only when the text has a non-ASCII byte and no run of four or more Latin letters, so
    // short names such as Ann and digits may still appear.
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
           !std::regex_search(s, std::regex("[A-Za-z]{4,}"));
}

}  // namespace

// m_store is constructed afresh for each test; Add gives AddPerson a note built from the name, so
// a snapshot shows whose note is whose.
class FaceStoreTest : public FaceDBTest {
protected:
    FaceDBStatus Add(const CString& name, int count, int seed = 0)
    {
        // The faces are kept in a local for the whole call, because AddPerson receives only
        // pointers to them.
        const auto faces = Faces(count, seed);
        return m_store.AddPerson(name, "note of " + name, Pointers(faces));
    }
    CFaceStore m_store;
};

TEST_F(FaceStoreTest, AnEmptyDatabaseIsCreatedAndListsNoPerson)
{
    EXPECT_EQ(Names(m_store), Strings{});
    // The database file must carry owner read and write and no other permission bit, that is mode
    // 0600.
    EXPECT_EQ(fs::status(m_dir / "data/face.mdb").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    std::vector<CByteArray> samples;
    EXPECT_TRUE(m_store.ReadAllSamples(samples));
    EXPECT_TRUE(samples.empty());
}

TEST_F(FaceStoreTest, AddModifyDeleteKeepRowsAndFilesInStep)
{
    // The apostrophe checks that the name is quoted literally; on failure the store's last error
    // is printed.
    ASSERT_EQ(Add("O'Neil", 5), FaceDBStatus::Ok) << m_store.GetLastError().GetString();
    ASSERT_EQ(Add("Tom", 2, 10), FaceDBStatus::Ok);
    Snapshot snap = Take();
    // Person rows read as name, sample count and note, in the order the persons were added.
    EXPECT_EQ(snap.persons, (Strings{"O'Neil|5|note of O'Neil", "Tom|2|note of Tom"}));
    ASSERT_EQ(snap.samples.size(), 7u);
    // The first 25 characters span the name, the file name (stem, underscore, index, .jpg) and the
    // third field, 10304.
    EXPECT_EQ(snap.samples[0].substr(0, 25), "O'Neil|O'Neil_0.jpg|10304");
    EXPECT_EQ(Files(), (Strings{"O'Neil_0.jpg", "O'Neil_1.jpg", "O'Neil_2.jpg", "O'Neil_3.jpg", "O'Neil_4.jpg",
                                "Tom_0.jpg", "Tom_1.jpg"}));

    // The stored file is the colour picture; the row holds its grey values.
    CFaceImage stored;
    // The saved picture keeps the 92 by 112 size of the input faces.
    ASSERT_TRUE(stored.Load((m_dir / "pic/Tom_1.jpg").c_str()));
    EXPECT_EQ(stored.GetWidth(), 92);
    EXPECT_EQ(stored.GetHeight(), 112);

    // 5 -> 3: three rows numbered 0..2, now after Tom's, in files no row used
    // before (a kill half-way must leave the old ones whole); the old files are gone.
    const auto three = Faces(3, 20);
    ASSERT_EQ(m_store.ModifyPerson("O'Neil", "new note", Pointers(three)), FaceDBStatus::Ok);
    snap = Take();
    EXPECT_EQ(snap.persons, (Strings{"O'Neil|3|new note", "Tom|2|note of Tom"}));
    std::vector<FacePicRow> rows;
    // An empty name reads every picture row; the order shows that the rewritten rows now follow
    // Tom's.
    ASSERT_TRUE(m_store.ReadPicRows("", rows));
    Strings order;
    for (const auto& row : rows) order.push_back(row.picPath.str());
    EXPECT_EQ(order, (Strings{"Tom_0.jpg", "Tom_1.jpg", "O'Neil-2_0.jpg", "O'Neil-2_1.jpg", "O'Neil-2_2.jpg"}));
    EXPECT_EQ(Files(), (Strings{"O'Neil-2_0.jpg", "O'Neil-2_1.jpg", "O'Neil-2_2.jpg", "Tom_0.jpg", "Tom_1.jpg"}));
    // The next modify takes the first stem again.
    ASSERT_EQ(m_store.ModifyPerson("O'Neil", "new note", Pointers(three)), FaceDBStatus::Ok);
    // The O'Neil stem is free again after the first modify, so the second one takes it rather than
    // O'Neil-3.
    EXPECT_EQ(Files(), (Strings{"O'Neil_0.jpg", "O'Neil_1.jpg", "O'Neil_2.jpg", "Tom_0.jpg", "Tom_1.jpg"}));
    std::vector<CByteArray> samples;
    ASSERT_TRUE(m_store.ReadAllSamples(samples));
    CByteArray expected;
    CString error;
    ASSERT_TRUE(MakeFaceSample(three[0], expected, error));
    // Index 2 is the first of O'Neil's new rows, after Tom's two, and must equal what
    // MakeFaceSample computes from the first new face.
    EXPECT_EQ(samples[2], expected);

    // Delete removes the person's rows and files and nothing else; deleting again changes nothing.
    ASSERT_EQ(m_store.DeletePerson("o'neil"), FaceDBStatus::Ok);
    EXPECT_EQ(Names(m_store), Strings{"Tom"});
    EXPECT_EQ(Files(), (Strings{"Tom_0.jpg", "Tom_1.jpg"}));
    const Snapshot before = Take();
    EXPECT_EQ(m_store.DeletePerson("O'Neil"), FaceDBStatus::Ok);
    // Deleting a name that is no longer there returns Ok and leaves the snapshot unchanged.
    EXPECT_EQ(Take(), before);
}

TEST_F(FaceStoreTest, RenameMovesRowsAndFilesAndKeepsTheSampleOrder)
{
    ASSERT_EQ(Add("Ann", 2), FaceDBStatus::Ok);
    ASSERT_EQ(Add("Bob", 1, 5), FaceDBStatus::Ok);
    const Snapshot before = Take();

    // The rename moves the files, so each new file must hold the same bytes as the old file of the
    // same index.
    ASSERT_EQ(m_store.RenamePerson("Ann", "张三"), FaceDBStatus::Ok) << m_store.GetLastError().GetString();
    Snapshot after = Take();
    EXPECT_EQ(after.persons, (Strings{"张三|2|note of Ann", "Bob|1|note of Bob"}));
    ASSERT_EQ(after.samples.size(), 3u);
    // Searching from byte 10 passes the separator after the six-byte name and stops at the one
    // after the file name, at byte 19.
    EXPECT_EQ(after.samples[0].substr(0, after.samples[0].find('|', 10)), "张三|张三_0.jpg");
    EXPECT_EQ(after.files["张三_0.jpg"], before.files.at("Ann_0.jpg"));
    EXPECT_EQ(after.files["张三_1.jpg"], before.files.at("Ann_1.jpg"));
    EXPECT_EQ(after.files.count("Ann_0.jpg"), 0u);

    // Taken (in any letter case) or invalid: nothing changes.
    const std::string tooLong(256, 'x');
    // Each refusal must return its status and leave the snapshot equal to after: a name Bob holds
    // in another case, an empty name, a 256-character name and an unknown source.
    const struct {
        const char* from;
        const char* to;
        FaceDBStatus status;
    } refused[] = {
        {"张三", "bob", FaceDBStatus::NameTaken},
        {"张三", "", FaceDBStatus::Failed},
        {"张三", tooLong.c_str(), FaceDBStatus::Failed},
        {"nobody", "Carl", FaceDBStatus::Failed},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(m_store.RenamePerson(r.from, r.to), r.status) << r.to;
        EXPECT_EQ(Take(), after) << r.to;
    }

    // A change of letter case only is a rename of the same person; its files
    // get a stem that differs from the old one in more than letter case.
    ASSERT_EQ(m_store.RenamePerson("Bob", "BOB"), FaceDBStatus::Ok);
    // The new stem is BOB-2, because BOB would clash with Bob_0.jpg once case is ignored.
    EXPECT_EQ(Names(m_store), (Strings{"张三", "BOB"}));
    EXPECT_EQ(Files(), (Strings{"BOB-2_0.jpg", "张三_0.jpg", "张三_1.jpg"}));
}

TEST_F(FaceStoreTest, AFailureBetweenDatabaseAndFilesLeavesBothAsTheyWere)
{
    // Seeds 30 and 31 give faces unlike any already stored.
    const auto two = Faces(2, 30);
    // A delete writes no file, so it has no stop after the first one.
    const struct {
        const char* what;
        std::function<FaceDBStatus(CFaceStore&)> change;
        std::vector<const char*> stages;
    } changes[] = {
        {"add", [&](CFaceStore& s) { return s.AddPerson("Carl", "", Pointers(two)); }, {"files", "database"}},
        {"modify", [&](CFaceStore& s) { return s.ModifyPerson("Ann", "x", Pointers(two)); }, {"files", "database"}},
        {"delete", [](CFaceStore& s) { return s.DeletePerson("Ann"); }, {"database"}},
        {"rename", [](CFaceStore& s) { return s.RenamePerson("Bob", "Robert"); }, {"files", "database"}},
    };
    ASSERT_EQ(Add("Ann", 3), FaceDBStatus::Ok);
    ASSERT_EQ(Add("Bob", 1, 5), FaceDBStatus::Ok);
    const Snapshot before = Take();
    for (const auto& c : changes)
        for (const char* stage : c.stages) {
            // A fresh store for each attempt, so a failed change leaves no state behind in
            // m_store.
            CFaceStore store;
            // Returning false fails the change at that stage, so each attempt fails at exactly one
            // stage and passes all the others.
            store.m_faultHook = [stage](const char* at) { return std::string(at) != stage; };
            EXPECT_EQ(c.change(store), FaceDBStatus::Failed) << c.what << " at " << stage;
            EXPECT_FALSE(store.GetLastError().IsEmpty());
            // Whether it fails after the files or after the database step, rows and files must
            // match the snapshot taken before.
            EXPECT_EQ(Take(), before) << c.what << " at " << stage;
        }
    // Without the failure each change goes through.
    for (const auto& c : changes) EXPECT_EQ(c.change(m_store), FaceDBStatus::Ok) << c.what;
}

TEST_F(FaceStoreTest, NamesMatchWithoutRegardToCaseButLiterally)
{
    ASSERT_EQ(Add("Tom", 1), FaceDBStatus::Ok);
    ASSERT_EQ(Add("Émile", 1), FaceDBStatus::Ok);
    ASSERT_EQ(Add("a*b", 1), FaceDBStatus::Ok);
    const Snapshot before = Take();
    // Case is ignored even for the accented É, and * is matched as itself, not as a wildcard.
    for (const char* taken : {"tom", "TOM", "émile", "ÉMILE", "A*B"}) {
        EXPECT_EQ(Add(taken, 1), FaceDBStatus::NameTaken) << taken;
        EXPECT_EQ(Take(), before) << taken;
    }
    // None of these clash: %, _ and * are not patterns, and a trailing space makes a different
    // name.
    for (const char* other : {"ab", "axxb", "a%b", "a_b", "Tom "}) EXPECT_EQ(Add(other, 1), FaceDBStatus::Ok) << other;
    // Deleting a*b must remove only that literal name, not ab or axxb.
    ASSERT_EQ(m_store.DeletePerson("a*b"), FaceDBStatus::Ok);
    EXPECT_EQ(Names(m_store), (Strings{"Tom", "Émile", "ab", "axxb", "a%b", "a_b", "Tom "}));
}

TEST_F(FaceStoreTest, NamesWithSpecialCharactersGetTheirOwnFiles)
{
    // Quotes, brackets, percent, underscore, path separators, non-ASCII text, a dot-dot name and
    // an SQL fragment must all be stored literally.
    const char* names[] = {"O'Neil", "[x]", "100%", "a_b", "#1", "a/b", "A:B", "张三", "..", "x'); DROP TABLE FaceID; --"};
    int seed = 0;
    // seed += 3 gives each person two fresh seeds: 3 and 4, then 6 and 7, and so on.
    for (const char* name : names) ASSERT_EQ(Add(name, 2, seed += 3), FaceDBStatus::Ok) << name;
    Strings expected(std::begin(names), std::end(names));
    EXPECT_EQ(Names(m_store), expected);

    // "a_b", "a/b" and "A:B" all map to a_b: each still gets files of its own.
    std::map<std::string, std::string> owner;
    for (const char* name : names) {
        std::vector<FacePicRow> rows;
        ASSERT_TRUE(m_store.ReadPicRows(name, rows));
        ASSERT_EQ(rows.size(), 2u) << name;
        CString detail;
        EXPECT_TRUE(m_store.ReadPerson(name, detail));
        EXPECT_EQ(detail, CString("note of ") + name);
        for (const auto& row : rows) {
            EXPECT_EQ(row.name, name);
            EXPECT_EQ(row.picPath.Find('/'), -1) << name;
            // Lower-cased file names must be unique across all persons, so no two persons share a
            // file even where names differ only in case.
            EXPECT_TRUE(owner.emplace(CString(row.picPath).MakeLower().str(), name).second) << row.picPath.GetString();
            EXPECT_TRUE(fs::exists(m_dir / "pic" / row.picPath.str())) << row.picPath.GetString();
        }
    }
    // Exactly two files per person, with none left over.
    EXPECT_EQ(Files().size(), 2 * expected.size());

    // Deleting one of the clashing names leaves the others' pictures alone.
    ASSERT_EQ(m_store.DeletePerson("a/b"), FaceDBStatus::Ok);
    std::vector<FacePicRow> rows;
    ASSERT_TRUE(m_store.ReadPicRows("", rows));
    // Every remaining row's file must survive the delete of a/b, whose stem clashed with those of
    // a_b and A:B.
    for (const auto& row : rows) EXPECT_TRUE(fs::exists(m_dir / "pic" / row.picPath.str())) << row.picPath.GetString();
}

TEST_F(FaceStoreTest, RefusesBadInputBeforeWritingAnything)
{
    ASSERT_EQ(Add("Ann", 1), FaceDBStatus::Ok);
    const Snapshot before = Take();
    std::string longChinese;
    // 256 characters of three bytes each: one character more than the longest name accepted below.
    for (int i = 0; i < 256; ++i) longChinese += "张";
    const CFaceImage wrongSize = MakeFace(1, 100, 100);
    const CFaceImage empty;
    const auto one = Faces(1);
    const struct {
        const char* what;
        CString name, modifyName, note;
        std::vector<const CFaceImage*> pictures;
    } cases[] = {
        {"empty name", "", "", "", Pointers(one)},
        {"long name", CString(longChinese), CString(longChinese), "", Pointers(one)},
        {"long note", "Bob", "Ann", CString(std::string(256, 'n')), Pointers(one)},
        {"no picture", "Bob", "Ann", "", {}},
        {"wrong size", "Bob", "Ann", "", {&wrongSize}},
        {"empty picture", "Bob", "Ann", "", {&empty}},
    };
    for (const auto& c : cases) {
        // Add and modify must both refuse each case; modify targets the existing Ann when the name
        // itself is not at fault.
        EXPECT_EQ(m_store.AddPerson(c.name, c.note, c.pictures), FaceDBStatus::Failed) << c.what;
        EXPECT_EQ(m_store.ModifyPerson(c.modifyName, c.note, c.pictures), FaceDBStatus::Failed) << c.what;
        EXPECT_TRUE(SaysItInChinese(m_store.GetLastError())) << c.what << ": " << m_store.GetLastError().str();
        EXPECT_EQ(Take(), before) << c.what;
    }
    // A name taken in another letter case gives NameTaken, again with a Chinese message.
    EXPECT_EQ(Add("ANN", 1), FaceDBStatus::NameTaken);
    EXPECT_TRUE(SaysItInChinese(m_store.GetLastError())) << m_store.GetLastError().str();
    // Modifying an unknown person fails rather than adding that person.
    EXPECT_EQ(m_store.ModifyPerson("Zed", "", Pointers(one)), FaceDBStatus::Failed);
    EXPECT_TRUE(SaysItInChinese(m_store.GetLastError())) << m_store.GetLastError().str();
    // 255 characters of three bytes each still make a valid file name.
    const CString longest(longChinese.substr(3));
    ASSERT_EQ(m_store.AddPerson(longest, "", Pointers(one)), FaceDBStatus::Ok) << m_store.GetLastError().GetString();
    std::vector<FacePicRow> rows;
    ASSERT_TRUE(m_store.ReadPicRows(longest, rows));
    // The file name stays within 255 bytes although the name itself is 765 bytes long.
    EXPECT_LE(rows[0].picPath.GetLength(), 255);
    EXPECT_TRUE(fs::exists(m_dir / "pic" / rows[0].picPath.str()));
}

TEST_F(FaceStoreTest, ReportsAPictureFolderThatCannotBeWritten)
{
    fs::create_directories(m_dir / "data");
    // A plain file where the picture folder should be makes pictures unwritable, and the error
    // must mention pic.
    std::ofstream(m_dir / "pic") << "not a folder";
    EXPECT_EQ(Add("Ann", 1), FaceDBStatus::Failed);
    EXPECT_NE(m_store.GetLastError().Find("pic"), -1) << m_store.GetLastError().GetString();
    fs::remove(m_dir / "pic");
    // The failed add leaves no person row once the blocking file is removed.
    EXPECT_EQ(Take().persons, Strings{});
}

TEST_F(FaceStoreTest, RefusesToReadASampleOfTheWrongLength)
{
    ASSERT_EQ(Add("Ann", 1), FaceDBStatus::Ok);
    {
        // Writes a row directly, bypassing CFaceStore, with 10303 bytes: one less than the 10304
        // that rows written by Add carry.
        CFacePicSet pics;
        ASSERT_TRUE(pics.Open());
        pics.AddNew();
        pics.m_name = "Ann";
        pics.m_picPath = "Ann_1.jpg";
        pics.m_picture.assign(10303, 7);
        ASSERT_TRUE(pics.Update());
    }
    std::vector<CByteArray> samples;
    // A single bad row fails the whole read, the error quotes its length, and samples stays empty
    // rather than partly filled.
    EXPECT_FALSE(m_store.ReadAllSamples(samples));
    EXPECT_NE(m_store.GetLastError().Find("10303"), -1) << m_store.GetLastError().GetString();
    EXPECT_TRUE(samples.empty());
}

TEST_F(FaceStoreTest, RecoveryRemovesThePendingFilesNoRowNamesAndKeepsTheOthers)
{
    // What a change killed half-way leaves: a new file no committed row names
    // and an old file its committed row still names, both pending.
    ASSERT_EQ(Add("Ann", 2), FaceDBStatus::Ok);
    // A new file that no committed row names, as an interrupted modify would leave.
    std::ofstream(m_dir / "pic/Ann-2_0.jpg") << "new picture of an uncommitted change";
    {
        CFacePendingSet pending;
        ASSERT_TRUE(pending.Open());
        // The pending rows name the new file, the old Ann_1.jpg that a committed row still uses,
        // and a path that leads out of the picture folder.
        for (const char* name : {"Ann-2_0.jpg", "Ann_1.jpg", "../data/face.mdb"}) {
            pending.AddNew();
            pending.m_picPath = name;
            ASSERT_TRUE(pending.Update());
        }
    }
    ASSERT_TRUE(m_store.Recover()) << m_store.GetLastError().GetString();
    // Only Ann-2_0.jpg goes: Ann_1.jpg is named by a row, and the ../ entry is not followed, so
    // the database survives.
    EXPECT_EQ(Files(), (Strings{"Ann_0.jpg", "Ann_1.jpg"}));
    EXPECT_TRUE(fs::exists(m_dir / "data/face.mdb"));
    CFacePendingSet pending;
    ASSERT_TRUE(pending.Open());
    // Recover also clears every pending row.
    EXPECT_TRUE(pending.IsEOF());
}
