/*
 * Tests FindReplaceTarget, which decides whether a path may be replaced by a new file and where
 * that file would go. The fixture builds, in a fresh temporary folder, a regular file, a FIFO, a
 * socket node and a directory. It adds links to each of these, to /dev/null, to a missing name and
 * to another link. With LinkRule::Follow links are resolved, and only regular files and new names
 * pass; with LinkRule::Replace the link itself is the target.
 */
#include "platform/base/replacetarget.h"

#include "tests/support/specialfiles.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

class ReplaceTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvane-replace-XXXXXX";  // short: a socket path has a small limit
        // mkdtemp fills in the XXXXXX in place, so the folder name is read from pattern
        // afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        std::ofstream(Path("file")) << "x";
        // Set explicitly so the mode test does not depend on the umask.
        chmod(Path("file").c_str(), 0640);
        ASSERT_TRUE(MakeFifo(Path("fifo")));
        ASSERT_TRUE(MakeSocketNode(Path("socket")));
        mkdir(Path("folder").c_str(), 0755);
        // Targets are relative to the folder; tolink reaches the file through two links.
        for (const auto& [link, to] : {std::pair{"tofile", "file"}, {"tofifo", "fifo"}, {"tosocket", "socket"},
                                       {"tonull", "/dev/null"}, {"tonothing", "missing"}, {"tolink", "tofile"}})
            ASSERT_EQ(symlink(to, Path(link).c_str()), 0);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    std::string m_dir;
};

TEST_F(ReplaceTargetTest, OnlyRegularFilesAndNewNamesAreReplaced)
{
    const struct {
        const char* name;
        LinkRule links;
        bool allowed;
        const char* target;  // name under the folder, on success
        const char* reason;  // part of the refusal
    } cases[] = {
        {"new", LinkRule::Follow, true, "new", ""},
        {"file", LinkRule::Follow, true, "file", ""},
        {"tofile", LinkRule::Follow, true, "file", ""},
        {"tolink", LinkRule::Follow, true, "file", ""},
        {"fifo", LinkRule::Follow, false, "", "named pipe"},
        {"socket", LinkRule::Follow, false, "", "socket"},
        {"tofifo", LinkRule::Follow, false, "", "named pipe"},
        {"tosocket", LinkRule::Follow, false, "", "socket"},
        {"tonull", LinkRule::Follow, false, "", "device"},
        {"tonothing", LinkRule::Follow, false, "", "names no file"},
        {"folder", LinkRule::Follow, false, "", "directory"},
        // In the program directory a link is replaced itself, whatever it names.
        {"tonull", LinkRule::Replace, true, "tonull", ""},
        {"tofile", LinkRule::Replace, true, "tofile", ""},
        {"fifo", LinkRule::Replace, false, "", "named pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.links == LinkRule::Follow ? " followed" : " replaced"));
        ReplaceTarget target;
        CString error;
        // The error is printed when the outcome differs from the case.
        ASSERT_EQ(FindReplaceTarget(CString(Path(c.name)), c.links, target, error), c.allowed) << error.GetString();
        if (c.allowed) {
            char resolvedDir[PATH_MAX];
            ASSERT_NE(realpath(m_dir.c_str(), resolvedDir), nullptr);
            // Either form is accepted, since the folder path may itself pass through a link and
            // realpath would then differ from m_dir.
            const bool resolved = target.path.str() == std::string(resolvedDir) + "/" + c.target;
            EXPECT_TRUE(resolved || target.path.str() == Path(c.target)) << target.path.GetString();
        } else {
            // Each refusal names the kind of file found.
            EXPECT_NE(error.Find(c.reason), -1) << error.GetString();
        }
    }
}

TEST_F(ReplaceTargetTest, AnExistingFileGivesItsMode)
{
    ReplaceTarget target;
    CString error;
    ASSERT_TRUE(FindReplaceTarget(CString(Path("tofile")), LinkRule::Follow, target, error));
    EXPECT_TRUE(target.exists);
    // The mode is the target's 0640 from SetUp, reached through the link.
    EXPECT_EQ(target.mode, 0640u);
    ASSERT_TRUE(FindReplaceTarget(CString(Path("new")), LinkRule::Follow, target, error));
    // For a new name exists is false.
    EXPECT_FALSE(target.exists);
}

}  // namespace
