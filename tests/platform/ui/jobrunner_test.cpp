// The job runner: results committed on the UI thread, one job per slot, and
// what a job holds given back when its work returns, also when its owner is
// gone and its completion is dropped.
#include "platform/ui/jobrunner.h"

#include "platform/ui/uithread.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Processes events and sleeps 2 ms between checks for at most 2000 rounds, roughly 4 seconds, then
// returns done once more, so a timeout reads as false.
bool SpinUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return done();
}

// Counts on which thread it is destroyed.
struct Held {
    std::atomic<int>* onUi;
    std::atomic<int>* elsewhere;
    Held(std::atomic<int>* ui, std::atomic<int>* other) : onUi(ui), elsewhere(other) {}
    // The move leaves the source's onUi null, so moved-from temporaries count nothing and only the
    // last owner adds one to a counter.
    Held(Held&& other) noexcept : onUi(std::exchange(other.onUi, nullptr)), elsewhere(other.elsewhere) {}
    ~Held()
    {
        // Which counter is raised depends on the thread the destructor runs on.
        if (onUi) ++(IsUiThread() ? *onUi : *elsewhere);
    }
};

}  // namespace

TEST(JobRunner, CommitsTheResultOnTheUiThreadAfterTheSlotIsFree)
{
    CJobRunner runner;
    QObject owner;
    CJobSlot slot;
    std::atomic<bool> release{false};
    // workOnUi starts true, so the false result checked below proves the work ran off the UI
    // thread.
    bool workOnUi = true, commitOnUi = false, slotFreeAtCommit = false;
    int committed = 0;
    // The work runs on a worker and spins until released, which keeps the slot busy while a second
    // Start on the same slot is tried; the commit gets the work's result on the UI thread.
    ASSERT_TRUE(runner.Start(slot, &owner, [&] {
        workOnUi = IsUiThread();
        while (!release) QThread::msleep(1);
        return 42;
    }, [&](int result) {
        committed = result;
        commitOnUi = IsUiThread();
        // The commit records whether the slot was already free, showing that the slot is released
        // before the commit runs.
        slotFreeAtCommit = !slot.IsRunning();
    }));
    EXPECT_TRUE(slot.IsRunning());
    EXPECT_EQ(runner.ActiveJobs(), 1);
    EXPECT_FALSE(runner.Start(slot, &owner, [] {}, [] {})) << "one job per slot";
    release = true;
    ASSERT_TRUE(SpinUntil([&] { return committed != 0; }));
    EXPECT_EQ(committed, 42);
    EXPECT_FALSE(workOnUi);
    EXPECT_TRUE(commitOnUi);
    EXPECT_TRUE(slotFreeAtCommit);
    EXPECT_EQ(runner.ActiveJobs(), 0);

    bool voidCommitted = false;
    // A work that returns nothing goes with a commit that takes no argument.
    ASSERT_TRUE(runner.Start(slot, &owner, [] {}, [&] { voidCommitted = true; }));
    EXPECT_TRUE(SpinUntil([&] { return voidCommitted; }));
}

TEST(JobRunner, WhatAJobHoldsGoesWithItsWorkEvenWhenTheOwnerIsGone)
{
    CJobRunner runner;
    auto owner = std::make_unique<QObject>();
    auto slot = std::make_unique<CJobSlot>();
    std::atomic<int> onUi{0}, elsewhere{0};
    std::atomic<bool> release{false};
    bool committed = false, noticed = false;
    QObject noticeContext;
    // The held value and the end notice live in the work's captures; the notice uses
    // noticeContext, which outlives the job.
    ASSERT_TRUE(runner.Start(*slot, owner.get(),
                             [held = Held(&onUi, &elsewhere), notice = runner.AtEnd(&noticeContext, [&] {
                                  noticed = true;
                              }),
                              &release] {
                                 while (!release) QThread::msleep(1);
                             },
                             [&] { committed = true; }));
    int ended = 0;
    // The connection is made after Start, but the work cannot end before release is set, so the
    // signal is not missed.
    QObject::connect(&runner, &CJobRunner::jobEnded, [&] { ++ended; });
    // Owner and slot are destroyed while the work is still running, so the commit is dropped, but
    // the end notice and the captures are still handled.
    owner.reset();
    slot.reset();
    release = true;
    ASSERT_TRUE(SpinUntil([&] { return ended == 1; }));
    EXPECT_FALSE(committed) << "the owner is gone";
    EXPECT_TRUE(noticed) << "the end notice still arrives";
    // The captures are destroyed on the worker thread when the work returns; they are not carried
    // back to the UI thread.
    EXPECT_EQ(elsewhere, 1) << "released on the worker, when the work returned";
    EXPECT_EQ(onUi, 0);
    EXPECT_EQ(runner.ActiveJobs(), 0);
}
