/*
 * Checks that an update replacing a loaded module's file leaves the running code untouched: a stub
 * loaded before the update still reports build 1, and only a fresh load of the same name
 * afterwards reports build 2.
 */
#include "tests/updater/updateworld.h"

#include "platform/base/moduleloader.h"

#include <gtest/gtest.h>

namespace {

using BuildFn = int (*)();

TEST(AutoUpdater, LoadedModuleKeepsRunningOnItsOldFile)
{
    CUpdateWorld world;
    const fs::path stubs = ORVANE_STUB_DIR;
    fs::copy_file(stubs / "stub_detector.so", world.programDir / "stubdet.so");
    world.AddRow(1, "stubdet.so", "1.0");
    CModuleLibrary running;
    ASSERT_TRUE(running.Load(CString(world.programDir.string()), "stubdet.so")) << running.GetLastError().GetString();
    const BuildFn build = running.Function<BuildFn>("Stub_Build");
    ASSERT_NE(build, nullptr);
    ASSERT_EQ(build(), 1);

    // Moduletype 1 targets the detector table that AddRow seeded, so the existing row moves to 2.0
    // and no second row is added.
    world.Publish({{"stubdet.so", "2.0", 1, ReadBytes(stubs / "stub_detector_b.so")}});
    ASSERT_EQ(world.Run(), kUpdateDone) << world.lastError.GetString();

    EXPECT_EQ(build(), 1);  // the loaded code is the old file's, still mapped
    EXPECT_EQ(world.Rows(1), (std::vector<std::pair<std::string, std::string>>{{"stubdet.so", "2.0"}}));
    running.Unload();
    ASSERT_TRUE(running.Load(CString(world.programDir.string()), "stubdet.so"));
    EXPECT_EQ(running.Function<BuildFn>("Stub_Build")(), 2);
}

}  // namespace
