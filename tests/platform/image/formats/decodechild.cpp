/*
 * Runs each decode in a child process started with posix_spawn. The parent writes the input to a
 * temporary file, runs decode_limited on it with stdout sent into a pipe, and reads the pipe to
 * its end. It then reaps the child with wait4 to get its resource usage, and reads the exit status
 * and the report's last lines into an Outcome. ExpectCheap checks an Outcome against fixed limits
 * on processor time and resident memory. ExpectRefusedCheaply applies those checks to a refusal
 * made through both file-reading routes.
 */
#include "tests/platform/image/formats/decodechild.h"

#include "tests/support/testtempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The parent's environment, which is copied into the child's.
extern char** environ;

namespace formattest {

namespace {

constexpr double kMaxSeconds = 2;
// 256 << 20 is 256 MiB, 268435456 bytes.
constexpr std::uint64_t kMaxResident = std::uint64_t(256) << 20;

// Lines the child ends its report with: always the first, the second when
// asked to decode twice.
constexpr char kPeakResident[] = "\npeak resident: ";
constexpr char kLeftBehind[] = "\nheap left behind: ";

// The number of the line that starts with key, taken off the text; -1 when
// there is none.
long long TakeLine(std::string& text, const char* key)
{
    // Searches from the end and erases from the key onward, so lines must be taken in the reverse
    // of the order they were printed.
    const size_t at = text.rfind(key);
    if (at == std::string::npos) return -1;
    // atoll gives 0 when no digits follow the key.
    const long long value = std::atoll(text.c_str() + at + std::strlen(key));
    text.erase(at);
    return value;
}

// The child's environment. A child that counts its heap keeps no freed
// blocks in a cache of their own, which the heap counts as in use.
std::vector<char*> ChildEnvironment(bool countsHeap)
{
    // Static, because the returned vector keeps a pointer to this text after the function returns.
    static char noCache[] = "GLIBC_TUNABLES=glibc.malloc.tcache_count=0";
    std::vector<char*> variables;
    for (char** v = environ; *v; ++v)
        if (!countsHeap || std::strncmp(*v, "GLIBC_TUNABLES=", 15) != 0) variables.push_back(*v);
    if (countsHeap) variables.push_back(noCache);
    // posix_spawn needs the list to end with a null pointer.
    variables.push_back(nullptr);
    return variables;
}

}  // namespace

Outcome DecodeInChild(const Bytes& data, int type, const ChildDecode& how)
{
    std::string pattern = TestTempDir() + "/limited-XXXXXX";
    char* path = pattern.data();
    const int fd = mkstemp(path);
    // Writes the data, then extends the file by sparseTail bytes of zeros. If any step fails, the
    // caller gets a default Outcome: Died, with empty text.
    const bool written = fd >= 0 && write(fd, data.data(), data.size()) == ssize_t(data.size()) &&
                         ftruncate(fd, off_t(data.size() + how.sparseTail)) == 0;
    if (fd >= 0) close(fd);
    if (!written) {
        if (fd >= 0) unlink(path);
        return {};
    }
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end, and the child closes its copy of the read
    // end.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string typeText = std::to_string(type), limitText = std::to_string(how.limit);
    // The arguments follow decode_limited's order: file, format, limit, route, then "relative" and
    // "again", with "-" standing for each word left out.
    char* argv[] = {const_cast<char*>(DECODE_LIMITED),
                    path,
                    const_cast<char*>(typeText.c_str()),
                    const_cast<char*>(limitText.c_str()),
                    const_cast<char*>(how.route),
                    const_cast<char*>(how.relative ? "relative" : "-"),
                    const_cast<char*>(how.again ? "again" : "-"),
                    nullptr};
    pid_t child = -1;
    std::vector<char*> variables = ChildEnvironment(how.again);
    const int spawned = posix_spawn(&child, DECODE_LIMITED, &actions, nullptr, argv, variables.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or the read below would never see end of file.
    close(out[1]);
    Outcome outcome;
    char buffer[512];
    // Reading all output before waiting means a child with a long report cannot block on a full
    // pipe.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) outcome.text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (spawned == 0) wait4(child, &status, 0, &usage);
    unlink(path);
    // Exit codes 0, 1 and 2 map to Decoded, Refused and RefusedWithoutReason. A signal, a failed
    // spawn or any other code leaves Died; exit code 3, for bad arguments, is one example.
    if (spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) <= 2)
        outcome.kind = static_cast<Outcome::Kind>(WEXITSTATUS(status));
    // The heap line is printed after the peak line, so it has to be taken first.
    outcome.heapLeftBehind = TakeLine(outcome.text, kLeftBehind);
    const long long peak = TakeLine(outcome.text, kPeakResident);
    // A child that died reports nothing: what wait4 saw (counting the test's
    // own memory too) is all there is.
    outcome.peakResidentBytes = peak >= 0 ? std::uint64_t(peak) : std::uint64_t(usage.ru_maxrss) << 10;
    outcome.processorSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return outcome;
}

void ExpectCheap(const Outcome& outcome)
{
    // Both limits are strict: under 2 processor seconds and under 256 MiB resident.
    EXPECT_LT(outcome.processorSeconds, kMaxSeconds);
    EXPECT_LT(outcome.peakResidentBytes, kMaxResident);
}

void ExpectRefusedCheaply(const Bytes& data, int type, const char* textHas)
{
    // Only the two file routes are run here, never "memory", and with no address-space limit.
    for (const char* route : {"load", "preview"}) {
        SCOPED_TRACE(std::string("through ") + route);
        const Outcome outcome = DecodeInChild(data, type, {.route = route});
        // Exit code 1 is required: a refusal without a reason fails here too.
        EXPECT_EQ(outcome.kind, Outcome::Refused) << outcome.text;
        EXPECT_NE(outcome.text.find(textHas), std::string::npos) << outcome.text;
        ExpectCheap(outcome);
    }
}

}  // namespace formattest
