// The busy bar: its sweep, its timers and several users at once.
#include "tests/support/apptestsupport.h"

#include "platform/ui/bandprogressctrl.h"
#include "app/busyindicator.h"
#include "platform/ui/statusbar.h"

#include <gtest/gtest.h>

#include <thread>

// Tick moves the position one step and turns at the ends of the bar's range: from 0, 300 ticks
// reach 300, the 301st gives 299, 299 more reach 0 and the next turns up again to 1. Period is
// checked for 55 at 1 and 15 at 2 and 3.
TEST(BusyIndicator, SweepsUpToTheBoundAndBack)
{
    CBandProgressCtrl bar;
    bar.SetRange(0, 300);
    CBusyIndicator busy(&bar);
    for (int i = 0; i < 300; ++i)
        busy.Tick();
    EXPECT_EQ(busy.Position(), 300);
    EXPECT_EQ(bar.GetPos(), 300);
    busy.Tick();
    EXPECT_EQ(busy.Position(), 299);
    for (int i = 0; i < 299; ++i)
        busy.Tick();
    EXPECT_EQ(busy.Position(), 0);
    busy.Tick();
    EXPECT_EQ(busy.Position(), 1);
    EXPECT_EQ(CBusyIndicator::Period(1), 55);
    EXPECT_EQ(CBusyIndicator::Period(2), 15);
    EXPECT_EQ(CBusyIndicator::Period(3), 15);
}

TEST(BusyIndicator, StaysVisibleWhileAnotherUserStillRuns)
{
    CBandProgressCtrl bar;
    bar.SetRange(0, 300);
    CBusyIndicator busy(&bar);
    // Users 1 and 3 share one bar: hiding one leaves it shown with the sweep where it was, and
    // only hiding the last stops it.
    busy.Show(1);
    busy.Show(3);
    EXPECT_FALSE(bar.isHidden());
    for (int i = 0; i < 5; ++i)
        busy.Tick();
    busy.Hide(1);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_TRUE(busy.IsRunning(3));
    EXPECT_EQ(busy.Position(), 5);
    busy.Hide(3);
    EXPECT_TRUE(bar.isHidden());
    // Stopping resets the sweep: the next start runs from 0 upwards.
    EXPECT_EQ(busy.Position(), 0);
    EXPECT_TRUE(busy.GoingUp());
}

TEST(BusyIndicator, WorkersStartAndStopItThroughTheFrame)
{
    ProgramDir dir;
    ProgramRun run;
    CMainFrame* frame = run.Frame();
    // The call is made off the user-interface thread; joining first means it has returned before
    // the check, so only Pump can have run its work.
    std::thread worker([frame] { frame->ShowBusyIndicator(1); });
    worker.join();
    EXPECT_FALSE(frame->Busy()->IsRunning(1));  // posted, not yet run
    Pump();
    EXPECT_TRUE(frame->Busy()->IsRunning(1));
    EXPECT_TRUE(frame->BusyBar()->isVisible());
    // The bar lies over status pane 0.
    EXPECT_EQ(frame->BusyBar()->geometry(), frame->StatusBar()->GetItemRect(0));
    std::thread stopper([frame] { frame->HideBusyIndicator(1); });
    stopper.join();
    Pump();
    EXPECT_FALSE(frame->Busy()->IsRunning(1));
    EXPECT_FALSE(frame->BusyBar()->isVisible());
}
