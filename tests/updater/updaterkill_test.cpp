/*
 * Runs the engine in a separate runner process, kills it with SIGKILL partway through an update,
 * and checks what remains on disk and in the registry. Killed during a slow a.txt download, the
 * already installed data/extra.dat keeps its new content and version 2, while a.txt stays old.
 * Killed at the first rename via the runner's flag, every file and row stays as it was.
 */
#include "tests/updater/updateworld.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

extern char** environ;

using namespace std::chrono_literals;

namespace {

// Passes the program folder, update base and hex key as arguments. The child inherits environ, so
// the world's TMPDIR reaches it.
pid_t StartRunner(const CUpdateWorld& world, bool killBeforeRename)
{
    std::vector<std::string> args = {ORVANE_ENGINE_RUNNER, world.programDir.string(), world.Base(),
                                      world.publicKeyHex.str()};
    if (killBeforeRename) args.push_back("--kill-before-rename");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

// Returns the signal that ended the child, or 0 if it exited without one.
int WaitForSignal(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Every file that was there is unchanged; at most a temporary file beside a target is new.
void ExpectUnchanged(const std::map<std::string, std::string>& before, const fs::path& dir)
{
    const auto after = Snapshot(dir);
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name;
        EXPECT_EQ(after.at(name), bytes) << name;
    }
    for (const auto& [name, bytes] : after) {
        if (!before.count(name)) {
            EXPECT_EQ(fs::path(name).filename().string().front(), '.') << name;
        }
    }
}

class UpdaterKilled : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteBytes(world.programDir / "a.txt", "installed a");
        world.AddRow(0, "a.txt", "1");
        WriteBytes(world.programDir / "data/extra.dat", "installed extra");
        world.AddRow(0, "data/extra.dat", "1");
        // data/extra.dat (3000 bytes) is listed before the 300000-byte a.txt, so a kill during
        // a.txt's download lands after the first file is installed.
        world.Publish({{"data/extra.dat", "2", 0, std::string(3000, 'e')}, {"a.txt", "2", 0, big}});
    }

    CUpdateWorld world;
    const std::string big = std::string(300000, 'b');
};

TEST_F(UpdaterKilled, MidDownload)
{
    HttpTestResponse slow = HttpTestResponse::Ok(big);
    slow.trickleBytes = 4096;
    slow.trickleInterval = 20ms;
    world.server.Serve("/update/a.txt", slow);
    const pid_t pid = StartRunner(world, false);
    // 300000 bytes in 4096-byte chunks every 20 ms takes about 1.5 s. Waiting for 40000 bytes,
    // roughly ten chunks, places the kill mid-transfer.
    ASSERT_TRUE(world.server.WaitForBodyBytes("/update/a.txt", 40000, 20s));
    kill(pid, SIGKILL);
    EXPECT_EQ(WaitForSignal(pid), SIGKILL);

    // The first file was installed before: it stays, with its row.
    EXPECT_EQ(ReadBytes(world.programDir / "a.txt"), "installed a");
    EXPECT_EQ(ReadBytes(world.programDir / "data/extra.dat"), std::string(3000, 'e'));
    EXPECT_EQ(world.Rows(0), (std::vector<std::pair<std::string, std::string>>{{"a.txt", "1"}, {"data/extra.dat", "2"}}));
}

TEST_F(UpdaterKilled, JustBeforeTheRename)
{
    const auto before = Snapshot(world.programDir);
    const pid_t pid = StartRunner(world, true);
    EXPECT_EQ(WaitForSignal(pid), SIGKILL);

    // Killed at the first file's rename: the target and the registry as they were.
    ExpectUnchanged(before, world.programDir);
    EXPECT_EQ(world.Rows(0), (std::vector<std::pair<std::string, std::string>>{{"a.txt", "1"}, {"data/extra.dat", "1"}}));
}

}  // namespace
