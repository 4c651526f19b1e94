// Trains the detection module's default models from the shared data:
//   layer 1 (linear) and layer 2 (rbf) support-vector models and a PCA file.
// Usage: detector-trainer [--data DIR] [--out DIR] [--threads N] [--rounds N] [--evaluate] [--ceiling] [--head]
//                         [--whole-pictures]
#include "tools/detector-trainer/modelwriter.h"
#include "tools/detector-trainer/svmtrainer.h"
#include "tools/detector-trainer/windowsource.h"
#include "modules/detector/windowfeatures.h"

#include "modules/common/matrix/eigensolver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <random>
#include <string>
#include <vector>

namespace {

// rounds counts the mining-and-retraining passes after the first training, so 0 trains once with
// no mining.
struct Options {
    std::string data = ORVANE_SHARED_DATA;
    std::string out = ORVANE_MODEL_DIR;
    int threads = 4;
    int rounds = 3;  // the committed models
    bool evaluateOnly = false;
    bool ceiling = false;
    bool headFramed = false;
    bool wholePictures = false;
    // Seeds both the shuffling generator and TrainLinear, so runs repeat.
    unsigned seed = 20051208;
};

// Layer 1 keeps this share of the training faces; layer 2's decides the rest.
constexpr double kLayer1Recall = 0.99;
// Each layer uses one cost for both classes. Layer 2 takes at most kMaxRbfNegatives of the plain
// negatives, and the PCA file keeps the first kPcaComponents eigenpairs.
constexpr double kLinearC = 0.05;
constexpr double kRbfC = 4.0;
constexpr int kMaxRbfNegatives = 3500;
constexpr int kPcaComponents = 40;
// Head squares: the located (CBCL-framed) face times 1.2 to 2.1, shifted up
// to 15 % of the square, because the skin stage lets windows start only on
// skin and the scales step coarsely.
constexpr double kHeadFactorLow = 1.15;
// Head squares are kHeadFactorLow to kHeadFactorHigh times the located side, with the centre
// shifted by up to kShift of the square's side, in kHeadVariants draws per picture.
constexpr double kHeadFactorHigh = 1.6;
constexpr double kShift = 0.08;
constexpr int kHeadVariants = 4;
// Padded faces are cut 1.25 times the 24-pixel window; tight negatives are 0.75 times the located
// face.
constexpr double kPaddedFactors[] = {1.25};
constexpr double kTightFactors[] = {0.75};

// Keeps entries whose names end in ext and are longer than it, so ".pgm" alone is skipped but
// "a.pgm" passes. Sorting makes the training order independent of directory order. An unopenable
// dir gives an empty list.
std::vector<std::string> ListFiles(const std::string& dir, const char* ext)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > std::strlen(ext) && name.compare(name.size() - std::strlen(ext), std::string::npos, ext) == 0)
                out.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Each readable window adds its features and, when mirror is set, those of its mirror image, so n
// readable files give 2n rows. Unreadable files are reported and skipped.
void AddWindows(TrainingSet& set, const std::vector<std::string>& files, int label, bool mirror)
{
    std::vector<float> grey, f;
    for (const std::string& file : files) {
        if (!LoadWindow(file, grey)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            continue;
        }
        WindowToFeatures(grey, f);
        set.Add(f.data(), label);
        if (!mirror) continue;
        MirrorWindow(grey);
        WindowToFeatures(grey, f);
        set.Add(f.data(), label);
    }
}

// CBCL faces with their border pixels repeated outward, so the face fills
// only the middle of the window as a looser cut would.
void AddPaddedFaces(TrainingSet& set, const std::vector<std::string>& files, double factor)
{
    std::vector<float> grey, f;
    for (const std::string& file : files) {
        // Centre (12, 12) with side 24 times factor; a factor of 1.25 gives a 30-pixel square. A
        // crop that CropWindow rejects is skipped.
        if (!CropWindow(file, 12.0, 12.0, 24.0 * factor, grey)) continue;
        WindowToFeatures(grey, f);
        set.Add(f.data(), 1);
        MirrorWindow(grey);
        WindowToFeatures(grey, f);
        set.Add(f.data(), 1);
    }
}

// rows is a flat array with set.dim floats per row. A Fisher-Yates shuffle of the row indices
// precedes adding the first min(n, limit) rows, so a limit of rows.size() adds every row in
// shuffled order.
void AddRows(TrainingSet& set, const std::vector<float>& rows, int label, size_t limit, std::mt19937& rng)
{
    const size_t n = rows.size() / set.dim;
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    for (size_t i = n; i > 1; --i) std::swap(order[i - 1], order[rng() % i]);
    for (size_t i = 0; i < std::min(n, limit); ++i) set.Add(rows.data() + order[i] * set.dim, label);
}

// Computes w·x minus rho; a positive value counts as a face.
double LinearDecision(const LinearSolution& s, const float* x, int dim)
{
    double d = -s.rho;
    for (int k = 0; k < dim; ++k) d += s.w[k] * x[k];
    return d;
}

// Moves rho so that the given share of the faces scores above zero.
void SetLinearRecall(LinearSolution& s, const TrainingSet& data, double recall)
{
    std::vector<double> d;
    for (int i = 0; i < data.Size(); ++i)
        if (data.y[i] > 0) d.push_back(LinearDecision(s, data.Row(i), data.dim));
    std::sort(d.begin(), d.end());
    // With recall 0.99 and 1000 sorted face scores, at is 10. Shifting rho by d[10] minus 1e-4
    // makes that face score 1e-4, leaves the ten below it at or under that, and keeps the rest at
    // or above it.
    const size_t at = static_cast<size_t>((1.0 - recall) * d.size());
    s.rho += d[at] - 1e-4;
}

// Estimates the mean squared distance between rows from 2000 random pairs, where a pair may repeat
// a row. TrainRound uses the reciprocal as gamma.
double MeanSquaredDistance(const TrainingSet& data, std::mt19937& rng)
{
    double sum = 0;
    for (int t = 0; t < 2000; ++t) {
        const float* a = data.Row(static_cast<int>(rng() % data.Size()));
        const float* b = data.Row(static_cast<int>(rng() % data.Size()));
        for (int k = 0; k < data.dim; ++k) sum += double(a[k] - b[k]) * (a[k] - b[k]);
    }
    return sum / 2000;
}

// Negatives for layer 2: every false detection mined so far, then the ones
// layer 1 finds most face-like.
TrainingSet Layer2Set(const TrainingSet& faces, const TrainingSet& negatives, const TrainingSet& falseDetections,
                      const LinearSolution& l1)
{
    TrainingSet set;
    set.dim = faces.dim;
    for (int i = 0; i < faces.Size(); ++i) set.Add(faces.Row(i), 1);
    for (int i = 0; i < falseDetections.Size(); ++i) set.Add(falseDetections.Row(i), -1);
    std::vector<std::pair<double, int>> ranked;
    // Negated scores sort the most face-like negatives first. partial_sort orders only the kept
    // prefix.
    for (int i = 0; i < negatives.Size(); ++i) ranked.push_back({-LinearDecision(l1, negatives.Row(i), negatives.dim), i});
    const size_t keep = std::min<size_t>(ranked.size(), kMaxRbfNegatives);
    std::partial_sort(ranked.begin(), ranked.begin() + keep, ranked.end());
    for (size_t i = 0; i < keep; ++i) set.Add(negatives.Row(ranked[i].second), -1);
    return set;
}

// Averages the centred outer products over every row, summing only the lower triangle in double
// before mirroring it into the float matrix. The eigenpairs then come from Jacobi with tolerance
// 0.001. The first kPcaComponents entries of lambda and the vectors at V->colPtr[k] are written in
// the solver's order.
void WritePca(const TrainingSet& data, const std::string& path)
{
    using namespace MatrixSpace;
    const int d = data.dim;
    std::vector<double> mean(d, 0.0);
    for (int i = 0; i < data.Size(); ++i)
        for (int k = 0; k < d; ++k) mean[k] += data.Row(i)[k];
    for (double& m : mean) m /= data.Size();
    matrix* cov = NewZeroMatrix(d, d);
    std::vector<double> acc(static_cast<size_t>(d) * d, 0.0);
    for (int i = 0; i < data.Size(); ++i) {
        const float* x = data.Row(i);
        for (int a = 0; a < d; ++a)
            for (int b = 0; b <= a; ++b) acc[static_cast<size_t>(a) * d + b] += (x[a] - mean[a]) * (x[b] - mean[b]);
    }
    for (int a = 0; a < d; ++a)
        for (int b = 0; b <= a; ++b)
            cov->colPtr[a][b] = cov->colPtr[b][a] = static_cast<float>(acc[static_cast<size_t>(a) * d + b] / data.Size());
    matrix* V = NewMatrix(d, d);
    matrix* lambda = NewMatrix(d, 1);
    CEigenSolver::Jacobi(cov, V, lambda, d, 0.001f);
    std::vector<double> values(kPcaComponents), basis(static_cast<size_t>(kPcaComponents) * d);
    for (int k = 0; k < kPcaComponents; ++k) {
        values[k] = lambda->colPtr[0][k];
        for (int i = 0; i < d; ++i) basis[static_cast<size_t>(k) * d + i] = V->colPtr[k][i];
    }
    WritePcaFile(path, d, kPcaComponents, values, basis);
    FreeMatrix(cov);
    FreeMatrix(V);
    FreeMatrix(lambda);
}

// Layer 1 is a linear SVM trained on faces against all negatives and shifted to keep kLayer1Recall
// of the faces. Layer 2 is an RBF SVM trained on faces, every mined false detection and the
// negatives layer 1 rates most face-like. Non-zero coefficients are counted as support vectors.
void TrainRound(const TrainingSet& faces, const TrainingSet& negatives, const TrainingSet& falseDetections,
                const ModelPaths& paths, const Options& o, std::mt19937& rng)
{
    TrainingSet all = faces;
    for (int i = 0; i < negatives.Size(); ++i) all.Add(negatives.Row(i), -1);
    LinearSolution l1 = TrainLinear(all, kLinearC, kLinearC, o.seed);
    SetLinearRecall(l1, faces, kLayer1Recall);
    TrainingSet l2set = Layer2Set(faces, negatives, falseDetections, l1);
    const double gamma = 1.0 / MeanSquaredDistance(l2set, rng);
    KernelSolution l2 = TrainRbf(l2set, gamma, kRbfC, kRbfC, o.threads);
    WriteLinearModel(paths.first, l1);
    WriteRbfModel(paths.second, l2set, l2, gamma);
    int svs = 0;
    for (double c : l2.coef) svs += c != 0;
    std::printf("  layer 1: %d epochs; layer 2: %d windows, %d support vectors, gamma %.4f\n", l1.epochs,
                l2set.Size(), svs, gamma);
}

// Head-sized squares (kHeadFactors times the located face, shifted a little
// at random) are faces; squares cut too tight or half off the head are not.
void HeadWindows(const std::string& orl, const ModelPaths& tight, std::mt19937& rng, TrainingSet& faces,
                 TrainingSet& negatives)
{
    std::uniform_real_distribution<double> shift(-kShift, kShift);
    std::uniform_real_distribution<double> factor(kHeadFactorLow, kHeadFactorHigh);
    std::vector<float> grey, f;
    // Each accepted crop adds its own features and its mirror's, both with the same label.
    auto add = [&](TrainingSet& to, int label, const std::string& path, double cx, double cy, double side) {
        if (!CropWindow(path, cx, cy, side, grey)) return;
        WindowToFeatures(grey, f);
        to.Add(f.data(), label);
        MirrorWindow(grey);
        WindowToFeatures(grey, f);
        to.Add(f.data(), label);
    };
    // Visits s1 to s40 with pictures 1 to 10 in the orl folder. Pictures where the tight models
    // locate no face are skipped.
    for (int person = 1; person <= 40; ++person) {
        for (int shot = 1; shot <= 10; ++shot) {
            const std::string path = orl + "/s" + std::to_string(person) + "/" + std::to_string(shot) + ".pgm";
            int cx, cy, side;
            if (!LocateFace(path, tight, cx, cy, side)) continue;
            for (int v = 0; v < kHeadVariants; ++v) {
                const double k = factor(rng);
                // The factor k is drawn first, then each axis shift scales with k times side. With
                // side 100 and k 1.5, the square is 150 wide and the centre moves at most 12
                // pixels.
                add(faces, 1, path, cx + shift(rng) * k * side, cy + shift(rng) * k * side, k * side);
            }
            // The negatives are a 0.75-side square on the face and two 1.75-side squares moved
            // half a side down and half a side right.
            for (double k : kTightFactors) add(negatives, -1, path, cx, cy, k * side);
            const double off = 0.5 * side;
            add(negatives, -1, path, cx, cy + off, 1.75 * side);
            add(negatives, -1, path, cx + off, cy, 1.75 * side);
        }
    }
}

// Every ratio guards against zero faces, pictures or windows. The framed part prints only when one
// of its counts is non-zero.
void Report(const char* what, const Score& s)
{
    std::printf("%s: ", what);
    if (s.faces) std::printf("%d/%d faces (recall %.3f), ", s.found, s.faces, double(s.found) / s.faces);
    std::printf("%d false (%.2f per picture), %.3f s per picture", s.falseDetections,
                s.pictures ? double(s.falseDetections) / s.pictures : 0.0, s.pictures ? s.seconds / s.pictures : 0.0);
    if (s.framed || s.falseFramed)
        std::printf("; framed %d/%d (%.3f), %d false (%.2f per picture)", s.framed, s.faces,
                    s.faces ? double(s.framed) / s.faces : 0.0, s.falseFramed,
                    s.pictures ? double(s.falseFramed) / s.pictures : 0.0);
    if (s.windows) std::printf(", false-positive rate %.2e of %lld windows", double(s.falseDetections) / s.windows, s.windows);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    // A flag that takes a value consumes the next argument, and a flag missing its value falls to
    // the usage message with exit code 2. threads is at least 1 and rounds at least 0.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data" && i + 1 < argc) o.data = argv[++i];
        else if (a == "--out" && i + 1 < argc) o.out = argv[++i];
        else if (a == "--threads" && i + 1 < argc) o.threads = std::max(1, std::atoi(argv[++i]));
        else if (a == "--rounds" && i + 1 < argc) o.rounds = std::max(0, std::atoi(argv[++i]));
        else if (a == "--evaluate") o.evaluateOnly = true;
        else if (a == "--ceiling") o.ceiling = true;
        else if (a == "--head") o.headFramed = true;
        else if (a == "--whole-pictures") o.wholePictures = true;
        else {
            std::fprintf(stderr, "usage: %s [--data DIR] [--out DIR] [--threads N] [--rounds N] [--evaluate] [--ceiling] [--head] [--whole-pictures]\n", argv[0]);
            return 2;
        }
    }
    ModelPaths paths{o.out + "/vek_linear_mask.mdl", o.out + "/vek_2nd_mask.mdl", o.out + "/vek_mask.pca", false};
    const auto photos = ReadGroundTruth(o.data + "/photos", "ground_truth.txt", 0);
    // --evaluate only scores the models already in --out and trains nothing.
    if (o.evaluateOnly) {
        Report("photos", EvaluatePhotos(photos, paths, o.threads));
        Report("face-free scenes", EvaluateScenes(ListFiles(o.data + "/nonface_scenes", ".jpg"), paths, o.threads));
        Report("photo windows", EvaluateWindows(photos, paths, o.threads));
        Report("cmumit windows (head boxes)",
               EvaluateWindows(ReadGroundTruth(o.data + "/cmumit", "ground_truth_bboxes.txt", 1), paths, o.threads));
        Report("cmumit windows (face boxes)",
               EvaluateWindows(ReadGroundTruth(o.data + "/cmumit", "ground_truth_bboxes_face_only.txt", 1), paths, o.threads));
        return 0;
    }
    // --ceiling needs no models: it counts the ground-truth faces that some searched window
    // reaches.
    if (o.ceiling) {
        const Score reach = ReachableFaces(photos, o.threads);
        std::printf("photos: %d of %d faces lie at IoU >= 0.4 of a window the search examines (%lld windows)\n",
                    reach.found, reach.faces, reach.windows);
        return 0;
    }

    const auto start = std::chrono::steady_clock::now();
    std::mt19937 rng(o.seed);
    TrainingSet tightFaces, negatives, falseDetections;
    // Every set holds kMaskedFeatures floats per row, the dim that AddRows and Layer2Set index by.
    tightFaces.dim = negatives.dim = falseDetections.dim = kMaskedFeatures;
    AddWindows(tightFaces, ListFiles(o.data + "/cbcl/face", ".pgm"), 1, true);
    AddWindows(negatives, ListFiles(o.data + "/cbcl/nonface", ".pgm"), -1, true);
    std::printf("%d tight face and %d non-face windows (%.1f s)\n", tightFaces.Size(), negatives.Size(), Seconds(start));

    // The CBCL faces are cut tightly around eyes, nose and mouth. With --head
    // the positives are head-sized instead: a first model trained on CBCL
    // finds the faces of the ORL pictures, which show whole heads, and the
    // positives become the head-sized squares around them.
    TrainingSet faces = tightFaces;
    if (o.headFramed) {
        // The tight models get .tight paths and no PCA file, and they are deleted once the head
        // windows are cut.
        const ModelPaths tight{paths.first + ".tight", paths.second + ".tight", "", false};
        TrainRound(tightFaces, negatives, falseDetections, tight, o, rng);
        faces = TrainingSet();
        faces.dim = kMaskedFeatures;
        // HeadWindows also appends its tight and off-head squares to negatives, so they stay for
        // every later round.
        HeadWindows(o.data + "/orl", tight, rng, faces, negatives);
        std::printf("%d head windows from ORL (%.1f s)\n", faces.Size(), Seconds(start));
        std::remove(tight.first.c_str());
        std::remove(tight.second.c_str());
        for (double k : kPaddedFactors) AddPaddedFaces(faces, ListFiles(o.data + "/cbcl/face", ".pgm"), k);
    }

    const std::vector<std::string> scenes = ListFiles(o.data + "/nonface_scenes", ".jpg");
    // Each round trains, writes and scores the models, and the loop stops after round o.rounds.
    // Otherwise it mines the face-free scenes with the current models before retraining. With
    // rounds 3, four trainings run and the last one's files remain.
    for (int round = 0;; ++round) {
        TrainRound(faces, negatives, falseDetections, paths, o, rng);
        std::printf("round %d: %d faces, %d negatives (%.1f s)\n", round, faces.Size(), negatives.Size(), Seconds(start));
        Report("  photos", EvaluatePhotos(photos, paths, o.threads));
        if (round == o.rounds) break;

        const MinedWindows mined = MineScenes(scenes, paths, o.wholePictures, o.threads, 200);
        std::printf("  mined %zu layer-1 and %zu false windows (%.1f s)\n", mined.layer1.size() / kMaskedFeatures,
                    mined.accepted.size() / kMaskedFeatures, Seconds(start));
        // Every accepted false window joins both negatives and falseDetections, so layer 2 always
        // gets them. At most 6000 randomly chosen layer-1 hits are added.
        AddRows(negatives, mined.accepted, -1, mined.accepted.size(), rng);
        AddRows(falseDetections, mined.accepted, -1, mined.accepted.size(), rng);
        AddRows(negatives, mined.layer1, -1, 6000, rng);
    }
    // PCA is fitted once, after the last round, to the final faces and every negative together.
    TrainingSet all = faces;
    for (int i = 0; i < negatives.Size(); ++i) all.Add(negatives.Row(i), -1);
    WritePca(all, paths.pca);
    std::printf("done in %.1f s\n", Seconds(start));
    return 0;
}
