/*
 * Tests the module registry database: its first creation by EnsureModuleRegistry, the menu entries
 * ReadModuleMenu builds from its tables, literal case-insensitive lookups through the record sets,
 * and the component table kept by CSysComSet.
 */
#include "app/registry/moduleregistry.h"
#include "tests/app/registry/registryfixture.h"
#include "app/registry/syscomset.h"

#include <fstream>
#include <sys/stat.h>

using ModuleRegistry = RegistryTest;

TEST_F(ModuleRegistry, FirstCreationRegistersTheShippedModulesOnce)
{
    // The stubs are copied under the names of the shipped modules that first creation registers.
    fs::copy_file(Stub("stub_detector"), AppFile("vek_facedector.so"));
    fs::copy_file(Stub("stub_recognizer"), AppFile("tumbrin.so"));
    // The stubs read their version from this environment variable, so both rows must show it.
    setenv("ORVANE_STUB_VERSION", "2.0.051208", 1);  // each stub reports its own file name

    CString error;
    ASSERT_TRUE(EnsureModuleRegistry(&error)) << error.GetString();
    EXPECT_EQ(Rows(ModuleKind::Detector), (std::vector<RegistryRow>{{"vek_facedector.so", "stub detector", "2.0.051208"}}));
    EXPECT_EQ(Rows(ModuleKind::Recognizer), (std::vector<RegistryRow>{{"tumbrin.so", "stub recognizer", "2.0.051208"}}));
    struct stat st;
    ASSERT_EQ(stat(ModuleRegistryPath(), &st), 0);
    // The registry file is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Later starts keep what the user did with the registry.
    {
        // The only detector row is deleted, and a second EnsureModuleRegistry must not register it
        // again because the registry already exists.
        CDetectorSet set;
        ASSERT_TRUE(set.Open());
        ASSERT_TRUE(set.Delete());
    }
    ASSERT_TRUE(EnsureModuleRegistry());
    EXPECT_TRUE(Rows(ModuleKind::Detector).empty());
    EXPECT_EQ(Rows(ModuleKind::Recognizer).size(), 1u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "data"), fs::directory_iterator()), 1);
}

TEST_F(ModuleRegistry, ShippedModulesThatAreIncompleteOrMisnamedAreNotRegistered)
{
    fs::copy_file(Stub("stub_detector_no_ParaSet"), AppFile("vek_facedector.so"));
    fs::copy_file(Stub("stub_recognizer"), AppFile("tumbrin.so"));
    // The detector lacks ParaSet. The recognizer is complete but reports "other.so" rather than
    // its file name tumbrin.so, so neither is registered.
    Reports("other.so", "1.0");
    ASSERT_TRUE(EnsureModuleRegistry());
    EXPECT_TRUE(Rows(ModuleKind::Detector).empty());
    EXPECT_TRUE(Rows(ModuleKind::Recognizer).empty());
}

TEST_F(ModuleRegistry, MenuEntriesFollowTableOrderWithTheirCommandIds)
{
    AddRow(ModuleKind::Detector, "c.so", "1", "Third");
    AddRow(ModuleKind::Detector, "a.so", "1", "First");
    AddRow(ModuleKind::Detector, "b.so", "1", "Second");
    AddRow(ModuleKind::Recognizer, "r.so", "1", "R");

    // Entries follow the order in which rows were added, not name order. Detector ids are 2000
    // plus the position, and the first recognizer gets 3000.
    const auto detectors = ReadModuleMenu(ModuleKind::Detector);
    ASSERT_EQ(detectors.size(), 3u);
    const char* names[] = {"Third", "First", "Second"};
    const char* files[] = {"c.so", "a.so", "b.so"};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(detectors[i].commandId, 2000 + i);
        EXPECT_EQ(detectors[i].moduleName, names[i]);
        EXPECT_EQ(detectors[i].dllName, files[i]);
    }
    const auto recognizers = ReadModuleMenu(ModuleKind::Recognizer);
    ASSERT_EQ(recognizers.size(), 1u);
    EXPECT_EQ(recognizers[0].commandId, 3000u);
}

TEST_F(ModuleRegistry, AtMostAThousandModulesAreListedSoIdsStayInTheirRange)
{
    CDatabase db;
    ASSERT_TRUE(db.Open(ModuleRegistryPath(), ModuleRegistrySchema()));
    CDbTransaction trans(db);
    // 1001 detector rows are written in one transaction, but only the first 1000 are listed. The
    // last id is 2999, below the 3000 where recognizer ids begin.
    for (int i = 0; i < 1001; ++i) {
        CString name;
        name.Format("m%d.so", i);
        ASSERT_TRUE(db.Execute("INSERT INTO detector VALUES ('a', ?, ?, '1')", {name, name}));
    }
    ASSERT_TRUE(trans.Commit());
    const auto entries = ReadModuleMenu(ModuleKind::Detector);
    ASSERT_EQ(entries.size(), 1000u);
    EXPECT_EQ(entries.back().commandId, 2999u);
    EXPECT_EQ(entries.back().dllName, "m999.so");
}

TEST_F(ModuleRegistry, AnUnreadableRegistryGivesAnEmptyMenuAndTheReason)
{
    // A directory in place of the registry file gives an empty menu and an error naming
    // module.dat. A text file in its place gives an empty menu with some error.
    fs::create_directory(m_dir / "data" / "module.dat");
    CString error;
    EXPECT_TRUE(ReadModuleMenu(ModuleKind::Detector, &error).empty());
    EXPECT_NE(error.Find("module.dat"), -1) << error.GetString();

    fs::remove(m_dir / "data" / "module.dat");
    {
        std::ofstream garbage(m_dir / "data" / "module.dat");
        garbage << "this is not a database, just some text that is long enough to have a header page";
    }
    error.Empty();
    EXPECT_TRUE(ReadModuleMenu(ModuleKind::Recognizer, &error).empty());
    EXPECT_FALSE(error.IsEmpty());
}

TEST_F(ModuleRegistry, NamesAreFoundLiterallyIgnoringCase)
{
    // The names hold a quote, LIKE wildcards % and _, glob characters [ ] * ? and a non-ASCII
    // letter, so any pattern matching would show up as extra or missing hits.
    for (const char* name : {"Vek_FaceDector.so", "o'brien.so", "a[1].so", "a_b%.so", "x*?#.so", "Ärger.so"})
        AddRow(ModuleKind::Detector, name, "1");
    const struct {
        const char* lookup;
        const char* found;  // nullptr: no row
    } cases[] = {
        {"vek_facedector.SO", "Vek_FaceDector.so"},
        {"o'brien.so", "o'brien.so"},
        {"O'BRIEN.so", "o'brien.so"},
        {"a[1].so", "a[1].so"},
        {"a1.so", nullptr},
        {"a_b%.so", "a_b%.so"},
        {"axbyz.so", nullptr},
        {"x*?#.so", "x*?#.so"},
        {"xyz1.so", nullptr},
        {"ärger.so", "Ärger.so"},
        {"%", nullptr},
        {"*", nullptr},
        {"' OR '1'='1", nullptr},
    };
    // Each lookup finds exactly one row or none. The lookups "%", "*" and "' OR '1'='1" must find
    // nothing, and "ärger.so" must find "Ärger.so".
    for (const auto& c : cases) {
        CDetectorSet set;
        set.FilterByDllName(c.lookup);
        ASSERT_TRUE(set.Open()) << set.GetLastError().GetString();
        if (c.found) {
            ASSERT_FALSE(set.IsEOF()) << c.lookup;
            EXPECT_EQ(set.m_dllname, c.found);
            EXPECT_EQ(set.GetRecordCount(), 1) << c.lookup;
        } else {
            EXPECT_TRUE(set.IsEOF()) << c.lookup;
        }
    }
}

TEST_F(ModuleRegistry, SystemTableRecordsComponents)
{
    {
        CSysComSet set;
        ASSERT_TRUE(set.Open()) << set.GetLastError().GetString();
        EXPECT_TRUE(set.IsEOF());
        ASSERT_TRUE(set.AddNew());
        // The component name holds a quote and brackets and is looked up again with different
        // case.
        set.m_component = "Updater's [new].bin";
        set.m_version = "1.2";
        ASSERT_TRUE(set.Update());
    }
    CSysComSet set;
    set.FilterByComponent("updater's [NEW].bin");
    ASSERT_TRUE(set.Open());
    ASSERT_FALSE(set.IsEOF());
    EXPECT_EQ(set.m_version, "1.2");
}
