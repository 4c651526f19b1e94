// Tiling and cascading with the face database window open: the frame keeps
// its size and every window lies inside the MDI area.
#include "tests/app/shell/shelltestsupport.h"

#include "app/commandids.h"
#include "app/services/appservices.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace {

TEST(WindowArrange, TileAndCascadeKeepTheFrameAndEveryWindowInsideTheArea)
{
    ImageDocWorld world;
    CMainFrame* frame = world.Frame();
    frame->resize(1000, 700);
    frame->show();
    Pump();
    for (int i = 0; i < 3; ++i)
        world.NewDocument(Gradient(300, 200));
    frame->SendCommand(ID_FACEDB_MANAGE);
    Pump();
    ASSERT_TRUE(IsFaceDBOpen());
    CMDIChildWnd* faceDB = frame->MDIGetActive();
    ASSERT_NE(faceDB, nullptr);
    const QSize before = frame->size();

    for (unsigned command : {ID_WINDOW_TILE_HORZ, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ}) {
        ASSERT_TRUE(frame->SendCommand(command));
        WaitFor([] { return false; }, 200);
        EXPECT_EQ(frame->size(), before) << command;
        const QRect area = frame->MdiArea()->viewport()->rect();
        std::vector<QSize> pictureSizes;
        for (QMdiSubWindow* w : frame->MdiArea()->subWindowList()) {
            EXPECT_FALSE(w->isMaximized()) << command;
            EXPECT_TRUE(area.contains(w->geometry()))
                << command << ": " << w->windowTitle().toStdString() << " at " << w->x() << "," << w->y() << " "
                << w->width() << "x" << w->height() << " in " << area.width() << "x" << area.height();
            // The window that cannot shrink keeps its minimum.
            const QSize minimum = w->minimumSizeHint().expandedTo(w->minimumSize());
            EXPECT_GE(w->width(), minimum.width()) << command;
            EXPECT_GE(w->height(), minimum.height()) << command;
            if (w != faceDB)
                pictureSizes.push_back(w->size());
        }
        // Cascaded picture windows share one size whatever the face window needs.
        if (command == ID_WINDOW_CASCADE) {
            for (const QSize& s : pictureSizes)
                EXPECT_EQ(s, pictureSizes.front());
        }
    }
}

}  // namespace
