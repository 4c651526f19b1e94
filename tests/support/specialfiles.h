// Special files a test can make without touching a real device: a FIFO, a
// socket node (bound, then closed: the node stays), what a path is now, and a
// release for a reader stuck on a FIFO.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }

inline bool MakeSocketNode(const std::string& path)
{
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return bound;
}

// The type bits of path itself (a link is not followed); 0 when missing.
inline mode_t NodeType(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

inline std::string LinkTarget(const std::string& path)
{
    char buffer[4096];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

// A reader that opens a FIFO with no writer blocks for good. Past the grace
// this opens the writing end once and closes it, so such a reader sees the end
// of the file and returns: a test of "refused at once" fails instead of hanging.
class FifoRelease {
public:
    FifoRelease(std::string path, std::chrono::milliseconds grace)
        : m_thread([this, path = std::move(path), grace] {
              std::unique_lock lock(m_mutex);
              if (m_done.wait_for(lock, grace, [this] { return m_stop; })) return;
              // Succeeds only while a reader holds the FIFO open.
              const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0) {
                  m_released = true;
                  close(fd);
              }
          })
    {
    }
    ~FifoRelease()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;

    // A reader was still waiting for a writer when the grace ran out.
    bool Released() const { return m_released; }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};
