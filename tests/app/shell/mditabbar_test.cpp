// The tab bar below the MDI area: one tab per visible picture window, kept in
// step with the windows, and what clicks and drags on it do.
#include "tests/app/shell/shelltestsupport.h"

#include "platform/image/qtconvert.h"
#include "platform/ui/stdcmdids.h"

#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the timer events a bar receives: its sync timer's ticks, the only
// timer a tab bar has.
class SyncTicks : public QObject {
public:
    explicit SyncTicks(QObject* bar) { bar->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

class Tabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.Frame()->resize(900, 700);
        world.Frame()->show();
        Pump();
    }
    CDemoDoc* Picture() { return world.NewDocument(Gradient(40, 30)); }
    CMDITabBar* Bar() const { return world.Frame()->ClientPane().TabBar(); }
    QStringList Texts() const
    {
        QStringList texts;
        for (int i = 0; i < Bar()->count(); ++i)
            texts << Bar()->tabText(i);
        return texts;
    }
    QMdiSubWindow* Current() const { return world.Frame()->MdiArea()->currentSubWindow(); }
    QPoint TabCentre(int i) const { return Bar()->tabRect(i).center(); }
    // As a user's: press, release, press (which makes the double click), release.
    void DoubleClick(QPoint onBar) const
    {
        QTest::mouseDClick(Bar()->window()->windowHandle(), Qt::LeftButton, {}, Bar()->mapTo(Bar()->window(), onBar));
        Pump();
    }
    bool Synced() { return WaitFor([&] { return Bar()->count() == int(world.run->app->ImageTemplate()->GetDocuments().size()); }); }
    // Thirty pictures in a narrower frame: their tabs wrap into rows.
    void ManyWindowsInRows(std::vector<CDemoDoc*>& docs)
    {
        world.Frame()->resize(800, 700);
        for (int i = 0; i < 30; ++i)
            docs.push_back(Picture());
        ASSERT_TRUE(Synced());
        Pump();
        ASSERT_GT(Bar()->RowCount(), 1);
    }

    ImageDocWorld world;
};

TEST_F(Tabs, FollowTheWindowsInOpeningOrderWithTitleAndIcon)
{
    CDemoDoc* a = Picture();
    CDemoDoc* b = Picture();
    CDemoDoc* c = Picture();
    ASSERT_TRUE(Synced());
    EXPECT_EQ(Texts().join("|").toStdString(), "Orvane1|Orvane2|Orvane3");
    EXPECT_EQ(Bar()->WindowAt(0), FrameOf(a));
    EXPECT_EQ(Bar()->WindowAt(2), FrameOf(c));
    EXPECT_EQ(Bar()->currentIndex(), 2);
    // The program's icon, not the toolkit's.
    EXPECT_FALSE(Bar()->tabIcon(1).isNull());
    EXPECT_EQ(Bar()->tabIcon(1).pixmap(16).toImage(), QIcon(":/icons/orvane.png").pixmap(16).toImage());

    // A new title shows at the next sync: counted in the bar's timer ticks
    // (seen before the bar handles them), not timed, so a busy machine that
    // turns the loop late makes no difference.
    SyncTicks syncs(Bar());
    b->SetTitle("renamed.png");
    EXPECT_TRUE(WaitFor([&] { return Bar()->tabText(1) == "renamed.png" || syncs.count > 1; }));
    EXPECT_EQ(Bar()->tabText(1), "renamed.png");
    EXPECT_LE(syncs.count, 1) << "the title waited past the first sync";

    // A hidden window loses its tab; shown again, it comes back at the end.
    FrameOf(a)->hide();
    EXPECT_TRUE(WaitFor([&] { return Bar()->count() == 2; }));
    EXPECT_EQ(Texts().join("|").toStdString(), "renamed.png|Orvane3");
    FrameOf(a)->show();
    EXPECT_TRUE(WaitFor([&] { return Bar()->count() == 3; }));
    EXPECT_EQ(Texts().join("|").toStdString(), "renamed.png|Orvane3|Orvane1");

    // A destroyed window's tab goes with it.
    FrameOf(c)->DestroyWindow();
    Pump();
    EXPECT_EQ(Texts().join("|").toStdString(), "renamed.png|Orvane1");
}

TEST_F(Tabs, ClickActivatesAndDoubleClickMaximisesOrRestores)
{
    CDemoDoc* a = Picture();
    CDemoDoc* b = Picture();
    ASSERT_TRUE(Synced());
    ASSERT_EQ(Current(), FrameOf(b));
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, TabCentre(0));
    Pump();
    EXPECT_EQ(Current(), FrameOf(a));
    EXPECT_EQ(Bar()->currentIndex(), 0);

    // Another window's tab: maximised and active; the active maximised
    // window's tab: restored.
    DoubleClick(TabCentre(1));
    EXPECT_EQ(Current(), FrameOf(b));
    EXPECT_TRUE(FrameOf(b)->isMaximized());
    DoubleClick(TabCentre(1));
    EXPECT_FALSE(FrameOf(b)->isMaximized());
    EXPECT_EQ(Current(), FrameOf(b));
}

TEST_F(Tabs, RightClickClosesTheClickedWindowNotTheActiveOne)
{
    CDemoDoc* a = Picture();
    CDemoDoc* b = Picture();
    ASSERT_TRUE(Synced());
    world.Frame()->MdiArea()->setActiveSubWindow(FrameOf(a));
    a->SubmitUndo();
    a->SubmitUndo();
    Pump();
    QPointer<CDemoDoc> keptA(a), closedB(b);

    QTest::mouseClick(Bar(), Qt::RightButton, {}, TabCentre(1));
    Pump();
    QMenu* menu = Bar()->ContextMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text().toStdString(), "关闭窗口(&C)");
    menu->actions()[0]->trigger();
    menu->hide();
    Pump();
    EXPECT_TRUE(closedB.isNull());
    ASSERT_FALSE(keptA.isNull());
    EXPECT_EQ(keptA->GetUndoLevel(), 2);
    EXPECT_EQ(Texts().join("|").toStdString(), "Orvane1");
}

TEST_F(Tabs, ManyWindowsWrapIntoRowsThatAllShowInsideTheBar)
{
    std::vector<CDemoDoc*> docs;
    ASSERT_NO_FATAL_FAILURE(ManyWindowsInRows(docs));
    const QRect inside = Bar()->rect();
    for (int i = 0; i < Bar()->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(inside.contains(Bar()->tabRect(i))) << Bar()->tabRect(i).y() << " in " << inside.height();
        for (int j = i + 1; j < Bar()->count(); ++j)
            EXPECT_FALSE(Bar()->tabRect(i).intersects(Bar()->tabRect(j))) << j;
    }
    // The rows fill the width; the current tab's row lies next to the area.
    EXPECT_EQ(Bar()->tabRect(0).left(), 0);
    EXPECT_EQ(Bar()->tabRect(29).top(), 0);

    // A tab of another row: a click activates its window and brings its row
    // next to the area.
    ASSERT_NE(Bar()->tabRect(0).top(), 0);
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, TabCentre(0));
    Pump();
    EXPECT_EQ(Current(), FrameOf(docs[0]));
    EXPECT_EQ(Bar()->tabRect(0).top(), 0);
    for (int i = 0; i < Bar()->count(); ++i)
        EXPECT_TRUE(inside.contains(Bar()->tabRect(i))) << i;

    // Fewer windows, fewer rows.
    for (size_t i = 1; i < docs.size(); ++i)
        FrameOf(docs[i])->DestroyWindow();
    Pump();
    EXPECT_EQ(Bar()->RowCount(), 1);
}

TEST_F(Tabs, ADoubleClickActsOnTheTabItsFirstClickSelectedOrOnTheSelectedOne)
{
    // A tab in another row: its first click brings that row next to the
    // area, so the second lands on another tab.
    std::vector<CDemoDoc*> docs;
    ASSERT_NO_FATAL_FAILURE(ManyWindowsInRows(docs));
    const QPoint point = TabCentre(0);
    DoubleClick(point);
    ASSERT_NE(Bar()->tabAt(point), 0) << "the rows did not move";
    EXPECT_EQ(Current(), FrameOf(docs[0]));
    EXPECT_TRUE(FrameOf(docs[0])->isMaximized());
    EXPECT_EQ(Bar()->currentIndex(), 0);
    for (size_t i = 1; i < docs.size(); ++i)
        FrameOf(docs[i])->DestroyWindow();
    Pump();

    // The bar's empty space: the selected tab's window, restored and then
    // maximised again.
    Picture();
    ASSERT_TRUE(Synced());
    ASSERT_EQ(Bar()->RowCount(), 1);
    QMdiArea* area = world.Frame()->MdiArea();
    area->setActiveSubWindow(FrameOf(docs[0]));
    Pump();
    ASSERT_EQ(Bar()->currentIndex(), 0);
    const QPoint empty(Bar()->tabRect(Bar()->count() - 1).right() + 40, TabCentre(0).y());
    ASSERT_EQ(Bar()->tabAt(empty), -1);
    DoubleClick(empty);
    EXPECT_EQ(Current(), FrameOf(docs[0]));
    EXPECT_FALSE(FrameOf(docs[0])->isMaximized());
    DoubleClick(empty);
    EXPECT_EQ(Current(), FrameOf(docs[0]));
    EXPECT_TRUE(FrameOf(docs[0])->isMaximized());
}

TEST_F(Tabs, TheBarKeepsAFivePixelBorderWithA3DEdgeAroundTheAreaAndTheTabs)
{
    Picture();
    ASSERT_TRUE(Synced());
    Pump();
    QWidget* frame = Bar()->parentWidget();
    QWidget* area = world.Frame()->MdiArea();
    const int w = frame->width(), h = frame->height();
    EXPECT_EQ(area->geometry().topLeft(), QPoint(5, 5));
    EXPECT_EQ(area->geometry().right(), w - 6);
    EXPECT_EQ(Bar()->geometry().bottom(), h - 6);
    EXPECT_EQ(Bar()->geometry().top(), area->geometry().bottom() + 1);

    const QImage edge = frame->grab().toImage();
    const QRgb shadow = frame->palette().color(QPalette::Dark).rgb();
    const QRgb light = frame->palette().color(QPalette::Light).rgb();
    ASSERT_NE(shadow, light);
    EXPECT_EQ(edge.pixel(w / 2, 0), shadow);
    EXPECT_EQ(edge.pixel(0, h / 2), shadow);
    EXPECT_EQ(edge.pixel(w / 2, h - 1), light);
    EXPECT_EQ(edge.pixel(w - 1, h / 2), light);
}

TEST_F(Tabs, RightClickOnTheEmptySpaceOffersClosingTheActiveWindow)
{
    CDemoDoc* a = Picture();
    CDemoDoc* b = Picture();
    ASSERT_TRUE(Synced());
    world.Frame()->MdiArea()->setActiveSubWindow(FrameOf(a));
    Pump();
    QPointer<CDemoDoc> closedA(a), keptB(b);
    const QPoint empty(Bar()->width() - 4, Bar()->height() / 2);
    ASSERT_EQ(Bar()->tabAt(empty), -1);

    QTest::mouseClick(Bar(), Qt::RightButton, {}, empty);
    Pump();
    QMenu* menu = Bar()->ContextMenu();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(Current(), FrameOf(a));
    menu->actions()[0]->trigger();
    menu->hide();
    Pump();
    EXPECT_TRUE(closedA.isNull());
    EXPECT_FALSE(keptB.isNull());
}

TEST_F(Tabs, DragOverATabActivatesItAndNothingDropsThere)
{
    CDemoDoc* a = Picture();
    Picture();
    ASSERT_TRUE(Synced());
    QFile file(world.Path("dropped.png"));
    ASSERT_TRUE(ToQImage(*Gradient(8, 8)).save(&file, "PNG"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(world.Path("dropped.png"))});

    QDragEnterEvent enter(TabCentre(0), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Bar(), &enter);
    QDragMoveEvent move(TabCentre(0), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Bar(), &move);
    Pump();
    EXPECT_EQ(Current(), FrameOf(a));
    EXPECT_FALSE(move.isAccepted());

    QDropEvent drop(QPointF(TabCentre(0)), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Bar(), &drop);
    Pump();
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);
    EXPECT_EQ(world.run->app->ImageTemplate()->GetDocuments().size(), 2u);
}

// The window left active after a sequence of closes, with or without the
// tab bar: the bar must not change which window the user lands on.
std::vector<int> ActiveAfterCloses(bool withTabs, const std::vector<int>& activate, const std::vector<int>& close)
{
    ImageDocWorld world;
    world.Frame()->resize(900, 700);
    world.Frame()->show();
    if (!withTabs)
        world.Frame()->ClientPane().Detach();
    std::vector<QPointer<CMDIChildWnd>> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(FrameOf(world.NewDocument(Gradient(20, 20))));
    for (int i : activate)
        world.Frame()->MdiArea()->setActiveSubWindow(frames[size_t(i)]);
    auto settle = [] { WaitFor([] { return false; }, CMDITabBar::kSyncPeriodMs / 5); };
    settle();
    std::vector<int> seen;
    for (int i : close) {
        frames[size_t(i)]->close();
        settle();
        QMdiSubWindow* active = world.Frame()->MdiArea()->currentSubWindow();
        auto it = std::find(frames.begin(), frames.end(), active);
        seen.push_back(active && it != frames.end() ? int(it - frames.begin()) : -1);
    }
    return seen;
}

TEST(TabsClosing, LeaveTheSameActiveWindowAsWithoutTabs)
{
    struct Case {
        std::vector<int> activate, close;
    };
    const Case cases[] = {
        {{}, {3, 2, 1}},
        {{}, {0, 1, 2}},
        {{1}, {1, 3}},
        {{0, 2}, {2, 0, 3}},
        {{3, 1, 0}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.close));
        EXPECT_EQ(ActiveAfterCloses(true, c.activate, c.close), ActiveAfterCloses(false, c.activate, c.close));
    }
}

}  // namespace
