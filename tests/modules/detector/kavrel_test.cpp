// The detection module through its exported interface, loaded as the host
// loads it, with the default models staged in the program directory.
#include "platform/base/appdir.h"
#include "platform/image/faceimage.h"
#include "modules/interface/moduleinterface.h"
#include "platform/base/moduleloader.h"
#include "tests/support/faceframing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

// Loads the module once per suite, resolves its entry points into static pointers, and runs init
// once, so every test shares one detector state.
class KavrelModule : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The module finds its models under data/ of the program directory.
        SetAppDir(ORVANE_PROGRAM_DIR);
        // Module loading needs the program directory set just above.
        ASSERT_TRUE(lib.Load(ORVANE_PROGRAM_DIR, "vek_facedector.so")) << lib.GetLastError().GetString();
        version = lib.Function<PFN_Detector_Version>("Detector_Version");
        init = lib.Function<PFN_Detector_Init>("Detector_Init");
        detect = lib.Function<PFN_Detector_Detect>("Detector_Detect");
        getFace = lib.Function<PFN_Detector_GetFace>("Detector_GetFace");
        // Detector_ParaSet is only checked for export, never called.
        ASSERT_TRUE(version && init && detect && getFace && lib.Symbol("Detector_ParaSet"));
        init();
    }
    static void TearDownTestSuite() { lib.Unload(); }

    // Detect must come before getFace, which reads the result of the latest detection.
    static std::vector<CRect> Detect(const CFaceImage& picture)
    {
        detect(picture);
        std::vector<CRect> faces;
        getFace(faces);
        return faces;
    }

    static CModuleLibrary lib;
    static PFN_Detector_Version version;
    static PFN_Detector_Init init;
    static PFN_Detector_Detect detect;
    static PFN_Detector_GetFace getFace;
};

CModuleLibrary KavrelModule::lib;
PFN_Detector_Version KavrelModule::version;
PFN_Detector_Init KavrelModule::init;
PFN_Detector_Detect KavrelModule::detect;
PFN_Detector_GetFace KavrelModule::getFace;

using FaceFraming::Frames;
using FaceFraming::IoU;
using FaceFraming::Match;

// What the committed models reach, less a margin.
constexpr int kMinFramed = 22;
// Upper limit on framing detections per picture that match no annotated face.
constexpr double kMaxFalseFramedPerPicture = 0.2;

std::string Photo(const char* name) { return std::string(ORVANE_TEST_DATA) + "/photos/" + name; }

// The names a shared object exports, demangled, as the dynamic linker sees them.
std::set<std::string> ExportedNames(const std::string& file)
{
    std::set<std::string> names;
    // nm -D lists dynamic symbols, --defined-only drops imported ones, and -C demangles; if popen
    // fails, the empty set fails the comparison.
    FILE* nm = popen(("nm -D --defined-only -C '" + file + "'").c_str(), "r");
    if (!nm) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, nm)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        // "address type name"; the name may hold blanks.
        const size_t type = text.find(' ');
        // In "0000000000001234 T Detector_Init" the name starts three characters after the first
        // blank, past the type letter and its space.
        if (type == std::string::npos || type + 3 > text.size()) continue;
        const std::string name = text.substr(type + 3);
        // Unoptimised builds export the standard library's template
        // instantiations too; they are not the module's surface.
        if (name.find("std::") != std::string::npos && name.find("CKavrel") == std::string::npos) continue;
        names.insert(name);
    }
    pclose(nm);
    // Removes the markers the linker adds to every shared object.
    for (const char* marker : {"_edata", "_end", "__bss_start", "_init", "_fini"}) names.erase(marker);
    return names;
}

}  // namespace

TEST_F(KavrelModule, VersionNamesTheModuleFile)
{
    ModuleInfo info;
    version(&info.author);
    EXPECT_EQ(info.moduleName, "SVM人脸检测");
    EXPECT_EQ(info.dllName, "vek_facedector.so");
    EXPECT_TRUE(IsValidModuleName(info.dllName));
    EXPECT_EQ(info.version, "2.0.051208");
    EXPECT_FALSE(info.author.IsEmpty());
    EXPECT_FALSE(info.contact.IsEmpty());
}

TEST_F(KavrelModule, ExportsTheInterfaceAndTheDetectorClassOnly)
{
    const std::set<std::string> expected = {
        "Detector_Version",
        "Detector_Init",
        "Detector_Detect",
        "Detector_GetFace",
        "Detector_ParaSet",
        "CKavrel::CKavrel()",
        "CKavrel::CKavrel(CKavrel const&)",
        "CKavrel::~CKavrel()",
        "CKavrel::operator=(CKavrel const&)",
        "CKavrel::SetFaceDetectKind(int)",
        "CKavrel::SetDetectPic(CFaceImage)",
        "CKavrel::DetectFace()",
        "CKavrel::GetFaceRects(std::vector<CRect, std::allocator<CRect> >&)",
        "CKavrel::ParaSet()",
        "CKavrel::SetReload()",
        "typeinfo for CKavrel",
        "typeinfo name for CKavrel",
        "vtable for CKavrel",
    };
    // Set equality makes any additional export fail as well as any missing one.
    EXPECT_EQ(ExportedNames(ORVANE_PROGRAM_DIR "/vek_facedector.so"), expected);
}

TEST_F(KavrelModule, GetFaceReplacesTheCallersListEachTime)
{
    CFaceImage picture;
    picture.Create(64, 48, 24);
    // The list is pre-filled so that an empty result proves getFace replaces rather than appends.
    std::vector<CRect> faces{{1, 2, 3, 4}};
    Detect(picture);
    getFace(faces);
    EXPECT_TRUE(faces.empty());

    CFaceImage band;
    ASSERT_TRUE(band.Load(Photo("megadeth.png").c_str()));
    const std::vector<CRect> first = Detect(band);
    std::vector<CRect> again;
    // A second getFace with no new detection returns the same faces.
    getFace(again);
    EXPECT_EQ(first, again);
}

TEST_F(KavrelModule, CallersPictureIsNotChangedAndPalettePicturesBehaveLikeTheir24BitCopy)
{
    CFaceImage band;
    ASSERT_TRUE(band.Load(Photo("megadeth.png").c_str()));
    ASSERT_TRUE(band.DecreaseBpp(8, false));
    const CFaceImage before(band);
    const std::vector<CRect> fromPalette = Detect(band);
    // Detection leaves the caller's depth and pixels untouched.
    EXPECT_EQ(band.GetBpp(), 8);
    EXPECT_EQ(band.GetPixelColor(100, 100), before.GetPixelColor(100, 100));

    CFaceImage trueColour(band);
    ASSERT_TRUE(trueColour.IncreaseBpp(24));
    EXPECT_EQ(Detect(trueColour), fromPalette);
}

// Recall and false detections of the default models on the annotated photos,
// by IoU >= 0.4 and by framing, each detection used once. The figures are
// printed; the floors guard the committed models.
TEST_F(KavrelModule, DefaultModelsOnTheAnnotatedPhotos)
{
    std::map<std::string, std::vector<CRect>> truth;
    std::ifstream in(Photo("ground_truth.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        CRect r;
        // Each parsed line adds one box, so a photo may carry several, and lines that fail to
        // parse are skipped.
        if (words >> name >> r.left >> r.top >> r.right >> r.bottom) truth[name].push_back(r);
    }
    ASSERT_EQ(truth.size(), 30u);
    // Overlaps below 0.4 score 0, so they cannot pair.
    const auto byIoU = [](const CRect& box, const CRect& d) { return IoU(box, d) >= 0.4 ? IoU(box, d) : 0.0; };
    const auto byFraming = [](const CRect& box, const CRect& d) { return Frames(box, d) ? 1.0 : 0.0; };
    int faces = 0, found = 0, falseFound = 0, framed = 0, falseFramed = 0;
    for (const auto& [name, boxes] : truth) {
        CFaceImage picture;
        ASSERT_TRUE(picture.Load(Photo(name.c_str()).c_str())) << name;
        const std::vector<CRect> detected = Detect(picture);
        std::vector<bool> used;
        faces += static_cast<int>(boxes.size());
        // Match returns the number of boxes paired and marks in used the detections taken; the
        // unmarked detections count as false.
        found += Match(boxes, detected, used, byIoU);
        falseFound += static_cast<int>(std::count(used.begin(), used.end(), false));
        framed += Match(boxes, detected, used, byFraming);
        falseFramed += static_cast<int>(std::count(used.begin(), used.end(), false));
    }
    // Per-picture figures are averaged over the 30 photos.
    const double pictures = static_cast<double>(truth.size());
    std::printf("IoU >= 0.4: recall %.3f (%d of %d), %.2f false detections per picture\n", double(found) / faces, found,
                faces, falseFound / pictures);
    std::printf("framed: %d of %d, %.2f false detections per picture\n", framed, faces, falseFramed / pictures);
    // The ratios are stored as properties of the test in the report.
    RecordProperty("recall", std::to_string(double(found) / faces));
    RecordProperty("framed", std::to_string(double(framed) / faces));
    // Only the framing figures are enforced; the IoU figures are printed.
    EXPECT_GE(framed, kMinFramed);
    EXPECT_LE(falseFramed / pictures, kMaxFalseFramedPerPicture);
}
