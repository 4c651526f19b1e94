// The status bar's lock indicator panes: their texts follow the lock states,
// the other panes are left alone.
#include "platform/ui/statusbar.h"
#include "platform/ui/stdcmdids.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {
const StatusPane kPanes[] = {
    {ID_SEPARATOR, ""},
    {59143, "        "},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
};

struct LockCase {
    KeyLockState state;
    const char* caps;
    const char* num;
    const char* scrl;
};
}  // namespace

TEST(StatusBarKeyIndicators, PanesShowTheLocksThatAreOn)
{
    CStatusBar bar;
    bar.SetIndicators(kPanes, static_cast<int>(std::size(kPanes)));
    bar.SetPaneText(1, "BMP");
    KeyLockState current;
    bar.SetKeyLockReader([&current] { return current; });

    const LockCase cases[] = {
        {{false, false, false}, "", "", ""},
        {{true, false, false}, "CAP", "", ""},
        {{false, true, false}, "", "NUM", ""},
        {{false, false, true}, "", "", "SCRL"},
        {{true, true, true}, "CAP", "NUM", "SCRL"},
        {{false, true, true}, "", "NUM", "SCRL"},
    };
    for (const LockCase& c : cases) {
        current = c.state;
        bar.UpdateKeyIndicators();
        EXPECT_STREQ(bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_CAPS)).GetString(), c.caps);
        EXPECT_STREQ(bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_NUM)).GetString(), c.num);
        EXPECT_STREQ(bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_SCRL)).GetString(), c.scrl);
        EXPECT_STREQ(bar.GetPaneText(1).GetString(), "BMP");
    }
}

TEST(StatusBarKeyIndicators, ShownBarFollowsALockChangedLater)
{
    CStatusBar bar;
    bar.SetIndicators(kPanes, static_cast<int>(std::size(kPanes)));
    KeyLockState current;
    bar.SetKeyLockReader([&current] { return current; });
    bar.show();
    int caps = bar.CommandToIndex(ID_INDICATOR_CAPS);
    ASSERT_EQ(bar.GetPaneText(caps), "");

    // Nobody calls the update: the bar notices by itself, at its next poll (a
    // quarter of a second); the wait leaves room for a loaded machine.
    current.caps = true;
    QElapsedTimer clock;
    clock.start();
    while (bar.GetPaneText(caps) != "CAP" && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(bar.GetPaneText(caps), "CAP");
}

TEST(StatusBarKeyIndicators, WithoutAnX11DisplayEveryLockReadsOff)
{
    // Offscreen (and Wayland) there is no display to ask, so nothing may show.
    if (QGuiApplication::platformName() == "xcb")
        GTEST_SKIP() << "runs on an X11 display";
    KeyLockState s = ReadKeyLockState();
    EXPECT_FALSE(s.caps);
    EXPECT_FALSE(s.num);
    EXPECT_FALSE(s.scroll);
}
