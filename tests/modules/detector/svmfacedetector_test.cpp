/*
 * Drives CSvmFaceDetector through its public calls and the ScanScale step. It uses tiny linear
 * models written by AcceptAll and flat grey pictures with skin masks. Detector sets a message sink
 * and a window observer before accepting parameters and loading models, so each message and each
 * window layer 1 accepts is recorded. The tests check how many windows a scale visits, how windows
 * map back through scale and offset, and when an accepted window replaces or joins the stored
 * faces. They also cover unreadable models, refused parameters, copies, projections and models too
 * costly to run.
 */
#include "tests/modules/detector/modelfile.h"
#include "modules/detector/svmfacedetector.h"
#include "modules/detector/windowfeatures.h"

#include <string>
#include <vector>

namespace {

// Accepts every window with the decision value `decision`: one support vector
// with no features, so every kernel value is 0 and the decision is -rho.
std::string AcceptAll(const std::string& name, float decision = 1.0f)
{
    // rho is written as -decision, so a decision of -1 makes the model reject every window, as the
    // layer named none does below.
    return WriteTestFile(name, "svm_type c_svc\nkernel_type linear\nnr_class 2\ntotal_sv 1\nrho " +
                                   std::to_string(-decision) + "\nlabel 1 -1\nnr_sv 1 0\nSV\n1\n");
}

CFaceImage Grey(int w, int h, std::uint8_t value = 100)
{
    CFaceImage image;
    // An 8-bit grey picture filled with one value, so every window in it is flat.
    image.Create(w, h, 8);
    image.Clear(value);
    return image;
}

// A 24-bit mask: white where (x, y) (rows from the top) is in the list.
CFaceImage Mask(int w, int h, const std::vector<CPoint>& skin)
{
    CFaceImage mask;
    mask.Create(w, h, 24);
    // SetPixelColor counts rows from the bottom, so y is flipped to keep the list's top-down
    // coordinates.
    for (const CPoint& p : skin) mask.SetPixelColor(p.x, h - 1 - p.y, RGBQUAD{255, 255, 255, 0});
    return mask;
}

CFaceImage AllSkin(int w, int h)
{
    CFaceImage mask;
    mask.Create(w, h, 24);
    // Every byte is 255, so the whole mask is white.
    mask.Clear(255);
    return mask;
}

struct Detector {
    CSvmFaceDetector d;
    std::vector<CRect> windows;  // every window layer 1 accepted, in scan order
    std::vector<std::string> messages;
    explicit Detector(const DetectParameter& p)
    {
        // The sinks are set before AcceptParameters and LoadModels so that messages raised while
        // loading are caught too.
        d.SetMessageSink([this](const CString& text) { messages.push_back(text.str()); });
        d.SetWindowObserver([this](const float*, int, bool, float, const CRect& r) { windows.push_back(r); });
        d.AcceptParameters(p);
        d.LoadModels(d.Parameters());
    }
};

DetectParameter Models(const std::string& first, const std::string& second)
{
    DetectParameter p;
    p.firstModelPath = first.c_str();
    p.secondModelPath = second.c_str();
    // No projection file here; the tests that use PCA set pcaPath and usePca themselves.
    p.pcaPath = "";
    return p;
}

}  // namespace

TEST(ScanScale, WindowCountFollowsThePictureSize)
{
    // Layer 2 rejects everything, so no window is marked and every one is examined.
    const std::string all = AcceptAll("all.mdl"), none = AcceptAll("none.mdl", -1.0f);
    // A 19-pixel window stepping one pixel at a time gives (w - 18) * (h - 18) windows: 22 by 21
    // gives 4 * 3 = 12, and a side under 19 gives none.
    const struct { int w, h; size_t windows; } cases[] = {{19, 19, 1}, {20, 19, 2}, {22, 21, 12}, {18, 40, 0}, {40, 18, 0}};
    for (const auto& c : cases) {
        Detector t(Models(all, none));
        EXPECT_EQ(t.d.ScanScale(Grey(c.w, c.h), 1.0f, 0, 0, AllSkin(c.w, c.h)), 0);
        EXPECT_EQ(t.windows.size(), c.windows) << c.w << "x" << c.h;
    }
}

TEST(ScanScale, WindowsMapBackThroughScaleAndOffset)
{
    const std::string all = AcceptAll("all.mdl");
    Detector t(Models(all, all));
    // The only skin pixel is (10, 4), and the face maps back to (10 / 0.5 + 100, 4 / 0.5 + 50) =
    // (120, 58) with side 19 / 0.5 = 38.
    EXPECT_EQ(t.d.ScanScale(Grey(40, 30), 0.5f, 100, 50, Mask(40, 30, {{10, 4}})), 1);
    ASSERT_EQ(t.d.Faces().size(), 1u);
    EXPECT_EQ(t.d.Faces()[0], CRect(120, 58, 158, 96));
    EXPECT_FLOAT_EQ(t.d.Scores()[0], 1.0f);
}

TEST(ScanScale, AcceptedWindowMarksOnlyWhenItChangesTheList)
{
    const std::string all = AcceptAll("all.mdl");
    // Appended: the window is marked, so no later window starting inside it is examined.
    Detector t(Models(all, all));
    // 24 by 24 has 36 window origins, all inside the first window, so only that one is examined.
    EXPECT_EQ(t.d.ScanScale(Grey(24, 24), 1.0f, 0, 0, AllSkin(24, 24)), 1);
    EXPECT_EQ(t.windows.size(), 1u);

    // A face from an earlier scale with an equal score: the overlapping
    // windows change nothing, stay unmarked and their neighbours are examined.
    t.windows.clear();
    // All three windows overlap the face (0, 0, 19, 19) with the same score 1, so the list keeps
    // just that face.
    EXPECT_EQ(t.d.ScanScale(Grey(21, 19), 1.0f, 0, 0, AllSkin(21, 19)), 0);
    EXPECT_EQ(t.windows.size(), 3u);
    EXPECT_EQ(t.d.Faces(), (std::vector<CRect>{{0, 0, 19, 19}}));

    // Apart from the stored face: appended.
    EXPECT_EQ(t.d.ScanScale(Grey(19, 19), 1.0f, 19, 0, AllSkin(19, 19)), 1);
    EXPECT_EQ(t.d.Faces().size(), 2u);
}

TEST(ScanScale, OnlyAStrictlyHigherScoreReplacesAnOverlappingFace)
{
    // Layer 2 scores feature 0 (the first oval cell, column 6 of the top row)
    // plus 0.5: 0.5 on a flat window, about 1.5 when that pixel is the brightest.
    const std::string all = AcceptAll("all.mdl");
    const std::string second = WriteTestFile("feature0.mdl",
        "svm_type c_svc\nkernel_type linear\nnr_class 2\ntotal_sv 1\nrho -0.5\nlabel 1 -1\nnr_sv 1 0\nSV\n1 0:1\n");
    Detector t(Models(all, second));
    CFaceImage bright = Grey(19, 19);
    bright.SetPixelColor(6, 18, RGBQUAD{200, 200, 200, 0});

    // The flat window at offset (5, 5) stores face (5, 5, 24, 24) with score 0.5.
    EXPECT_EQ(t.d.ScanScale(Grey(19, 19), 1.0f, 5, 5, AllSkin(19, 19)), 1);
    EXPECT_FLOAT_EQ(t.d.Scores()[0], 0.5f);
    // The brightened window one pixel to the right scores about 1.497, above 0.5. It replaces the
    // stored face, yet ScanScale returns 0.
    EXPECT_EQ(t.d.ScanScale(bright, 1.0f, 6, 5, AllSkin(19, 19)), 0);
    ASSERT_EQ(t.d.Faces().size(), 1u);
    EXPECT_EQ(t.d.Faces()[0], CRect(6, 5, 25, 24));
    EXPECT_NEAR(t.d.Scores()[0], 1.4972, 1e-3);
    // A lower 0.5 score on the earlier spot leaves the better face in place.
    EXPECT_EQ(t.d.ScanScale(Grey(19, 19), 1.0f, 5, 5, AllSkin(19, 19)), 0);
    EXPECT_EQ(t.d.Faces()[0], CRect(6, 5, 25, 24));
}

TEST(SvmFaceDetector, UnreadableModelIsReportedAndRetriedAtTheNextDetection)
{
    const std::string second = AcceptAll("second.mdl");
    const std::string first = TestFilePath("late_first.mdl");
    // The first model file is deleted so that loading it at Detect fails.
    std::remove(first.c_str());
    CSvmFaceDetector d;
    std::vector<std::string> messages;
    d.SetMessageSink([&](const CString& text) { messages.push_back(text.str()); });
    ASSERT_TRUE(d.AcceptParameters(Models(first, second)));
    CFaceImage picture;
    picture.Create(40, 40, 24);
    d.SetImage(picture);
    testing::internal::CaptureStderr();
    // AcceptParameters did not read the models; this Detect tries and reports the failed read once
    // through the sink, with the path in the message.
    d.Detect();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(first), std::string::npos) << messages[0];
    EXPECT_FALSE(d.ModelsLoaded());

    AcceptAll("late_first.mdl");
    // Once the file exists, the next Detect loads both models without a new message.
    d.Detect();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(d.ModelsLoaded());
}

TEST(SvmFaceDetector, ACopyKeepsSettingsFacesAndSinksAndReadsItsOwnModels)
{
    const std::string all = AcceptAll("copied.mdl");
    Detector t(Models(all, all));
    ASSERT_TRUE(t.d.ModelsLoaded());
    t.d.ScanScale(Grey(19, 19), 1.0f, 5, 5, AllSkin(19, 19));
    ASSERT_EQ(t.d.Faces().size(), 1u);

    // The copy takes faces, scores, parameters and sinks but not the loaded models.
    CSvmFaceDetector copy(t.d);
    EXPECT_EQ(copy.Faces(), t.d.Faces());
    EXPECT_EQ(copy.Scores(), t.d.Scores());
    EXPECT_EQ(copy.Parameters().firstModelPath, CString(all.c_str()));
    EXPECT_FALSE(copy.ModelsLoaded());
    copy.Detect();  // reads the same files, on its own
    EXPECT_TRUE(copy.ModelsLoaded());
    // The copy has no picture, so its own Detect finds no faces and leaves the original's list
    // alone.
    EXPECT_TRUE(copy.Faces().empty());  // the original had no picture either
    EXPECT_EQ(t.d.Faces().size(), 1u);
    // An empty second path is refused, and the message goes to the sink the copy took from t.
    copy.LoadModels(Models("a.mdl", ""));
    ASSERT_EQ(t.messages.size(), 1u);  // the copy tells the same sink
    EXPECT_EQ(t.messages[0], "模型参数有问题");
}

TEST(SvmFaceDetector, UnusableParametersAreRefusedWithTheMessage)
{
    CSvmFaceDetector d;
    std::vector<std::string> messages;
    d.SetMessageSink([&](const CString& text) { messages.push_back(text.str()); });
    const DetectParameter before = d.Parameters();
    DetectParameter p = Models("a.mdl", "");
    // An empty second model path is refused.
    EXPECT_FALSE(d.AcceptParameters(p));
    p = Models("a.mdl", "b.mdl");
    p.usePca = true;
    // usePca with an empty pcaPath is refused too, and Parameters keeps its earlier values.
    EXPECT_FALSE(d.AcceptParameters(p));
    EXPECT_EQ(d.Parameters().firstModelPath, before.firstModelPath);
    d.LoadModels(p);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "模型参数有问题");
}

TEST(SvmFaceDetector, UnreadablePcaFileReleasesTheOldProjection)
{
    const std::string all = AcceptAll("all.mdl");
    // A projection file written for 283 features, the count the oval mask gives.
    const std::string pca = WriteTestFile("ok283.pca", [] {
        std::string text = "283 1\n1\n";
        for (int i = 0; i < 283; ++i) text += "0.01\n";
        return text;
    }());
    CSvmFaceDetector d;
    std::vector<std::string> messages;
    d.SetMessageSink([&](const CString& text) { messages.push_back(text.str()); });
    DetectParameter p = Models(all, all);
    p.usePca = true;
    p.pcaPath = pca.c_str();
    d.AcceptParameters(p);
    CFaceImage picture;
    picture.Create(30, 30, 24);
    d.SetImage(picture);
    d.Detect();
    EXPECT_TRUE(d.ModelsLoaded());
    EXPECT_TRUE(messages.empty());

    // A missing projection file makes Detect drop the models and report the file's name.
    p.pcaPath = (std::string(ORVANE_TEST_DIR) + "/no_such.pca").c_str();
    d.AcceptParameters(p);
    testing::internal::CaptureStderr();
    d.Detect();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(d.ModelsLoaded());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("no_such.pca"), std::string::npos);

    // A projection for the other feature count is refused at detection.
    p.pcaPath = pca.c_str();
    // Without the mask a window has 361 features, so the 283-feature projection is refused and
    // nothing is detected.
    p.useMask = false;
    d.AcceptParameters(p);
    d.Detect();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find("283"), std::string::npos);
    EXPECT_TRUE(d.Faces().empty());
}

TEST(SvmFaceDetector, AModelPairAskingTooMuchWorkStopsAtThePicturesAllowance)
{
    // Refuses every window, so the search goes through every scale; 400
    // vectors of 283 features cost more per window than a picture allows.
    std::string costly = "svm_type c_svc\nkernel_type rbf\ngamma 0.01\nnr_class 2\ntotal_sv 400\nrho 1000\n"
                         "label 1 -1\nnr_sv 200 200\nSV\n";
    for (int i = 0; i < 400; ++i) {
        costly += "0.001";
        for (int d = 0; d < 283; ++d) costly += " " + std::to_string(d) + ":0.5";
        costly += "\n";
    }
    const std::string second = AcceptAll("second.mdl");
    CFaceImage skin;
    skin.Create(80, 70, 24);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 80; ++x) skin.SetPixelColor(x, y, RGBQUAD{150, 172, 224, 0});
    const struct {
        const char* what;
        std::string first;
        bool stops;
    } cases[] = {
        {"costly first layer", WriteTestFile("costly.mdl", costly), true},
        {"cheap first layer", AcceptAll("cheap.mdl", -1.0f), false},
    };
    for (const auto& c : cases) {
        Detector t(Models(c.first, second));
        ASSERT_TRUE(t.d.ModelsLoaded()) << c.what;
        t.d.SetImage(skin);
        testing::internal::CaptureStderr();
        // stderr is captured to look for the stopped-early note.
        t.d.Detect();
        const std::string err = testing::internal::GetCapturedStderr();
        // Only the costly first layer runs past the picture's work allowance; the cheap one
        // rejects each window and finishes.
        EXPECT_EQ(t.d.StoppedEarly(), c.stops) << c.what;
        EXPECT_EQ(err.find("stopped early") != std::string::npos, c.stops) << c.what << ": " << err;
        EXPECT_TRUE(t.d.Faces().empty()) << c.what;
    }
}
