/*
 * Runs each job's work on a detached thread. Completions and end notices go back to the UI thread
 * through one mutex-guarded queue, which a queued Drain call empties.
 */
#include "platform/ui/jobrunner.h"

#include <thread>

CJobEndNotice& CJobEndNotice::operator=(CJobEndNotice&& other) noexcept
{
    // The notice being assigned over fires first, so its function is not lost.
    if (this != &other) {
        Fire();
        m_runner = std::exchange(other.m_runner, nullptr);
        m_context = std::move(other.m_context);
        m_fn = std::exchange(other.m_fn, {});
    }
    return *this;
}

void CJobEndNotice::Fire()
{
    // Queued with endsJob false, so notices never touch m_active; clearing the fields makes a
    // notice fire at most once.
    if (m_runner && m_fn) m_runner->Queue(m_context, std::move(m_fn), false);
    m_runner = nullptr;
    m_fn = {};
}

CJobRunner::CJobRunner(QObject* parent) : QObject(parent) {}

CJobRunner::~CJobRunner()
{
    std::unique_lock lock(m_mutex);
    m_threadsDone.wait(lock, [this] { return m_threads == 0; });
}

void CJobRunner::Launch(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        // Counted before the thread exists, so the destructor cannot miss it.
        ++m_threads;
    }
    // Detached: the UI thread never joins a worker. The thread's last touch
    // of the runner is the count below, which the destructor waits for.
    std::thread([this, task = std::move(task)]() mutable {
        task();
        task = nullptr;
        std::lock_guard lock(m_mutex);
        if (--m_threads == 0) m_threadsDone.notify_all();
    }).detach();
}

void CJobRunner::Queue(QPointer<QObject> context, std::function<void()> fn, bool endsJob)
{
    std::lock_guard lock(m_mutex);
    // Only the push into an empty queue posts Drain; later items are handled by that same drain.
    const bool wake = m_queue.empty();
    m_queue.push_back({std::move(context), std::move(fn), endsJob});
    if (wake) QMetaObject::invokeMethod(this, &CJobRunner::Drain, Qt::QueuedConnection);
}

void CJobRunner::Drain()
{
    std::deque<Item> items;
    {
        std::lock_guard lock(m_mutex);
        items.swap(m_queue);
    }
    for (Item& item : items) {
        // A gone context drops fn, but the job still counts as ended.
        if (item.context) item.fn();
        item.fn = nullptr;
        if (item.endsJob) {
            --m_active;
            emit jobEnded();
        }
    }
}
