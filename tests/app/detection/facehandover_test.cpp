// "加入数据库" and "识别人脸": the detected face under the pointer goes to the
// face database window or the recognition window, which open when they are
// closed and are reused when they are open.
#include "tests/app/detection/detectionworld.h"

#include "app/facedb/facedbframe.h"
#include "app/facedb/facedbids.h"
#include "app/facedb/facedbpicview.h"
#include "app/facedb/facedbview.h"
#include "app/facedb/facerecogdoc.h"
#include "app/facedb/facerecognitionframe.h"

#include <QMdiArea>

namespace {

// Two faces of 92 x 112, the size both windows keep, so what they show is the
// crop itself; rows from the top.
const CRect kFaceA(37, 21, 129, 133);
const CRect kFaceB(150, 100, 242, 212);

// Compares pixel by pixel with the picture read independently of Crop: the
// kit counts rows from the bottom, face rectangles from the top.
::testing::AssertionResult IsCropOf(const CFaceImage* face, const CFaceImage& picture, const CRect& rect)
{
    if (!face || face->GetWidth() != rect.Width() || face->GetHeight() != rect.Height())
        return ::testing::AssertionFailure() << "no face of " << rect.Width() << " x " << rect.Height();
    for (int top = 0; top < rect.Height(); ++top)
        for (int x = 0; x < rect.Width(); ++x) {
            const RGBQUAD got = face->GetPixelColor(x, face->GetHeight() - 1 - top, false);
            const RGBQUAD want =
                picture.GetPixelColor(rect.left + x, picture.GetHeight() - 1 - (rect.top + top), false);
            if (got.rgbRed != want.rgbRed || got.rgbGreen != want.rgbGreen || got.rgbBlue != want.rgbBlue)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << top << ") differs";
        }
    return ::testing::AssertionSuccess();
}

template <typename Frame>
std::vector<Frame*> FramesOf(CMainFrame* frame)
{
    std::vector<Frame*> found;
    for (QMdiSubWindow* child : frame->MdiArea()->subWindowList())
        if (auto* f = dynamic_cast<Frame*>(child)) found.push_back(f);
    return found;
}

class FaceWorld : public DetectionWorld {
public:
    // A picture whose detection found faces A and B.
    CDemoDoc* Detected()
    {
        Register({{"a.so", "stub_detector"}});
        CDemoDoc* doc = NewDocument(Gradient(300, 250));
        StubControl(File("a.so")).SetFaces({kFaceA, kFaceB});
        EXPECT_TRUE(Detect(doc));
        EXPECT_EQ(doc->Detector().GetFaces().size(), 2u);
        return doc;
    }
    // The pointer over a face, as the view reports it; the picture window is
    // the active one, as when its context menu opens.
    void Point(CDemoDoc* doc, const CRect& face)
    {
        View(doc)->GetParentFrame()->MDIActivate();
        Pump();
        EXPECT_GE(doc->HitTestFace(face.CenterPoint()), 0);
    }
    bool Send(unsigned id)
    {
        const bool sent = Frame()->SendCommand(id);
        Pump();
        return sent;
    }
    // Sends a face command, after which exactly one window of that kind is
    // open, and it is the active one.
    template <typename Window>
    Window* HandOver(unsigned id)
    {
        EXPECT_TRUE(Send(id));
        const auto windows = FramesOf<Window>(Frame());
        EXPECT_EQ(windows.size(), 1u);
        Window* window = windows.empty() ? nullptr : windows[0];
        EXPECT_EQ(Active(), window);
        return window;
    }
    CMDIChildWnd* Active() const { return Frame()->MDIGetActive(); }
};

}  // namespace

TEST(FaceHandOver, CommandsNeedAFaceUnderThePointerAndNoRunningWorker)
{
    FaceWorld world;
    world.Register({{"a.so", "stub_detector"}});
    CDemoDoc* fresh = world.NewDocument(Gradient(300, 250));
    for (unsigned id : {ID_ADD_TO_FACEDB, ID_RECOGNIZE_FACE}) EXPECT_FALSE(Enabled(fresh, id)) << "no faces: " << id;

    CDemoDoc* doc = world.Detected();
    StubControl a(world.File("a.so"));
    const struct {
        CPoint pointer;
        int stale;  // when >= 0, set as the selection instead of a hit test
        bool enabled;
    } cases[] = {
        {kFaceA.CenterPoint(), -1, true},
        {kFaceB.TopLeft(), -1, true},
        {CPoint(kFaceA.right, kFaceA.top), -1, false},  // right edge is outside
        {CPoint(5, 5), -1, false},
        {CPoint(), 2, false},  // an index the list no longer has
    };
    for (const auto& c : cases) {
        world.View(doc)->GetParentFrame()->MDIActivate();
        Pump();
        if (c.stale >= 0)
            doc->Detector().SetSelectedFace(c.stale);
        else
            doc->HitTestFace(c.pointer);
        for (unsigned id : {ID_ADD_TO_FACEDB, ID_RECOGNIZE_FACE}) {
            EXPECT_EQ(Enabled(doc, id), c.enabled) << c.pointer.x << "," << c.pointer.y << " " << id;
            // The context menu asks along the main frame's route.
            EXPECT_EQ(world.Frame()->IsCommandEnabled(id), c.enabled) << c.pointer.x << "," << c.pointer.y << " " << id;
        }
    }

    // A detection running: the picture is not to be read, although a face is selected.
    world.Point(doc, kFaceA);
    a.Hold(true);
    ASSERT_TRUE(doc->OnCmdMsg(ID_DETECT_FACE));
    ASSERT_TRUE(PumpUntil([&] { return a.Calls("Detect") == 2; }));
    for (unsigned id : {ID_ADD_TO_FACEDB, ID_RECOGNIZE_FACE}) {
        EXPECT_FALSE(Enabled(doc, id)) << id;
        EXPECT_TRUE(doc->OnCmdMsg(id));  // called anyway: does nothing
    }
    EXPECT_FALSE(IsFaceDBOpen());
    EXPECT_FALSE(IsRecognitionOpen());
    a.Hold(false);
    ASSERT_TRUE(PumpUntil([&] { return !doc->Detector().IsDetecting(); }));
    Pump();
    // The new list replaced the old one: nothing is selected until the pointer moves.
    EXPECT_FALSE(Enabled(doc, ID_ADD_TO_FACEDB));
    world.Point(doc, kFaceB);
    EXPECT_TRUE(Enabled(doc, ID_ADD_TO_FACEDB));
}

TEST(FaceHandOver, AddToFaceDatabaseOpensTheWindowOnceAndStartsAPersonWithTheCrop)
{
    FaceWorld world;
    CDemoDoc* doc = world.Detected();
    CMainFrame* frame = world.Frame();

    // A face the picture no longer holds (it shrank since the detection) opens nothing.
    std::vector<CRect> faces = doc->Detector().GetFaces();
    faces.push_back(CRect(310, 10, 350, 60));
    doc->Detector().SetFaces(faces);
    doc->Detector().SetSelectedFace(2);
    EXPECT_TRUE(world.Send(ID_ADD_TO_FACEDB));
    EXPECT_FALSE(IsFaceDBOpen());
    EXPECT_TRUE(FramesOf<CFaceDBFrame>(frame).empty());

    world.Point(doc, kFaceA);
    CFaceDBFrame* window = world.HandOver<CFaceDBFrame>(ID_ADD_TO_FACEDB);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(IsFaceDBOpen());
    CDocument* database = FaceDBDocument();
    EXPECT_EQ(window->GetActiveDocument(), database);
    EXPECT_EQ(window->m_pFormView->m_nMode, FACEDB_ADD);
    ASSERT_EQ(window->m_pPicView->m_nCount, 1);
    EXPECT_TRUE(IsCropOf(window->m_pPicView->m_pictures[0].get(), *doc->GetPicture(), kFaceA));

    // Open, even minimised: the same window comes back with the next face only.
    window->showMinimized();
    world.Point(doc, kFaceB);
    EXPECT_EQ(world.HandOver<CFaceDBFrame>(ID_ADD_TO_FACEDB), window);
    EXPECT_EQ(FaceDBDocument(), database);
    EXPECT_FALSE(window->isMinimized());
    ASSERT_EQ(window->m_pPicView->m_nCount, 1);
    EXPECT_TRUE(IsCropOf(window->m_pPicView->m_pictures[0].get(), *doc->GetPicture(), kFaceB));
    EXPECT_TRUE(world.messages.empty());
}

TEST(FaceHandOver, RecognizeFaceOpensTheWindowOnceAndReplacesTheProbe)
{
    FaceWorld world;
    CDemoDoc* doc = world.Detected();

    world.Point(doc, kFaceB);
    auto* window = world.HandOver<CFaceRecognitionFrame>(ID_RECOGNIZE_FACE);
    ASSERT_NE(window, nullptr);
    auto* recognition = dynamic_cast<CFaceRecogDoc*>(RecognitionDocument());
    ASSERT_NE(recognition, nullptr);
    EXPECT_TRUE(IsCropOf(recognition->GetTestFace(), *doc->GetPicture(), kFaceB));

    world.Point(doc, kFaceA);
    EXPECT_NE(world.Active(), window);
    EXPECT_EQ(world.HandOver<CFaceRecognitionFrame>(ID_RECOGNIZE_FACE), window);
    EXPECT_EQ(RecognitionDocument(), recognition);
    EXPECT_TRUE(IsCropOf(recognition->GetTestFace(), *doc->GetPicture(), kFaceA));

    // Closed again: the next face opens a new window.
    window->close();
    Pump();
    ASSERT_FALSE(IsRecognitionOpen());
    world.Point(doc, kFaceB);
    ASSERT_NE(world.HandOver<CFaceRecognitionFrame>(ID_RECOGNIZE_FACE), nullptr);
    recognition = dynamic_cast<CFaceRecogDoc*>(RecognitionDocument());
    ASSERT_NE(recognition, nullptr);
    EXPECT_TRUE(IsCropOf(recognition->GetTestFace(), *doc->GetPicture(), kFaceB));
    EXPECT_TRUE(world.messages.empty());
}
