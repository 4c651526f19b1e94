// A private program directory for one test, with the stub modules at hand.
#pragma once

#include "platform/base/appdir.h"
#include "app/registry/moduleset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

// One module row as read back from a CModuleSet; the defaulted operator== compares all three
// strings, so tests can EXPECT_EQ whole vectors of rows at once.
struct RegistryRow {
    std::string dllname, modulename, version;
    bool operator==(const RegistryRow&) const = default;
};

// Gives gtest a readable dllname/modulename/version form when a row comparison fails.
inline std::ostream& operator<<(std::ostream& os, const RegistryRow& r)
{
    return os << r.dllname << '/' << r.modulename << '/' << r.version;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the six X's in place, so the pattern has to be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/orvane-registry-XXXXXX";
        m_dir = mkdtemp(pattern);
        fs::create_directory(m_dir / "data");
        // The data subdirectory exists before the program is pointed at the new directory; the
        // stub variables are cleared so a value set by Reports in one test cannot reach the next.
        SetAppDir(CString(m_dir.string()));
        unsetenv("ORVANE_STUB_NAME");
        unsetenv("ORVANE_STUB_VERSION");
    }
    void TearDown() override
    {
        // The program directory is reset before the directory itself is deleted.
        SetAppDir("");
        fs::remove_all(m_dir);
    }

    static fs::path Stub(const char* name) { return fs::path(ORVANE_STUB_DIR) / (std::string(name) + ".so"); }
    fs::path AppFile(const std::string& name) const { return m_dir / name; }

    // What the next version export reports.
    static void Reports(const char* name, const char* version)
    {
        // The last argument 1 overwrites any value set earlier in the same test.
        setenv("ORVANE_STUB_NAME", name, 1);
        setenv("ORVANE_STUB_VERSION", version, 1);
    }

    // Each call opens its own CModuleSet and appends one row with author "a"; an ASSERT failing
    // here returns only from this helper, not from the calling test.
    static void AddRow(ModuleKind kind, const char* dllName, const char* version, const char* moduleName = "m")
    {
        CModuleSet set(kind);
        ASSERT_TRUE(set.Open()) << set.GetLastError().GetString();
        ASSERT_TRUE(set.AddNew());
        set.m_author = "a";
        set.m_dllname = dllName;
        set.m_modulename = moduleName;
        set.m_version = version;
        ASSERT_TRUE(set.Update()) << set.GetLastError().GetString();
    }

    static std::vector<RegistryRow> Rows(ModuleKind kind)
    {
        std::vector<RegistryRow> rows;
        CModuleSet set(kind);
        // EXPECT rather than ASSERT, so the helper still returns the rows it managed to read.
        EXPECT_TRUE(set.Open()) << set.GetLastError().GetString();
        for (; !set.IsEOF(); set.MoveNext())
            rows.push_back({set.m_dllname.str(), set.m_modulename.str(), set.m_version.str()});
        return rows;
    }

    fs::path m_dir;
};

