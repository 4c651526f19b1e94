/*
 * Tests the CRecordset and CDatabase layer through CItemSet, a table of text, a count and bytes
 * bound in DoFieldExchange. It covers file creation and permissions, insertion order and
 * navigation, bound filter values, editing, column-length checks, transactions and errors on
 * misuse. Each test uses its own TempDir, so no database file outlives it. A set opened without a
 * CDatabase opens the file named by GetDefaultDBName; with one it uses that shared connection.
 */
#include "platform/db/recordset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir()
    {
        // A unique folder per instance, removed with its contents on destruction.
        char pattern[] = "/tmp/orvane-db-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(m_path); }
    CString File(const char* name) const { return CString((m_path / name).string()); }

private:
    fs::path m_path;
};

// A table of the shape the program's recordsets have: text, a count, bytes.
class CItemSet : public CRecordset {
public:
    CItemSet(CString path, CDatabase* db = nullptr) : CRecordset(db), m_path(std::move(path)) {}
    CString m_name;
    std::int32_t m_num = 0;
    CByteArray m_data;

    CString GetDefaultDBName() const override { return m_path; }
    std::vector<CString> GetDefaultSchema() const override
    {
        // IF NOT EXISTS lets a reopened file keep its rows.
        return {"CREATE TABLE IF NOT EXISTS item (name TEXT, num INTEGER, data BLOB)"};
    }
    CString GetDefaultSQL() const override { return "item"; }
    void DoFieldExchange(CFieldExchange& fx) override
    {
        // The calls bind each member to its column by name, for reading rows and writing them.
        RFX_Text(fx, "name", m_name);
        RFX_Long(fx, "num", m_num);
        RFX_Binary(fx, "data", m_data);
    }

    bool Add(const CString& name, int num)
    {
        // The comma expression fills the fields between AddNew and Update; if AddNew fails, Update
        // is skipped and Add returns false.
        return AddNew() && (m_name = name, m_num = num, m_data = {1, 2, 3}, Update());
    }

private:
    CString m_path;
};

std::vector<std::string> Names(CItemSet& set)
{
    std::vector<std::string> names;
    // Walks from the first row until EOF, leaving the set at EOF.
    for (set.MoveFirst(); !set.IsEOF(); set.MoveNext()) names.push_back(set.m_name.str());
    return names;
}

}  // namespace

TEST(Database, CreatesAPrivateFileWithItsSchemaAndReopensIt)
{
    TempDir dir;
    const CString path = dir.File("a.db");
    {
        CItemSet set(path);
        ASSERT_TRUE(set.Open()) << set.GetLastError().GetString();
        // An empty table is at both BOF and EOF.
        EXPECT_TRUE(set.IsBOF() && set.IsEOF());
        EXPECT_EQ(set.GetRecordCount(), 0);
        ASSERT_TRUE(set.Add("x", 7));
    }
    struct stat st{};
    // The inner block has closed the set, so the row is on disk here.
    ASSERT_EQ(stat(path, &st), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CItemSet again(path);
    ASSERT_TRUE(again.Open());
    // Open lands on the first row, so the fields hold it without a MoveFirst.
    EXPECT_EQ(again.m_name, "x");
    EXPECT_EQ(again.m_num, 7);
    EXPECT_EQ(again.m_data, (CByteArray{1, 2, 3}));
}

TEST(Database, OpenFailsWithThePathWhenTheFolderIsMissing)
{
    CItemSet set("/nonexistent-folder/a.db");
    EXPECT_FALSE(set.Open());
    EXPECT_NE(set.GetLastError().Find("/nonexistent-folder/a.db"), -1);
    EXPECT_FALSE(set.IsOpen());
}

TEST(Recordset, KeepsInsertionOrderAcrossDeletesAndMovesByPosition)
{
    TempDir dir;
    CItemSet set(dir.File("a.db"));
    ASSERT_TRUE(set.Open());
    for (const char* name : {"c", "a", "b", "d"}) ASSERT_TRUE(set.Add(name, 0));
    EXPECT_EQ(Names(set), (std::vector<std::string>{"c", "a", "b", "d"}));

    // Delete "a" while walking: the walk goes on to the next row.
    set.MoveFirst();
    set.MoveNext();
    // MoveNext from "c" stood on "a", which is deleted here.
    ASSERT_TRUE(set.Delete());
    EXPECT_EQ(set.GetRecordCount(), 3);
    // After a delete, MoveNext goes to the row that followed the deleted one.
    ASSERT_TRUE(set.MoveNext());
    EXPECT_EQ(set.m_name, "b");
    ASSERT_TRUE(set.Add("e", 0));

    CItemSet fresh(dir.File("a.db"));
    ASSERT_TRUE(fresh.Open());
    // "e" goes to the end and does not take the deleted row's place.
    EXPECT_EQ(Names(fresh), (std::vector<std::string>{"c", "b", "d", "e"}));
    fresh.MoveFirst();
    // Move is relative: two on from "c" is "d".
    fresh.Move(2);
    EXPECT_EQ(fresh.m_name, "d");
    fresh.MoveLast();
    EXPECT_EQ(fresh.m_name, "e");
    fresh.MovePrev();
    EXPECT_EQ(fresh.m_name, "d");
    fresh.MoveFirst();
    // Moving past the end gives EOF rather than wrapping.
    fresh.Move(10);
    EXPECT_TRUE(fresh.IsEOF());
}

TEST(Recordset, FilterValuesAreBoundAndMatchWithoutRegardToCase)
{
    TempDir dir;
    CItemSet set(dir.File("a.db"));
    ASSERT_TRUE(set.Open());
    // Names with quotes, wildcard characters, SQL text and non-ASCII letters.
    const char* names[] = {"O'Neil", "a*b", "ab", "a%b", "a_b", "x'); DROP TABLE item; --", "Émile", "张三", "[x]"};
    for (const char* name : names) ASSERT_TRUE(set.Add(name, 0));
    set.Close();

    const struct {
        const char* filter;
        std::vector<std::string> found;
    } cases[] = {
        {"o'neil", {"O'Neil"}},
        {"a*b", {"a*b"}},
        {"a%b", {"a%b"}},
        {"A_B", {"a_b"}},
        {"x'); drop table item; --", {"x'); DROP TABLE item; --"}},
        {"émile", {"Émile"}},
        {"ÉMILE", {"Émile"}},
        {"张三", {"张三"}},
        {"[X]", {"[x]"}},
        {"a", {}},
    };
    // The ? is bound from m_filterParams, so quotes, wildcards and SQL in a value match literally;
    // UNICODE_NOCASE folds case beyond ASCII, as É and é show. The match is on equality, so "a"
    // finds nothing.
    for (const auto& c : cases) {
        CItemSet query(dir.File("a.db"));
        query.m_strFilter = "name = ? COLLATE UNICODE_NOCASE";
        query.m_filterParams = {CString(c.filter)};
        ASSERT_TRUE(query.Open()) << query.GetLastError().GetString();
        EXPECT_EQ(Names(query), c.found) << c.filter;
    }
}

TEST(Recordset, EditUpdatesTheCurrentRowOnly)
{
    TempDir dir;
    CItemSet set(dir.File("a.db"));
    ASSERT_TRUE(set.Open());
    ASSERT_TRUE(set.Add("a", 1));
    ASSERT_TRUE(set.Add("b", 2));
    set.MoveFirst();
    ASSERT_TRUE(set.Edit());
    set.m_num = 10;
    // Clearing stores an empty value, read back empty.
    set.m_data.clear();
    ASSERT_TRUE(set.Update());
    set.MoveFirst();
    EXPECT_EQ(set.m_num, 10);
    EXPECT_TRUE(set.m_data.empty());
    set.MoveNext();
    // The second row keeps its 2.
    EXPECT_EQ(set.m_num, 2);
}

TEST(Recordset, RefusesTextLongerThanItsColumnBeforeWriting)
{
    TempDir dir;
    CItemSet set(dir.File("a.db"));
    ASSERT_TRUE(set.Open());
    // 255 characters fit whatever their byte length; 256 do not.
    std::string chinese;
    // Each 张 is three UTF-8 bytes, 765 bytes in all; the limit counts characters.
    for (int i = 0; i < 255; ++i) chinese += "张";
    EXPECT_TRUE(set.Add(CString(chinese), 0)) << set.GetLastError().GetString();
    // The refusal comes before writing: the count stays 1 and the error names the column.
    EXPECT_FALSE(set.Add(CString(chinese + "x"), 0));
    EXPECT_NE(set.GetLastError().Find("name"), -1);
    EXPECT_EQ(set.GetRecordCount(), 1);
}

TEST(Transaction, RollsBackUnlessCommittedAndSharesOneConnection)
{
    TempDir dir;
    CDatabase db;
    // CItemSet("") is only used to borrow its schema.
    ASSERT_TRUE(db.Open(dir.File("a.db"), CItemSet("").GetDefaultSchema()));
    {
        // Leaving this block without Commit rolls back the added row.
        CDbTransaction trans(db);
        ASSERT_TRUE(trans.IsActive());
        CItemSet set("", &db);
        ASSERT_TRUE(set.Open());
        ASSERT_TRUE(set.Add("dropped", 0));
        // A second BeginTrans while one is active fails.
        EXPECT_FALSE(db.BeginTrans());  // no nesting
    }
    {
        CDbTransaction trans(db);
        CItemSet set("", &db);
        ASSERT_TRUE(set.Open());
        ASSERT_TRUE(set.Add("kept", 0));
        ASSERT_TRUE(trans.Commit());
    }
    // A separate connection sees only the committed row.
    CItemSet other(dir.File("a.db"));  // a connection of its own
    ASSERT_TRUE(other.Open());
    EXPECT_EQ(Names(other), (std::vector<std::string>{"kept"}));
}

TEST(Recordset, MisuseFailsWithAnErrorInsteadOfCrashing)
{
    TempDir dir;
    CItemSet set(dir.File("a.db"));
    // Before Open, navigation and AddNew fail.
    EXPECT_FALSE(set.MoveFirst());
    EXPECT_FALSE(set.AddNew());
    ASSERT_TRUE(set.Open());
    // On an empty open set, Edit, Delete and Update fail and leave an error message.
    EXPECT_FALSE(set.Edit());
    EXPECT_FALSE(set.Delete());
    EXPECT_FALSE(set.Update());
    EXPECT_FALSE(set.GetLastError().IsEmpty());

    CItemSet bad(dir.File("a.db"));
    // Open fails, and the error mentions the parameters.
    bad.m_strFilter = "name = ?";  // no value for the placeholder
    EXPECT_FALSE(bad.Open());
    EXPECT_NE(bad.GetLastError().Find("parameters"), -1);
}
