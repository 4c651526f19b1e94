#include "platform/scan/scanhelperprocess.h"

#include "platform/base/appdir.h"

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A request is small; a helper that does not take it in this time is stuck.
constexpr auto kSendWait = 5s;
// After SIGKILL the kernel ends the process at once, unless it sits in a
// device call; then it is left to become a zombie rather than waited for.
constexpr auto kReapWait = 2s;
// The helper's end of the socket, above the standard descriptors and any
// the program opened early.
constexpr int kHelperFdFloor = 10;

std::mutex s_commandLock;
std::vector<std::string> s_command;

std::vector<std::string> Command()
{
    std::lock_guard<std::mutex> lock(s_commandLock);
    if (!s_command.empty())
        return s_command;
    return {std::string(GetAppDir().GetString()) + "/orvane-scanhelper"};
}

// posix_spawn's parts, released however the start ends.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};
}  // namespace

void CScanHelperProcess::SetCommand(std::vector<std::string> command)
{
    std::lock_guard<std::mutex> lock(s_commandLock);
    s_command = std::move(command);
}

bool CScanHelperProcess::Start(std::string& error)
{
    Kill();
    int pair[2];
    // Close-on-exec: neither end leaks into any other program the process
    // starts; the helper's end reaches the helper through the dup below.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const int child = fcntl(pair[1], F_DUPFD_CLOEXEC, kHelperFdFloor);
    ::close(pair[1]);
    if (child < 0) {
        error = std::strerror(errno);
        ::close(pair[0]);
        return false;
    }
    std::vector<std::string> args = Command();
    args.push_back(std::to_string(child));
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    // dup2 onto itself clears close-on-exec for the helper alone.
    posix_spawn_file_actions_adddup2(&setup.actions, child, child);
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setsigdefault(&setup.attr, &all);
    // A group of its own, which a driver's processes join: they end with it.
    posix_spawnattr_setpgroup(&setup.attr, 0);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ);
    ::close(child);
    if (rc != 0) {
        error = args.front() + ": " + std::strerror(rc);
        ::close(pair[0]);
        return false;
    }
    m_pid = pid;
    // Close-on-exec by itself. Without one (a kernel before 5.3) the end is
    // seen when a wait for the helper runs out. The system call itself:
    // glibc 2.36 declares its wrapper without C linkage.
    m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    m_channel.Reset(pair[0]);
    return true;
}

bool CScanHelperProcess::Send(const CScanMessage& message)
{
    return IsRunning() && m_channel.Send(message, std::chrono::duration_cast<std::chrono::milliseconds>(kSendWait));
}

CScanChannel::Result CScanHelperProcess::Receive(CScanMessage& message, std::chrono::milliseconds timeout)
{
    if (!IsRunning())
        return CScanChannel::Gone;
    const CScanChannel::Result r = m_channel.Receive(message, timeout, m_pidfd);
    return r == CScanChannel::Timeout && m_pidfd < 0 && Ended() ? CScanChannel::Gone : r;
}

bool CScanHelperProcess::Ended() const
{
    if (m_pid <= 0)
        return true;
    if (m_pidfd >= 0) {
        pollfd p{m_pidfd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == m_pid;
}

void CScanHelperProcess::Quit(std::chrono::milliseconds grace)
{
    if (!IsRunning())
        return;
    const Clock::time_point deadline = Clock::now() + grace;
    // The helper may be writing page data: it is read and dropped so the
    // helper is free to see the request and end.
    if (m_channel.Send(CScanMessage(ScanProtocol::Quit), grace)) {
        CScanMessage dropped;
        while (Clock::now() < deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (Receive(dropped, std::min(left, std::chrono::milliseconds(20))) == CScanChannel::Gone)
                break;
        }
        while (Clock::now() < deadline && !Ended())
            std::this_thread::sleep_for(5ms);
    }
    // Also when it left by itself: what a driver started may still run.
    Kill();
}

void CScanHelperProcess::Kill()
{
    m_channel.Close();
    if (m_pid <= 0)
        return;
    // Not reaped yet, the helper keeps its pid, the group's id, from being
    // given to another process.
    ::kill(-m_pid, SIGKILL);
    if (!Reaped(std::chrono::duration_cast<std::chrono::milliseconds>(kReapWait)))
        std::fprintf(stderr, "Orvane: scanner helper %d did not end after SIGKILL\n", static_cast<int>(m_pid));
    m_pid = -1;
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    m_pidfd = -1;
}

bool CScanHelperProcess::Reaped(std::chrono::milliseconds wait)
{
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        int status;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid || (r < 0 && errno == ECHILD)) {
            m_pid = -1;
            return true;
        }
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}
