// A child process changes the face store at random and is killed at random
// moments; after every kill each committed row still has its own picture, and
// once the start-up recovery ran no file of the picture folder is stray.
#include "platform/base/appdir.h"
#include "platform/image/faceimage.h"
#include "app/facedb/facependingset.h"
#include "app/facedb/facesample.h"
#include "app/facedb/facestore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;
namespace fs = std::filesystem;

namespace {

// Starts the churning child and returns once it has made a change.
pid_t StartChurn(const fs::path& dir, int seed)
{
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string seedText = std::to_string(seed);
    char* argv[] = {const_cast<char*>(FACESTORE_CHURN), const_cast<char*>(dir.c_str()),
                    const_cast<char*>(seedText.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, FACESTORE_CHURN, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char ready[6] = {};
    const bool ok = spawned == 0 && read(out[0], ready, 5) == 5;
    close(out[0]);
    return ok ? pid : -1;
}

// Rows whose picture file is missing or shows another face than the row's sample.
int RowsWithoutTheirPicture(CFaceStore& store)
{
    std::vector<FacePicRow> rows;
    std::vector<CByteArray> samples;
    EXPECT_TRUE(store.ReadPicRows("", rows) && store.ReadAllSamples(samples)) << store.GetLastError().GetString();
    int bad = 0;
    for (size_t i = 0; i < rows.size() && i < samples.size(); ++i) {
        CFaceImage picture;
        CByteArray sample;
        CString error;
        if (!picture.Load(CFaceStore::PicturePath(rows[i].picPath)) || !MakeFaceSample(picture, sample, error)) {
            ++bad;
            continue;
        }
        long difference = 0;
        for (size_t k = 0; k < sample.size(); ++k) difference += std::abs(sample[k] - samples[i][k]);
        // JPEG changes a grey value by a few steps; another face by tens.
        if (difference > 6 * static_cast<long>(sample.size())) ++bad;
    }
    return bad;
}

// Files of the picture folder that no row names, hidden ones included.
int StrayFiles(CFaceStore& store, const fs::path& pic)
{
    std::vector<FacePicRow> rows;
    EXPECT_TRUE(store.ReadPicRows("", rows));
    std::set<std::string> named;
    for (const auto& row : rows) named.insert(row.picPath.str());
    int stray = 0;
    for (const auto& entry : fs::directory_iterator(pic)) stray += named.count(entry.path().filename().string()) == 0;
    return stray;
}

int PendingRows()
{
    CFacePendingSet pending;
    EXPECT_TRUE(pending.Open()) << pending.GetLastError().GetString();
    int count = 0;
    for (; !pending.IsEOF(); pending.MoveNext()) ++count;
    return count;
}

}  // namespace

TEST(FaceStoreKill, CommittedRowsKeepTheirPicturesAndRecoveryLeavesNoStrayFile)
{
    // In memory where the system offers it: the kills then land anywhere in
    // a change, not mostly in waits for the disk.
    std::string pattern = fs::is_directory("/dev/shm") ? "/dev/shm/orvane-kill-XXXXXX" : "/tmp/orvane-kill-XXXXXX";
    const fs::path dir = mkdtemp(pattern.data());
    SetAppDir(CString(dir.string()));
    std::mt19937 random(20);
    constexpr int kRuns = 120;
    int runs = 0, interrupted = 0, withoutPicture = 0, stray = 0;
    for (int run = 0; run < kRuns; ++run) {
        const pid_t child = StartChurn(dir, run);
        ASSERT_GT(child, 0) << "the churning child did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ++runs;

        CFaceStore store;
        fs::create_directories(dir / "pic");
        interrupted += PendingRows() > 0 || StrayFiles(store, dir / "pic") > 0;
        withoutPicture += RowsWithoutTheirPicture(store);
        ASSERT_TRUE(store.Recover()) << store.GetLastError().GetString();
        stray += StrayFiles(store, dir / "pic");
        EXPECT_EQ(PendingRows(), 0);
        EXPECT_EQ(RowsWithoutTheirPicture(store), 0);
    }
    std::printf("%d kills, %d during a change: %d rows without their picture, %d stray files after recovery\n", runs,
                interrupted, withoutPicture, stray);
    EXPECT_EQ(withoutPicture, 0);
    EXPECT_EQ(stray, 0);
    // The kills must have hit changes half-way, or the test proves nothing.
    EXPECT_GT(interrupted, kRuns / 10);
    SetAppDir("");
    fs::remove_all(dir);
}
