// End to end with the shipped recognition module: the ORL faces stored through
// the face database, pictures 1-5 of each person trained, 6-10 recognised.
#include "platform/image/qtconvert.h"
#include "tests/app/recognition/recogwindowfixture.h"

#include <QImage>
#include <QMdiSubWindow>

#include <cstdio>

namespace {
// Persons are numbered 1 to kPersons, matching the s1 to s40 folders.
constexpr int kPersons = 40;

// Reads one picture of a person as RGB32 into face. It returns false when the file is missing, is
// unreadable or does not convert.
bool ReadOrl(int person, int index, CFaceImage& face)
{
    const QImage image(QString(ORVANE_TEST_DATA "/orl/s%1/%2.pgm").arg(person).arg(index));
    return !image.isNull() && CreateFromQImage(face, image.convertToFormat(QImage::Format_RGB32));
}
}  // namespace

TEST_F(RecogWindowTest, OrlProbesAreNamedAfterTheirPerson)
{
    // The shipped module is copied into the private program directory so the window finds it by
    // name.
    fs::copy_file(fs::path(ORVANE_PROGRAM_DIR) / "tumbrin.so", m_dir / "tumbrin.so");
    CFaceStore store;
    for (int p = 1; p <= kPersons; ++p) {
        std::vector<CFaceImage> faces(5);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(ReadOrl(p, i + 1, faces[i])) << p << "/" << i + 1;
        std::vector<const CFaceImage*> pointers;
        for (const CFaceImage& face : faces) pointers.push_back(&face);
        // Each person is stored as s followed by the number, so a probe's expected name can be
        // rebuilt from its person number.
        ASSERT_EQ(store.AddPerson(CString("s" + std::to_string(p)), "", pointers), FaceDBStatus::Ok)
            << store.GetLastError().GetString();
    }
    Modules({"tumbrin.so"});
    CFaceRecogDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Run(doc, ID_RECOG_TRAIN));
    // GetElapsed after the training run gives the training time.
    const double trainSeconds = doc->GetHost().GetElapsed();

    int correct = 0, probes = 0;
    double recogniseSeconds = 0;
    for (int p = 1; p <= kPersons; ++p)
        for (int i = 6; i <= 10; ++i) {
            CFaceImage probe;
            ASSERT_TRUE(ReadOrl(p, i, probe));
            doc->SetTestFace(&probe);
            ASSERT_TRUE(Run(doc, ID_RECOG_RECOGNIZE));
            recogniseSeconds += doc->GetHost().GetElapsed();
            ++probes;
            const auto& results = doc->GetResults();
            // A probe counts only when the first result names its person, so an empty result
            // counts as wrong.
            if (!results.empty() && results.front().name == CString("s" + std::to_string(p))) ++correct;
        }
    std::printf("ORL: %d of %d probes named right (%.1f %%); training %.3f s, recognition %.4f s per probe\n", correct,
                probes, 100.0 * correct / probes, trainSeconds, recogniseSeconds / probes);
    RecordProperty("correct", correct);
    // At least 80 % of the 200 probes must be right, compared in integers as correct * 100 >= 80 *
    // probes.
    EXPECT_GE(correct * 100, 80 * probes);

    // A look at the window with the last probe's gallery.
    if (const char* shot = std::getenv("ORVANE_RECOG_SCREENSHOT")) {
        // Only when the variable names a file is the frame sized, shown and grabbed into it.
        Frame()->resize(1100, 800);
        Frame()->show();
        WindowOf(doc)->showMaximized();
        Pump();
        Frame()->grab().save(shot);
    }
}
