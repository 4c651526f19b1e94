// Without an X11 display there is no list of windows to capture.
#include "tests/app/acquire/acquiretestsupport.h"

#include <gtest/gtest.h>

TEST(WindowCapture, DisabledWithoutX11)
{
    AcquireWorld world;
    EXPECT_FALSE(world.Frame()->IsCommandEnabled(ID_CAPTURE_WINDOW));
    EXPECT_FALSE(world.Frame()->SendCommand(ID_CAPTURE_WINDOW));
}
