// One runner for every worker of a program. A job takes its inputs when it is
// started on the UI thread, runs on a thread of its own and returns its result
// by value; the result is committed on the UI thread by the job's owner. The
// work function is destroyed on the worker as soon as it returns, so whatever
// it captured (a loaded module, a module's use, the busy bar) is released by
// the job itself, even when the owner is gone and its completion is dropped.
//
// Results and end notices pass through the runner's own locked queue, and the
// UI thread is only woken to drain it, so the hand-over is ordered by a plain
// mutex that thread checkers see.
#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

class CJobRunner;

// The running flag of one kind of work of an owner: set when a job starts,
// cleared on the UI thread just before its result is committed.
class CJobSlot {
public:
    CJobSlot() = default;
    CJobSlot(const CJobSlot&) = delete;
    CJobSlot& operator=(const CJobSlot&) = delete;

    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    explicit operator bool() const { return IsRunning(); }

private:
    friend class CJobRunner;
    std::atomic<bool> m_running{false};
};

// Runs its function on the UI thread once it is destroyed, on whatever thread
// that happens; dropped when its context is gone by then. A job captures one
// to give back what it holds (the busy bar) however it ends.
class CJobEndNotice {
public:
    CJobEndNotice() = default;
    CJobEndNotice(CJobEndNotice&& other) noexcept { *this = std::move(other); }
    CJobEndNotice& operator=(CJobEndNotice&& other) noexcept;
    ~CJobEndNotice() { Fire(); }

private:
    friend class CJobRunner;
    CJobEndNotice(CJobRunner* runner, QObject* context, std::function<void()> fn)
        : m_runner(runner), m_context(context), m_fn(std::move(fn))
    {
    }
    void Fire();

    CJobRunner* m_runner = nullptr;
    QPointer<QObject> m_context;
    std::function<void()> m_fn;
};

class CJobRunner : public QObject {
    Q_OBJECT
public:
    explicit CJobRunner(QObject* parent = nullptr);
    // Closing waits for the jobs, so by the time the runner goes every job's
    // work has returned; a job still running (a test torn down early) is
    // waited for here rather than left with freed memory.
    ~CJobRunner() override;

    // Starts work on a worker thread unless slot's job still runs. Once work
    // has returned, commit(result) runs on the UI thread (commit() for work
    // without a result), right after slot was cleared, unless owner is gone.
    template <class Work, class Commit>
    bool Start(CJobSlot& slot, QObject* owner, Work work, Commit commit);

    // Jobs started whose completion has not run (or been dropped) yet.
    int ActiveJobs() const { return m_active; }

    // fn runs on the UI thread when the returned notice is destroyed.
    CJobEndNotice AtEnd(QObject* context, std::function<void()> fn) { return {this, context, std::move(fn)}; }

signals:
    // On the UI thread after each job's completion, committed or dropped.
    void jobEnded();

private:
    friend class CJobEndNotice;
    struct Item {
        QPointer<QObject> context;
        std::function<void()> fn;
        bool endsJob;
    };
    void Launch(std::function<void()> task);
    // From any thread: queue fn for the UI thread.
    void Queue(QPointer<QObject> context, std::function<void()> fn, bool endsJob);
    void Drain();

    std::mutex m_mutex;
    std::condition_variable m_threadsDone;
    std::deque<Item> m_queue;
    int m_threads = 0;  // job threads whose work has not returned
    int m_active = 0;   // UI thread only
};

template <class Work, class Commit>
bool CJobRunner::Start(CJobSlot& slot, QObject* owner, Work work, Commit commit)
{
    if (slot.IsRunning()) return false;
    slot.m_running.store(true, std::memory_order_release);
    ++m_active;
    // The owner, and with it the slot, is touched only on the UI thread after
    // the guarded pointer says it still exists.
    QPointer<QObject> guard(owner);
    auto body = std::make_shared<Work>(std::move(work));
    auto done = std::make_shared<Commit>(std::move(commit));
    Launch([this, guard, body, done, slot = &slot]() mutable {
        using Result = std::invoke_result_t<Work&>;
        std::function<void()> completion;
        if constexpr (std::is_void_v<Result>) {
            (*body)();
            completion = [slot, done = std::move(done)] {
                slot->m_running.store(false, std::memory_order_release);
                (*done)();
            };
        } else {
            auto result = std::make_shared<Result>((*body)());
            completion = [slot, done = std::move(done), result] {
                slot->m_running.store(false, std::memory_order_release);
                (*done)(std::move(*result));
            };
        }
        body.reset();  // what the job held goes now, not with its completion
        Queue(guard, std::move(completion), true);
    });
    return true;
}
