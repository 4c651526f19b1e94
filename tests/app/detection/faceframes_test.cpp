// Face frames belong to the picture they were found on: a command that moves
// the pixels or changes the size drops them, and the face commands with them;
// colour commands keep them, and so do undo and redo as long as the picture
// that comes back has the pixels where the faces were found.
#include "tests/app/detection/detectionworld.h"
#include "tests/app/imageops/imageopstestsupport.h"

#include <QScrollBar>

namespace {

const CRect kFace(10, 8, 30, 28);

// Pixels of frame colour in the view, as the user sees it. The gradients
// here never reach pure red or green.
int FramePixels(CDemoView* view)
{
    Pump();
    const QImage shot = view->viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y) & 0xFFFFFF;
            if (p == 0xFF0000 || p == 0x00FF00) ++count;
        }
    return count;
}

// Square, so that a turn keeps the size, with a selection for the crop.
std::unique_ptr<CFaceImage> Square()
{
    auto picture = Gradient(64, 64);
    picture->SelectionAddRect(CRect(8, 40, 50, 10));
    return picture;
}

class FrameWorld : public DetectionWorld {
public:
    FrameWorld() { Register({{"a.so", "stub_detector"}}); }
    // A detection on the document's picture that finds kFace.
    ::testing::AssertionResult Found(CDemoDoc* doc)
    {
        StubControl(File("a.so")).SetFaces({kFace});
        if (!Detect(doc)) return ::testing::AssertionFailure() << "no detection";
        if (doc->Detector().GetFaces() != std::vector<CRect>{kFace})
            return ::testing::AssertionFailure() << doc->Detector().GetFaces().size() << " faces";
        return ::testing::AssertionSuccess();
    }
    // A command sent as the menu sends it, to the document's window.
    bool Command(CDemoDoc* doc, unsigned id)
    {
        View(doc)->GetParentFrame()->MDIActivate();
        Pump();
        return SendAndReactivate(Frame(), id) && WaitIdle(doc);
    }
    // The face commands with the pointer over the face, as the context menu asks.
    bool FaceCommandsEnabled(CDemoDoc* doc) const
    {
        doc->HitTestFace(kFace.CenterPoint());
        return Enabled(doc, ID_ADD_TO_FACEDB) && Enabled(doc, ID_RECOGNIZE_FACE) &&
               Frame()->IsCommandEnabled(ID_ADD_TO_FACEDB) && Frame()->IsCommandEnabled(ID_RECOGNIZE_FACE);
    }
};

} // namespace

TEST(FaceFrames, ATurnTakesTheFramesOffTheViewAndDisablesTheFaceCommands)
{
    FrameWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(64, 48));
    ASSERT_TRUE(world.Found(doc));
    EXPECT_GT(FramePixels(world.View(doc)), 0);
    EXPECT_TRUE(world.FaceCommandsEnabled(doc));

    ASSERT_TRUE(world.Command(doc, ID_ROTATE_RIGHT));
    EXPECT_EQ(doc->GetPicture()->GetWidth(), 48);
    EXPECT_TRUE(doc->Detector().GetFaces().empty());
    EXPECT_EQ(doc->Detector().GetSelectedFace(), -1);
    EXPECT_EQ(FramePixels(world.View(doc)), 0);
    EXPECT_FALSE(world.FaceCommandsEnabled(doc));
    // Called anyway, they hand nothing over.
    EXPECT_TRUE(doc->OnCmdMsg(ID_ADD_TO_FACEDB));
    EXPECT_FALSE(IsFaceDBOpen());
}

TEST(FaceFrames, CommandsThatMoveThePixelsDropTheFacesColourCommandsKeepThem)
{
    const struct {
        unsigned id;
        const char* name;
        bool kept;
    } cases[] = {
        // On a square picture the turns, flips and warps keep the size.
        {ID_MIRROR, "mirror", false},
        {ID_FLIP, "flip", false},
        {ID_ROTATE_LEFT, "rotate left", false},
        {ID_ROTATE_RIGHT, "rotate right", false},
        {ID_ROTATE, "rotate", false},
        {ID_RESAMPLE, "resample", false},
        {ID_SKEW, "skew", false},
        {ID_CROP, "crop", false},
        {ID_ELLIPSE_TRANSFORM, "ellipse", false},
        {ID_PINCH, "pinch", false},
        {ID_PUNCH, "punch", false},
        {ID_TWIRL, "twirl", false},
        {ID_CYLINDER, "cylinder", false},
        {ID_BATHROOM, "bathroom", false},
        {ID_GRAYSCALE, "grey", true},
        {ID_NEGATIVE, "negative", true},
        {ID_LIGHTEN, "lighten", true},
        {ID_HISTOGRAM_EQUALIZE, "equalize", true},
        {ID_FILTER_BLUR, "blur", true},
        {ID_MEDIAN, "median", true},
        {ID_JITTER, "jitter", true},
        {ID_COLORIZE, "colorize", true},
        {ID_THRESHOLD, "threshold", true},
        {ID_GAMMA, "gamma", true},
        {ID_DECREASE_BPP, "decrease bpp", true},
        {ID_PSEUDO_COLORS, "pseudo colours", true},
        {ID_REPAIR, "repair", true},
        {ID_OPACITY, "opacity", true},
    };
    FrameWorld world;
    CDemoDoc* doc = world.NewDocument(Square());
    DialogAnswer presets;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc->SetPicture(Square());
        ASSERT_TRUE(world.Found(doc));
        ASSERT_TRUE(world.Frame()->IsCommandEnabled(c.id));
        ASSERT_TRUE(world.Command(doc, c.id));
        if (c.kept) {
            EXPECT_EQ(doc->Detector().GetFaces(), std::vector<CRect>{kFace});
            EXPECT_GT(FramePixels(world.View(doc)), 0);
        } else {
            EXPECT_TRUE(doc->Detector().GetFaces().empty());
            EXPECT_EQ(FramePixels(world.View(doc)), 0);
        }
        EXPECT_EQ(world.FaceCommandsEnabled(doc), c.kept);
    }

    // Any command after which the size differs, whatever its row says.
    const struct {
        const char* name;
        void (*call)(CFaceImage&);
        bool kept;
    } rows[] = {
        {"smaller", [](CFaceImage& p) { p.Resample(32, 64, 1, nullptr); }, false},
        {"same size", [](CFaceImage& p) { p.Negative(); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        doc->SetPicture(Square());
        ASSERT_TRUE(world.Found(doc));
        doc->RunOperation({.id = 0, .run = [call = row.call](CFaceImage& p, OpRun&) { call(p); }});
        ASSERT_TRUE(WaitIdle(doc));
        EXPECT_EQ(doc->Detector().GetFaces().empty(), !row.kept);
    }
}

TEST(FaceFrames, UndoAndRedoKeepTheFacesOnlyWhereThePixelsStayed)
{
    FrameWorld world;
    CDemoDoc* doc = world.NewDocument(Gradient(64, 48));
    const auto faces = [doc] { return doc->Detector().GetFaces().size(); };

    // Undo right after the detection gives back the same picture.
    ASSERT_TRUE(world.Found(doc));
    ASSERT_TRUE(world.Command(doc, ID_EDIT_UNDO));
    EXPECT_EQ(faces(), 1u);
    ASSERT_TRUE(world.Command(doc, ID_EDIT_REDO));
    EXPECT_EQ(faces(), 1u);

    // A colour command and its undo.
    ASSERT_TRUE(world.Command(doc, ID_GRAYSCALE));
    ASSERT_TRUE(world.Command(doc, ID_EDIT_UNDO));
    EXPECT_EQ(faces(), 1u);
    EXPECT_GT(FramePixels(world.View(doc)), 0);
    EXPECT_TRUE(world.FaceCommandsEnabled(doc));

    // Found on a larger picture: undo back to the smaller one drops them.
    {
        DialogAnswer presets;
        ASSERT_TRUE(world.Command(doc, ID_RESAMPLE));
    }
    ASSERT_EQ(doc->GetPicture()->GetWidth(), 128);
    ASSERT_TRUE(world.Found(doc));
    ASSERT_TRUE(world.Command(doc, ID_EDIT_UNDO));  // the detection's step
    EXPECT_EQ(faces(), 1u);
    ASSERT_TRUE(world.Command(doc, ID_EDIT_UNDO));  // the resample's
    ASSERT_EQ(doc->GetPicture()->GetWidth(), 64);
    EXPECT_EQ(faces(), 0u);
    EXPECT_EQ(FramePixels(world.View(doc)), 0);
    EXPECT_FALSE(world.FaceCommandsEnabled(doc));
    // Faces of the smaller picture, then redo brings the larger one back.
    doc->Detector().SetFaces({kFace});
    ASSERT_TRUE(world.Command(doc, ID_EDIT_REDO));
    ASSERT_EQ(doc->GetPicture()->GetWidth(), 128);
    EXPECT_EQ(faces(), 0u);

    // Found on the flipped picture: the picture before the flip has the same
    // size, but not the faces where they were found.
    ASSERT_TRUE(world.Command(doc, ID_FLIP));
    ASSERT_TRUE(world.Found(doc));
    ASSERT_TRUE(world.Command(doc, ID_EDIT_UNDO));
    EXPECT_EQ(faces(), 1u);
    ASSERT_TRUE(world.Command(doc, ID_EDIT_UNDO));
    EXPECT_EQ(faces(), 0u);
    EXPECT_EQ(FramePixels(world.View(doc)), 0);
}
