/*
 * Supplies training windows and evaluation tallies for the detector trainer by driving
 * CSvmFaceDetector over pictures. Pictures load either as binary PGM or through CFaceImage::Load.
 * Single windows are loaded, cropped or mirrored as kWindowSize squares of grey values and turned
 * into quantised masked features. Work over many pictures goes through ForEachPicture, which
 * spreads the pictures over threads via ParallelFor and gives each one a freshly configured
 * detector. A window observer callback captures the features, scores and rectangles of the windows
 * the detector examines. Results come back either as mined feature rows joined in picture order or
 * as Score tallies merged under a mutex.
 */
#include "tools/detector-trainer/windowsource.h"

#include "platform/image/faceimage.h"
#include "modules/detector/skincandidates.h"
#include "modules/detector/svmfacedetector.h"
#include "modules/detector/windowfeatures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// A detection matches an annotated face at this intersection over union.
constexpr double kMatchIoU = 0.4;

// Binary PGM (P5, 8 bits) as an 8-bit grey picture.
bool LoadPgm(const std::string& path, CFaceImage& image)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    // Header tokens are read with operator>>, so only whitespace may separate them; sides are
    // limited to 1..4096 and maxval must be 255.
    if (!(in >> magic >> w >> h >> max) || magic != "P5" || max != 255 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return false;
    // This consumes the single whitespace byte that ends the header, so the pixel data starts at
    // the next byte.
    in.get();
    std::vector<std::uint8_t> pixels(static_cast<size_t>(w) * h);
    if (!in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()))) return false;
    // The stride is w, since P5 rows are packed without padding.
    return image.CreateFromArray(pixels.data(), w, h, 8, w, true);
}

bool LoadPicture(const std::string& path, CFaceImage& image)
{
    // Only a lowercase ".pgm" suffix after at least one character takes the PGM path; everything
    // else goes to CFaceImage::Load.
    const bool pgm = path.size() > 4 && path.compare(path.size() - 4, 4, ".pgm") == 0;
    const bool ok = pgm ? LoadPgm(path, image) : image.Load(path.c_str());
    // A load that reports success but yields an empty picture still counts as failure.
    return ok && image.GetWidth() > 0 && image.GetHeight() > 0;
}

void ParallelFor(int count, int threads, const std::function<void(int)>& body)
{
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // Each thread claims the next index from the shared atomic counter until count is
            // reached, so slow pictures do not hold up a fixed share; body runs concurrently on
            // several threads.
            for (int i = next++; i < count; i = next++) body(i);
        });
    for (auto& th : pool) th.join();
}

DetectParameter Parameters(const ModelPaths& m)
{
    DetectParameter p;
    p.firstModelPath = m.first.c_str();
    p.secondModelPath = m.second.c_str();
    p.pcaPath = m.pca.c_str();
    p.usePca = m.usePca;
    return p;
}

void Configure(CSvmFaceDetector& detector, const ModelPaths& models)
{
    // The sink is installed before parameters and models load, so messages from those steps reach
    // stderr.
    detector.SetMessageSink([](const CString& text) { std::fprintf(stderr, "detector: %s\n", text.GetString()); });
    detector.AcceptParameters(Parameters(models));
    // The models load from the parameters the detector has just accepted.
    detector.LoadModels(detector.Parameters());
}

// The whole grey picture as one region, scales from 1 down by 1/1.2 steps.
long long ScanPyramid(CSvmFaceDetector& detector, const CFaceImage& picture)
{
    CFaceImage grey(picture);
    grey.GrayScale();
    const int w = grey.GetWidth(), h = grey.GetHeight();
    long long windows = 0;
    // Scale s runs 1, 1/1.2, 1/1.44 and so on, and stops once min(w, h) * s drops below
    // kWindowSize.
    for (double s = 1.0; std::min(w, h) * s >= kWindowSize; s /= 1.2) {
        const int nw = static_cast<int>(w * s), nh = static_cast<int>(h * s);
        CFaceImage scaled(grey);
        // Each scale resamples the full-size grey copy, not the previous level.
        scaled.Resample(nw, nh, 2);
        CFaceImage mask;
        mask.Create(nw, nh, 24);
        mask.Clear(255);
        detector.ScanScale(scaled, static_cast<float>(s), 0, 0, mask);
        windows += static_cast<long long>(nw - 18) * (nh - 18);
    }
    return windows;
}

double IoU(const Box& a, const CRect& b)
{
    // Side lengths are clamped at 0, so disjoint boxes overlap by 0.
    const double iw = std::max(0, std::min(a.right, b.right) - std::max(a.left, b.left));
    const double ih = std::max(0, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
    const double inter = iw * ih;
    const double uni = double(a.right - a.left) * (a.bottom - a.top) + double(b.Width()) * b.Height() - inter;
    // Example: two 10x10 boxes offset by 5 horizontally have intersection 50 and union 150, so IoU
    // is 0.33, below kMatchIoU; a zero union gives 0.
    return uni > 0 ? inter / uni : 0;
}

// Greedy one-to-one matching, best overlap first per face.
int MatchFaces(const std::vector<Box>& faces, const std::vector<CRect>& found)
{
    std::vector<bool> used(found.size(), false);
    int matched = 0;
    for (const Box& f : faces) {
        int best = -1;
        // Starting at kMatchIoU means only overlaps of at least 0.4 qualify, and >= lets a later
        // equal overlap replace an earlier one.
        double bestIoU = kMatchIoU;
        for (size_t d = 0; d < found.size(); ++d) {
            const double v = IoU(f, found[d]);
            if (!used[d] && v >= bestIoU) {
                bestIoU = v;
                best = static_cast<int>(d);
            }
        }
        if (best >= 0) {
            // A detection matched once is unavailable to later faces, so faces earlier in the list
            // get first choice and no two faces share a detection.
            used[best] = true;
            ++matched;
        }
    }
    return matched;
}

double BestIoU(const Box& face, const std::vector<CRect>& rects)
{
    double best = 0;
    for (const CRect& r : rects) best = std::max(best, IoU(face, r));
    return best;
}

// The detection framing of the models (eyebrows to mouth) is tighter than
// the annotated head boxes: a face counts as framed when a detection's centre
// lies in its box and the detection is 0.3 to 1.5 times the box's width.
int MatchFramed(const std::vector<Box>& faces, const std::vector<CRect>& found)
{
    std::vector<bool> used(found.size(), false);
    int matched = 0;
    for (const Box& f : faces) {
        const double width = f.right - f.left;
        for (size_t d = 0; d < found.size(); ++d) {
            const CRect& r = found[d];
            const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
            // Example: a face box 100 wide accepts a detection 30 to 150 wide whose centre lies
            // inside the box.
            if (used[d] || cx < f.left || cx >= f.right || cy < f.top || cy >= f.bottom || r.Width() < 0.3 * width ||
                r.Width() > 1.5 * width)
                continue;
            used[d] = true;
            ++matched;
            // The first qualifying detection is taken, not the closest one.
            break;
        }
    }
    return matched;
}

// A linear model over no features whose every decision is the given sign.
void WriteConstantModel(const std::string& path, double decision)
{
    std::ofstream out(path);
    // With no feature nodes, the decision is 0 - rho = decision, so 1.0 makes every window
    // accepted and -1.0 none.
    out << "svm_type c_svc\nkernel_type linear\nnr_class 2\ntotal_sv 1\nrho " << -decision
        << "\nlabel 1 -1\nnr_sv 1 0\nSV\n0 0:0\n";
}

void PrintDetections(const Annotated& photo, const CFaceImage& picture, const std::vector<CRect>& found, int matched)
{
    std::printf("%s: %d/%zu;", photo.path.c_str(), matched, photo.faces.size());
    for (const Box& f : photo.faces) std::printf(" gt(%d %d %d %d)", f.left, f.top, f.right, f.bottom);
    for (const CRect& r : found) std::printf(" [%d %d %d %d]", r.left, r.top, r.right, r.bottom);
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // Pixels are copied into a buffer with rows flipped through h-1-y, plus a table of row
    // pointers in the form FindSkinCandidates takes.
    std::vector<RGBQUAD> px(static_cast<size_t>(w) * h);
    std::vector<const RGBQUAD*> rows(h);
    for (int y = 0; y < h; ++y) {
        rows[y] = &px[static_cast<size_t>(y) * w];
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = picture.GetPixelColor(x, h - 1 - y);
    }
    const SkinCandidates c = FindSkinCandidates(rows.data(), w, h);
    // At most four candidate boxes are printed, each with its density.
    for (size_t k = 0; k < c.boxes.size() && k < 4; ++k)
        std::printf(" cand(%d %d %d %d %.2f)", c.boxes[k].left, c.boxes[k].top, c.boxes[k].right, c.boxes[k].bottom, c.densities[k]);
    std::printf("\n");
}

// Runs body on every picture, each with a detector of its own.
void ForEachPicture(const std::vector<Annotated>& set, const ModelPaths& models, int threads,
                    const std::function<void(const Annotated&, const CFaceImage&, CSvmFaceDetector&)>& body)
{
    ParallelFor(static_cast<int>(set.size()), threads, [&](int i) {
        CFaceImage picture;
        // Pictures that fail to load are skipped silently and add nothing to any tally.
        if (!LoadPicture(set[i].path, picture)) return;
        // Each picture gets its own detector, so observer and image state never cross threads; the
        // models are reloaded for every picture.
        CSvmFaceDetector detector;
        Configure(detector, models);
        body(set[i], picture, detector);
    });
}

}  // namespace

void QuantiseFeatures(float* features, int count)
{
    // Every feature goes through FixedPoint and is divided by 10000, which puts training features
    // on the 1/10000 grid.
    for (int k = 0; k < count; ++k) features[k] = static_cast<float>(FixedPoint(features[k]) / 10000.0);
}

bool LoadWindow(const std::string& path, std::vector<float>& grey)
{
    CFaceImage image;
    if (!LoadPicture(path, image)) return false;
    image.GrayScale();
    // Pictures of any size or shape are stretched to the square window, so the aspect ratio is not
    // kept.
    image.Resample(kWindowSize, kWindowSize, 2);
    grey.assign(kWindowCells, 0.0f);
    for (int r = 0; r < kWindowSize; ++r)
        for (int c = 0; c < kWindowSize; ++c) grey[r * kWindowSize + c] = image.GetPixelColor(c, kWindowSize - 1 - r).rgbRed;
    return true;
}

bool LocateFace(const std::string& path, const ModelPaths& models, int& cx, int& cy, int& side)
{
    CFaceImage picture;
    if (!LoadPicture(path, picture)) return false;
    CSvmFaceDetector detector;
    Configure(detector, models);
    float best = -1e30f;
    bool found = false;
    detector.SetWindowObserver([&](const float*, int, bool ok, float score, const CRect& r) {
        // Only accepted windows count, and only a strictly higher score replaces the kept one, so
        // the first of equal scores stays.
        if (!ok || score <= best) return;
        best = score;
        found = true;
        cx = (r.left + r.right) / 2;
        cy = (r.top + r.bottom) / 2;
        side = r.Width();
    });
    // Only the pyramid scan feeds the observer here; Detect is not called.
    ScanPyramid(detector, picture);
    return found;
}

bool CropWindow(const std::string& path, double cx, double cy, double side, std::vector<float>& grey)
{
    CFaceImage picture;
    if (!LoadPicture(path, picture)) return false;
    picture.GrayScale();
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // The side and corner round to the nearest pixel: cx 50, cy 40 and side 21 give n 21, left 40
    // and top 30.
    const int n = static_cast<int>(side + 0.5);
    const int left = static_cast<int>(cx - side / 2 + 0.5), top = static_cast<int>(cy - side / 2 + 0.5);
    // Parts of the square outside the picture repeat its border pixels.
    std::vector<std::uint8_t> square(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; ++r) {
        const int y = std::clamp(top + r, 0, h - 1);
        for (int c = 0; c < n; ++c)
            square[static_cast<size_t>(r) * n + c] = picture.GetPixelColor(std::clamp(left + c, 0, w - 1), h - 1 - y).rgbRed;
    }
    CFaceImage crop;
    if (!crop.CreateFromArray(square.data(), n, n, 8, n, true) || !crop.Resample(kWindowSize, kWindowSize, 2)) return false;
    grey.assign(kWindowCells, 0.0f);
    for (int row = 0; row < kWindowSize; ++row)
        for (int c = 0; c < kWindowSize; ++c) grey[row * kWindowSize + c] = crop.GetPixelColor(c, kWindowSize - 1 - row).rgbRed;
    return true;
}

void MirrorWindow(std::vector<float>& grey)
{
    // Reversing each row in place flips the window horizontally; applying it twice restores the
    // window.
    for (int r = 0; r < kWindowSize; ++r) std::reverse(grey.begin() + r * kWindowSize, grey.begin() + (r + 1) * kWindowSize);
}

void WindowToFeatures(const std::vector<float>& grey, std::vector<float>& features)
{
    features.resize(kMaskedFeatures);
    WindowFeatures(grey.data(), kWindowSize, 0, 0, true, features.data());
    // The features are quantised like the mined windows, so both sources share one grid.
    QuantiseFeatures(features.data(), kMaskedFeatures);
}

MinedWindows MineScenes(const std::vector<std::string>& pictures, const ModelPaths& models, bool wholePicture,
                        int threads, size_t capPerPicture)
{
    // Per picture, joined in picture order, so the result does not depend on thread timing.
    std::vector<MinedWindows> perPicture(pictures.size());
    const std::vector<Annotated> scenes = AsScenes(pictures);
    ForEachPicture(scenes, models, threads, [&](const Annotated& scene, const CFaceImage& picture, CSvmFaceDetector& detector) {
        // The scene's index comes from its address within scenes, because ForEachPicture passes
        // set[i] by reference.
        MinedWindows& mined = perPicture[static_cast<size_t>(&scene - scenes.data())];
        detector.SetWindowObserver([&](const float* f, int n, bool ok, float, const CRect&) {
            std::vector<float>& to = ok ? mined.accepted : mined.layer1;
            // to.size() / n is the number of rows already stored in that list; once it reaches
            // capPerPicture, further windows for that list are dropped.
            if (to.size() / n >= capPerPicture) return;
            const size_t at = to.size();
            to.insert(to.end(), f, f + n);
            // Only the newly appended row is quantised.
            QuantiseFeatures(to.data() + at, n);
        });
        detector.SetImage(picture);
        detector.Detect();
        // wholePicture adds a full pyramid scan, whose windows reach the observer in addition to
        // those Detect examines.
        if (wholePicture) ScanPyramid(detector, picture);
    });
    MinedWindows out;
    for (const MinedWindows& m : perPicture) {
        out.layer1.insert(out.layer1.end(), m.layer1.begin(), m.layer1.end());
        // Each picture's accepted windows are also appended to layer1 after its rejected ones, so
        // layer1 holds every observed window and accepted holds only the accepted ones.
        out.layer1.insert(out.layer1.end(), m.accepted.begin(), m.accepted.end());
        out.accepted.insert(out.accepted.end(), m.accepted.begin(), m.accepted.end());
    }
    return out;
}

std::vector<Annotated> ReadGroundTruth(const std::string& dir, const std::string& file, int offset)
{
    std::vector<Annotated> out;
    std::ifstream in(dir + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        Box b;
        // Lines without a name followed by four integers are skipped.
        if (!(words >> name >> b.left >> b.top >> b.right >> b.bottom)) continue;
        // Example: offset 1 turns the box 1 1 10 10 into 0 0 9 9.
        b.left -= offset;
        b.top -= offset;
        b.right -= offset;
        b.bottom -= offset;
        const std::string path = dir + "/" + name;
        // Consecutive lines with the same name form one entry; the same name in a later, separate
        // run creates a second entry.
        if (out.empty() || out.back().path != path) out.push_back({path, {}});
        out.back().faces.push_back(b);
    }
    return out;
}

std::vector<Annotated> AsScenes(const std::vector<std::string>& pictures)
{
    std::vector<Annotated> out;
    for (const std::string& p : pictures) out.push_back({p, {}});
    return out;
}

Score EvaluatePhotos(const std::vector<Annotated>& set, const ModelPaths& models, int threads)
{
    Score score;
    std::mutex lock;
    ForEachPicture(set, models, threads, [&](const Annotated& photo, const CFaceImage& picture, CSvmFaceDetector& detector) {
        // When TRAINER_WINDOWS is set and occurs in the path, every window of that picture is
        // printed with its verdict and score.
        if (std::getenv("TRAINER_WINDOWS") && photo.path.find(std::getenv("TRAINER_WINDOWS")) != std::string::npos)
            detector.SetWindowObserver([](const float*, int, bool ok, float score, const CRect& r) {
                std::printf("  window %d %d %d %d %s %.3f\n", r.left, r.top, r.right, r.bottom, ok ? "yes" : "no", score);
            });
        // Timing covers SetImage and Detect only, not loading or model setup.
        const auto start = std::chrono::steady_clock::now();
        detector.SetImage(picture);
        detector.Detect();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int matched = MatchFaces(photo.faces, detector.Faces());
        const int framed = MatchFramed(photo.faces, detector.Faces());
        // The lock covers only the shared tallies and the printing, so detection itself runs in
        // parallel.
        std::lock_guard guard(lock);
        if (std::getenv("TRAINER_VERBOSE")) PrintDetections(photo, picture, detector.Faces(), matched);
        score.pictures++;
        score.faces += static_cast<int>(photo.faces.size());
        score.found += matched;
        score.framed += framed;
        // Unmatched detections count as false: 3 detections with 2 matched add 1, and the same
        // applies to framed matches.
        score.falseDetections += static_cast<int>(detector.Faces().size()) - matched;
        score.falseFramed += static_cast<int>(detector.Faces().size()) - framed;
        score.seconds += seconds;
    });
    return score;
}

Score EvaluateWindows(const std::vector<Annotated>& set, const ModelPaths& models, int threads)
{
    Score score;
    std::mutex lock;
    ForEachPicture(set, models, threads, [&](const Annotated& photo, const CFaceImage& picture, CSvmFaceDetector& detector) {
        std::vector<CRect> accepted;
        detector.SetWindowObserver([&](const float*, int, bool ok, float, const CRect& r) {
            if (ok) accepted.push_back(r);
        });
        // The full pyramid is scanned instead of calling Detect, and its total window count is
        // kept for the tally.
        const long long windows = ScanPyramid(detector, picture);
        // A face counts as found when one accepted window matches it; a
        // window is false when it matches no face.
        int found = 0;
        for (const Box& f : photo.faces)
            found += BestIoU(f, accepted) >= kMatchIoU;
        long long falseWindows = 0;
        for (const CRect& r : accepted) {
            bool face = false;
            for (const Box& f : photo.faces) face = face || IoU(f, r) >= kMatchIoU;
            // The bool adds 1 for a window that overlaps no face.
            falseWindows += !face;
        }
        std::lock_guard guard(lock);
        score.pictures++;
        score.faces += static_cast<int>(photo.faces.size());
        score.found += found;
        score.falseDetections += static_cast<int>(falseWindows);
        score.windows += windows;
        score.windowsAccepted += static_cast<long long>(accepted.size());
    });
    return score;
}

Score EvaluateScenes(const std::vector<std::string>& pictures, const ModelPaths& models, int threads)
{
    Score score;
    std::mutex lock;
    ForEachPicture(AsScenes(pictures), models, threads, [&](const Annotated&, const CFaceImage& picture, CSvmFaceDetector& detector) {
        const auto start = std::chrono::steady_clock::now();
        detector.SetImage(picture);
        detector.Detect();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::lock_guard guard(lock);
        score.pictures++;
        // AsScenes gives scenes no face boxes, so every detection counts as false.
        score.falseDetections += static_cast<int>(detector.Faces().size());
        score.seconds += seconds;
    });
    return score;
}

Score ReachableFaces(const std::vector<Annotated>& set, int threads)
{
    // Layer 1 accepts every window and layer 2 none, so nothing is marked or
    // narrowed and the observer sees every window the search examines.
    char dir[] = "/tmp/detector-trainer-XXXXXX";
    // mkdtemp replaces the Xs with a unique name and creates the directory; on failure, an empty
    // Score is returned.
    if (!mkdtemp(dir)) return {};
    // There is no PCA path, and usePca is false.
    const ModelPaths oracle{std::string(dir) + "/all.mdl", std::string(dir) + "/none.mdl", "", false};
    WriteConstantModel(oracle.first, 1.0);
    WriteConstantModel(oracle.second, -1.0);
    Score score;
    std::mutex lock;
    ForEachPicture(set, oracle, threads, [&](const Annotated& photo, const CFaceImage& picture, CSvmFaceDetector& detector) {
        std::vector<CRect> examined;
        detector.SetWindowObserver([&](const float*, int, bool, float, const CRect& r) { examined.push_back(r); });
        detector.SetImage(picture);
        detector.Detect();
        int reachable = 0;
        // A face is reachable when any examined window reaches kMatchIoU, which bounds what any
        // models can find with this search.
        for (const Box& f : photo.faces) reachable += BestIoU(f, examined) >= kMatchIoU;
        std::lock_guard guard(lock);
        score.pictures++;
        score.faces += static_cast<int>(photo.faces.size());
        score.found += reachable;
        score.windows += static_cast<long long>(examined.size());
    });
    // The models and the directory are removed only after every picture is done; rmdir needs both
    // files gone first.
    std::remove(oracle.first.c_str());
    std::remove(oracle.second.c_str());
    rmdir(dir);
    return score;
}
