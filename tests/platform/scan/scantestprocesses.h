// The processes a scan leaves, as the tests see them from outside: the
// scanner helpers this process started, and any other process by its pid.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// A child process of this one as the scanner sees it. Only looked at: the
// scanner reaps its helpers itself.
enum class Child { None, Running, Ended };
inline Child ChildOf(pid_t pid)
{
    siginfo_t info{};
    // Reported as ended once every thread has gone, its descriptors with it.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return Child::None;
    return info.si_pid == pid ? Child::Ended : Child::Running;
}

// The children of this process running the program (its name as the system
// keeps it, cut to 15 bytes, begins so).
inline std::vector<pid_t> RunningChildren(const std::string& program)
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pidText = entry.path().filename();
        if (pidText.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(pidText));
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(program.substr(0, 15), 0) == 0 && ChildOf(pid) == Child::Running)
            found.push_back(pid);
    }
    return found;
}

// The scanner helpers running as children of this process.
inline std::vector<pid_t> RunningHelpers()
{
    return RunningChildren("orvane-scanhelper");
}

// The fields of /proc/PID/stat after the command's name; empty when the
// process is gone.
inline std::vector<std::string> StatFields(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> fields;
    const std::size_t name = line.rfind(')');
    if (name == std::string::npos)
        return fields;
    std::istringstream rest(line.substr(name + 1));
    for (std::string f; rest >> f;)
        fields.push_back(f);
    return fields;
}

// The process has ended: gone, or a zombie its parent has not reaped (an
// orphan's new parent need not reap at once).
inline bool ProcessEnded(pid_t pid)
{
    const std::vector<std::string> fields = StatFields(pid);
    return fields.empty() || fields[0] == "Z" || fields[0] == "X";
}

// Waits, at most limit, for the process to end.
inline bool EndsWithin(pid_t pid, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ProcessEnded(pid) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ProcessEnded(pid);
}

// Processor time the process has used, all its threads, in seconds.
inline double ProcessorSeconds(pid_t pid)
{
    const std::vector<std::string> fields = StatFields(pid);
    // utime and stime are fields 14 and 15 of the whole line.
    if (fields.size() < 13)
        return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
