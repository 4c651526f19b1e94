// A document's worker handle: a thread plus its running flag. The flag is set
// before the thread starts, so a worker that ends at once cannot clear it
// before the starting command sees it, and the worker clears it as its last act.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class CWorkerThread {
public:
    CWorkerThread() = default;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    ~CWorkerThread() { Join(); }

    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    explicit operator bool() const { return IsRunning(); }

    // Starts body on a new thread; false when this worker still runs. onEnd runs
    // on the worker after the flag is cleared (typically: post the completion).
    bool Start(std::function<void()> body, std::function<void()> onEnd = {})
    {
        if (IsRunning()) return false;
        Join();
        m_running.store(true, std::memory_order_release);
        m_thread = std::thread([this, body = std::move(body), onEnd = std::move(onEnd)] {
            body();
            m_running.store(false, std::memory_order_release);
            if (onEnd) onEnd();
        });
        return true;
    }

    // Waits for a thread whose body has ended (or blocks until it does).
    void Join()
    {
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    }

private:
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};
