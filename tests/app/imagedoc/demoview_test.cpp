// The image view: pointer readout, scrolling across zoom steps, frame
// fitting, face highlight, selection and tracker tools, and the histogram bar.
#include "tests/support/imagedoctestsupport.h"

#include "app/commandids.h"
#include "app/histogrambar.h"
#include "app/histogramcurve.h"
#include "platform/ui/iconbutton.h"
#include "platform/ui/mdichildwnd.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

void MoveTo(CDemoView* view, QPoint p, Qt::MouseButtons buttons = Qt::NoButton,
            Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseMove, p, view->viewport()->mapToGlobal(p), Qt::NoButton, buttons, keys);
    QCoreApplication::sendEvent(view->viewport(), &event);
}

void Press(CDemoView* view, QPoint p, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseButtonPress, p, view->viewport()->mapToGlobal(p), button, button, keys);
    QCoreApplication::sendEvent(view->viewport(), &event);
}

void Release(CDemoView* view, QPoint p, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseButtonRelease, p, view->viewport()->mapToGlobal(p), button, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &event);
}

// Press, one move with the button held, release.
void Drag(CDemoView* view, QPoint from, QPoint to)
{
    Press(view, from);
    MoveTo(view, to, Qt::LeftButton);
    Release(view, to);
}

} // namespace

TEST(ImageView, PointerReadoutShowsPictureCoordinatesAndPixel)
{
    ImageDocWorld world;
    auto picture = Gradient(200, 100);
    picture->SetPixelColor(20, 100 - 1 - 40, RGB(11, 22, 33)); // row 40 from the top
    CDemoDoc* doc = world.NewDocument(std::move(picture));
    CDemoView* view = world.View(doc);
    doc->SetZoom(0.5f);
    doc->RefreshViews();

    MoveTo(view, QPoint(10, 20));
    EXPECT_EQ(world.Pane(0), "坐标(20,40) 象素值(11, 22, 33, 0)");

    // With an alpha channel the fourth value is the pixel's alpha.
    doc->GetPicture()->AlphaCreate();
    doc->GetPicture()->AlphaSet(20, 100 - 1 - 40, 77);
    doc->RefreshViews();
    MoveTo(view, QPoint(10, 20));
    EXPECT_EQ(world.Pane(0), "坐标(20,40) 象素值(11, 22, 33, 77)");

    // Outside the picture: one blank.
    MoveTo(view, QPoint(150, 20));
    EXPECT_EQ(world.Pane(0), " ");
}

TEST(ImageView, ZoomKeepsTheScrolledPartInView)
{
    ImageDocWorld world;
    // Wider than any main window at zoom 2, so the view scrolls.
    CDemoDoc* doc = world.NewDocument(Gradient(1000, 50));
    CDemoView* view = world.View(doc);
    doc->SetZoom(2);
    doc->RefreshViews();
    Pump();
    EXPECT_EQ(view->GetTotalSize(), CSize(2000, 100));
    view->ScrollToPosition(CPoint(500, 0));
    ASSERT_EQ(view->GetScrollPosition().x, 500);
    ASSERT_TRUE(world.Frame()->SendCommand(ID_ZOOM_IN));
    Pump();
    EXPECT_EQ(doc->GetZoom(), 4);
    EXPECT_EQ(view->GetScrollPosition().x, 1000);
}

TEST(ImageView, RefreshFitsARestoredFrameToThePicture)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(120, 80));
    CDemoView* view = world.View(doc);
    Pump();
    EXPECT_EQ(view->size(), QSize(124, 84));

    // Never wider than the main window's client area allows.
    doc->SetZoom(16);
    doc->RefreshViews();
    Pump();
    // Never past the MDI area's right edge less 12 pixels, frame border included.
    CMDIChildWnd* frame = view->GetParentFrame();
    QMdiArea* area = frame->mdiArea();
    EXPECT_EQ(frame->x() + frame->width(), area->viewport()->width() - 12 + 4);

    // A maximised frame is left alone.
    view->GetParentFrame()->showMaximized();
    Pump();
    const QSize maximised = view->GetParentFrame()->size();
    doc->SetZoom(1);
    doc->RefreshViews();
    Pump();
    EXPECT_EQ(view->GetParentFrame()->size(), maximised);
}

TEST(ImageView, FaceUnderThePointerIsHighlightedAndSelected)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(200, 200));
    CDemoView* view = world.View(doc);
    doc->Detector().SetFaces({CRect(10, 20, 50, 70), CRect(40, 20, 90, 70)});
    doc->SetZoom(2);
    doc->RefreshViews();

    struct Case {
        QPoint client;
        int face;
    } cases[] = {
        {{20, 40}, 0}, {{99, 139}, 0}, // overlap: the earlier face wins
        {{100, 139}, 1}, {{179, 139}, 1}, {{180, 40}, -1}, {{19, 40}, -1},
    };
    for (const Case& c : cases) {
        MoveTo(view, c.client);
        EXPECT_EQ(doc->Detector().GetSelectedFace(), c.face) << c.client.x() << "," << c.client.y();
        EXPECT_EQ(view->GetHoverFace(), c.face);
    }
    MoveTo(view, QPoint(20, 40));
    MoveTo(view, QPoint(500, 40)); // out of the picture
    EXPECT_EQ(doc->Detector().GetSelectedFace(), -1);
    EXPECT_EQ(view->GetHoverFace(), -1);
    doc->SetZoom(0.75f);
    EXPECT_EQ(doc->GetFaceRect(0), CRect(7, 15, 37, 52));
    EXPECT_EQ(doc->GetFaceRect(2), CRect());
}

TEST(ImageView, SelectionToolBuildsThePictureSelection)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(100, 100));
    CDemoView* view = world.View(doc);
    ASSERT_TRUE(world.Frame()->SendCommand(ID_TOOL_SELECT));
    EXPECT_EQ(doc->GetToolMode(), 1);

    // Two points: no selection.
    Press(view, {10, 10});
    MoveTo(view, {20, 10}, Qt::LeftButton);
    MoveTo(view, {30, 10}, Qt::LeftButton);
    Release(view, {30, 10});
    EXPECT_FALSE(doc->GetPicture()->SelectionIsValid());
    EXPECT_FALSE(view->IsAntsTimerRunning());

    // A freehand triangle closes with its first point again.
    Press(view, {10, 10});
    for (QPoint p : {QPoint(10, 10), QPoint(60, 10), QPoint(10, 60)}) MoveTo(view, p, Qt::LeftButton);
    Release(view, {10, 60});
    EXPECT_EQ(doc->Outline().count, 4);
    EXPECT_EQ(doc->Outline().points[3], doc->Outline().points[0]);
    EXPECT_TRUE(doc->GetPicture()->SelectionIsValid());
    EXPECT_TRUE(doc->GetPicture()->SelectionIsInside(15, 100 - 1 - 15));
    EXPECT_FALSE(doc->GetPicture()->SelectionIsInside(55, 100 - 1 - 55));
    EXPECT_TRUE(view->IsAntsTimerRunning());

    // With Shift a five-point rectangle, not closed again.
    Press(view, {20, 20}, Qt::LeftButton, Qt::ShiftModifier);
    MoveTo(view, {20, 20}, Qt::LeftButton, Qt::ShiftModifier);
    MoveTo(view, {40, 30}, Qt::LeftButton, Qt::ShiftModifier);
    Release(view, {40, 30});
    EXPECT_EQ(doc->Outline().count, 5);
    EXPECT_TRUE(doc->Outline().rect);
    EXPECT_TRUE(doc->GetPicture()->SelectionIsInside(30, 100 - 1 - 25));
    EXPECT_FALSE(doc->GetPicture()->SelectionIsInside(50, 100 - 1 - 25));

    // A Ctrl right drag moves the outline but not the picture's selection.
    Press(view, {30, 25}, Qt::RightButton, Qt::ControlModifier);
    MoveTo(view, {35, 27}, Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(doc->Outline().points[0], CPoint(25, 22));
    EXPECT_TRUE(doc->GetPicture()->SelectionIsInside(30, 100 - 1 - 25));
}

namespace {

// The outline and the picture's selection frame the same pixels (the
// polygon's fill may take one pixel more or less at an edge).
void ExpectOutlineFramesSelection(const CDemoDoc* doc, unsigned step)
{
    const SelectionOutline& outline = doc->Outline();
    const CFaceImage& picture = *doc->GetPicture();
    CRect box;
    ASSERT_TRUE(picture.SelectionGetBox(box)) << step;
    ASSERT_GE(outline.count, 3) << step;
    int minX = outline.points[0].x, maxX = minX, minY = outline.points[0].y, maxY = minY;
    for (int i = 1; i < outline.count; ++i) {
        minX = std::min(minX, outline.points[i].x);
        maxX = std::max(maxX, outline.points[i].x);
        minY = std::min(minY, outline.points[i].y);
        maxY = std::max(maxY, outline.points[i].y);
    }
    const int h = static_cast<int>(picture.GetHeight());
    EXPECT_NEAR(minX, box.left, 1) << step;
    EXPECT_NEAR(maxX, box.right - 1, 1) << step;
    EXPECT_NEAR(minY, h - 1 - box.top, 1) << step;
    EXPECT_NEAR(maxY, h - 2 - box.bottom, 1) << step;
}

void RunAndWait(CDemoDoc* doc, unsigned id)
{
    ASSERT_TRUE(AfxGetMainWnd()->SendCommand(id)) << id;
    ASSERT_TRUE(PumpUntil([doc] { return !doc->IsWorkerRunning(); }));
    Pump();
}

} // namespace

TEST(ImageView, OutlineFollowsThePicturesSelectionThroughTurnsAndCrops)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(100, 80));
    CDemoView* view = world.View(doc);
    ASSERT_TRUE(world.Frame()->SendCommand(ID_TOOL_SELECT));
    // A freehand triangle away from the centre, so that every turn moves it.
    Press(view, {10, 10});
    for (QPoint p : {QPoint(10, 10), QPoint(40, 10), QPoint(10, 30)}) MoveTo(view, p, Qt::LeftButton);
    Release(view, {10, 30});
    ExpectOutlineFramesSelection(doc, 0);
    const std::vector<CPoint> drawn(doc->Outline().points.begin(), doc->Outline().points.begin() + 4);
    const unsigned steps[] = {ID_MIRROR, ID_FLIP, ID_ROTATE_LEFT, ID_ROTATE_RIGHT, ID_ROTATE_RIGHT, ID_CROP};
    for (unsigned id : steps) {
        RunAndWait(doc, id);
        ExpectOutlineFramesSelection(doc, id);
    }
    EXPECT_TRUE(view->IsAntsTimerRunning());
    // Undo and redo take the outline along with the picture.
    for (unsigned id : steps) {
        RunAndWait(doc, ID_EDIT_UNDO);
        ExpectOutlineFramesSelection(doc, id);
    }
    EXPECT_EQ(std::vector<CPoint>(doc->Outline().points.begin(), doc->Outline().points.begin() + 4), drawn);
    RunAndWait(doc, ID_EDIT_REDO);
    ExpectOutlineFramesSelection(doc, ID_EDIT_REDO);

    // A Shift rectangle, mirrored, is still cut upright, and keeps its
    // selection over the whole cut; turned with the right button, the cut
    // leaves no selection and so no outline.
    for (bool turned : {false, true}) {
        CDemoDoc* rect = world.NewDocument(Gradient(100, 80));
        CDemoView* rectView = world.View(rect);
        ASSERT_TRUE(world.Frame()->SendCommand(ID_TOOL_SELECT));
        Press(rectView, {10, 20}, Qt::LeftButton, Qt::ShiftModifier);
        MoveTo(rectView, {10, 20}, Qt::LeftButton, Qt::ShiftModifier);
        MoveTo(rectView, {50, 35}, Qt::LeftButton, Qt::ShiftModifier);
        Release(rectView, {50, 35});
        RunAndWait(rect, ID_MIRROR);
        ExpectOutlineFramesSelection(rect, ID_MIRROR);
        if (turned) {
            Press(rectView, {60, 27}, Qt::RightButton);
            MoveTo(rectView, {60, 40}, Qt::RightButton);
        }
        RunAndWait(rect, ID_CROP);
        if (!turned) {
            EXPECT_EQ(rect->GetPicture()->GetWidth(), 40);
            EXPECT_EQ(rect->GetPicture()->GetHeight(), 15);
            ExpectOutlineFramesSelection(rect, ID_CROP);
        } else {
            EXPECT_FALSE(rect->GetPicture()->SelectionIsValid());
            EXPECT_EQ(rect->Outline().count, 0);
            EXPECT_FALSE(rectView->IsAntsTimerRunning());
        }
    }
}

TEST(ImageView, TrackerRectangleBecomesTheSelectionUnlessAWorkerRuns)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(100, 100));
    CDemoView* view = world.View(doc);
    world.Frame()->SendCommand(ID_TOOL_TRACKER);
    Drag(view, {10, 20}, {30, 50});
    EXPECT_EQ(view->GetTracker(), CRect(10, 20, 30, 50));
    EXPECT_TRUE(doc->GetPicture()->SelectionIsInside(15, 100 - 1 - 25));
    EXPECT_FALSE(doc->GetPicture()->SelectionIsInside(35, 100 - 1 - 25));

    // Moving it by its inside.
    Drag(view, {20, 30}, {60, 30});
    EXPECT_EQ(view->GetTracker(), CRect(50, 20, 70, 50));
    EXPECT_TRUE(doc->GetPicture()->SelectionIsInside(55, 100 - 1 - 25));

    // While a job runs the picture's selection is not touched.
    std::atomic<bool> release{false};
    doc->RunOperation({.id = 0, .run = [&](CFaceImage&, OpRun&) {
                           while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                       }});
    ASSERT_TRUE(doc->IsWorkerRunning());
    Drag(view, {80, 80}, {95, 95});
    EXPECT_FALSE(doc->GetPicture()->SelectionIsInside(85, 100 - 1 - 85));
    release = true;
    for (int i = 0; i < 2000 && doc->IsWorkerRunning(); ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(doc->IsWorkerRunning());
}

TEST(ImageView, TrackerHandlesShowResizeCursorsAndEscCancels)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(150, 150));
    CDemoView* view = world.View(doc);
    world.Frame()->SendCommand(ID_TOOL_TRACKER);
    auto esc = [view] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &key);
    };
    // Handles are 7 px squares just outside (40, 40, 80, 80); each row grabs
    // one at its centre and drags it.
    struct Case {
        QPoint grab;
        Qt::CursorShape cursor;
        QPoint by;
        CRect after;
    } cases[] = {
        {{59, 36}, Qt::SizeVerCursor, {0, -10}, {40, 30, 80, 80}},    // top edge
        {{59, 83}, Qt::SizeVerCursor, {3, 5}, {40, 40, 80, 85}},      // bottom edge
        {{83, 59}, Qt::SizeHorCursor, {10, 4}, {40, 40, 90, 80}},     // right edge
        {{36, 59}, Qt::SizeHorCursor, {-5, 0}, {35, 40, 80, 80}},     // left edge
        {{36, 36}, Qt::SizeFDiagCursor, {-4, -4}, {36, 36, 80, 80}},  // top left
        {{83, 83}, Qt::SizeFDiagCursor, {4, 4}, {40, 40, 84, 84}},    // bottom right
        {{83, 36}, Qt::SizeBDiagCursor, {2, -2}, {40, 38, 82, 80}},   // top right
        {{36, 83}, Qt::SizeBDiagCursor, {-2, 2}, {38, 40, 80, 82}},   // bottom left
        {{60, 60}, Qt::SizeAllCursor, {5, 5}, {45, 45, 85, 85}},      // inside: moves
        {{36, 59}, Qt::SizeHorCursor, {60, 0}, {80, 40, 100, 80}},    // left past right: inverted, normalised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grab.x() << "," << c.grab.y());
        // A press away from the rectangle starts a new one; Esc drops it.
        Press(view, {130, 130});
        esc();
        Release(view, {130, 130});
        EXPECT_TRUE(view->GetTracker().IsRectEmpty());
        Drag(view, {40, 40}, {80, 80});
        ASSERT_EQ(view->GetTracker(), CRect(40, 40, 80, 80));
        MoveTo(view, c.grab);
        EXPECT_EQ(view->viewport()->cursor().shape(), c.cursor);
        Drag(view, c.grab, c.grab + c.by);
        EXPECT_EQ(view->GetTracker(), c.after);
    }
    // The last rectangle is the picture's selection.
    EXPECT_TRUE(doc->GetPicture()->SelectionIsInside(90, 150 - 1 - 60));
    EXPECT_FALSE(doc->GetPicture()->SelectionIsInside(60, 150 - 1 - 60));
    MoveTo(view, {120, 120});
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);

    // Esc while moving it: no rectangle, the selection as it was, and the
    // release afterwards changes nothing.
    Press(view, {90, 60});
    MoveTo(view, {20, 20}, Qt::LeftButton);
    esc();
    EXPECT_TRUE(view->GetTracker().IsRectEmpty());
    MoveTo(view, {25, 25}, Qt::LeftButton);
    Release(view, {25, 25});
    EXPECT_TRUE(view->GetTracker().IsRectEmpty());
    EXPECT_TRUE(doc->GetPicture()->SelectionIsInside(90, 150 - 1 - 60));
    EXPECT_FALSE(doc->GetPicture()->SelectionIsInside(20, 150 - 1 - 20));
}

TEST(ImageView, ZoomToolClicksZoomInAndOut)
{
    ImageDocWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(50, 50));
    CDemoView* view = world.View(doc);
    world.Frame()->SendCommand(ID_TOOL_ZOOM);
    Press(view, {5, 5});
    Release(view, {5, 5});
    Pump();
    EXPECT_EQ(doc->GetZoom(), 1.5f);
    Press(view, {5, 5}, Qt::RightButton);
    Pump();
    Press(view, {5, 5}, Qt::RightButton);
    Pump();
    EXPECT_EQ(doc->GetZoom(), 0.75f);
}

TEST(HistogramBar, CurvesFollowThePictureHistograms)
{
    ImageDocWorld world;
    // 3 black pixels, 1 white: red/green/blue/grey counts 3 at 0 and 1 at 255.
    auto picture = std::make_unique<CFaceImage>();
    picture->Create(2, 2, 24);
    picture->SetPixelColor(1, 1, RGB(255, 255, 255));
    QDockWidget* dock = world.Frame()->HistogramBar();
    dock->show();
    CDemoDoc* doc = world.NewDocument(std::move(picture));
    EXPECT_EQ(doc->GetHistograms().max, 3);
    EXPECT_EQ(doc->GetHistograms().gray[0], 3);
    EXPECT_EQ(doc->GetHistograms().red[255], 1);

    auto* bar = dynamic_cast<CHistogramBar*>(dock->widget());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->m_bLog);
    const int H = bar->height();
    auto points = CHistogramBar::CurvePoints(doc->GetHistograms().gray, doc->GetHistograms().max, H, true);
    ASSERT_EQ(points.size(), 256u);
    EXPECT_EQ(points[0], QPoint(10, 40));    // the largest count reaches the top
    EXPECT_EQ(points[1], QPoint(11, H - 10)); // empty bins sit on the baseline
    EXPECT_EQ(points[255].y(), HistogramCurve::Y(1, 3, H, true));
    auto linear = CHistogramBar::CurvePoints(doc->GetHistograms().gray, doc->GetHistograms().max, H, false);
    EXPECT_EQ(linear[255].y(), static_cast<int>(H - 10 - 1 * (static_cast<float>(H - 50) / 3)));

    // Hidden, the counts are dropped at each refresh and recomputed by the first paint.
    dock->hide();
    doc->RefreshViews();
    EXPECT_EQ(doc->GetHistograms().max, 0);
    dock->show();
    bar->grab();
    EXPECT_EQ(doc->GetHistograms().max, 3);
}

TEST(HistogramBar, ColourTogglesAreCheckedIconButtons)
{
    ImageDocWorld world;
    QDockWidget* dock = world.Frame()->HistogramBar();
    dock->show();
    auto* bar = dynamic_cast<CHistogramBar*>(dock->widget());
    ASSERT_NE(bar, nullptr);
    CIconButton* buttons[] = {bar->m_btnRed, bar->m_btnGreen, bar->m_btnBlue, bar->m_btnGray};
    bool* flags[] = {&bar->m_bShowRed, &bar->m_bShowGreen, &bar->m_bShowBlue, &bar->m_bShowGray};
    auto click = [](QWidget* w) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(25, 14), w->mapToGlobal(QPointF(25, 14)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        }
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        CIconButton* button = qobject_cast<CIconButton*>(static_cast<QObject*>(buttons[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetKind(), CIconButton::CheckBox);
        EXPECT_EQ(button->GetCheck(), 1);
        EXPECT_FALSE(button->GetIconRect().isNull());  // its coloured ball
        EXPECT_TRUE(*flags[i]);
        // A click unchecks it and hides its curve; another brings it back.
        click(button);
        EXPECT_EQ(button->GetCheck(), 0);
        EXPECT_FALSE(*flags[i]);
        click(button);
        EXPECT_TRUE(*flags[i]);
    }
}
