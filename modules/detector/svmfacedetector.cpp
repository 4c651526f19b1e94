/*
 * Finds faces with two support-vector layers, searched over skin regions. Detect loads the models
 * on demand and builds a skin mask from the colour picture, then turns the picture grey and scans
 * each candidate box at the scales CScaleSearch picks. At each scale a fixed-size window slides
 * over the grey crop, skipping windows that start on non-skin pixels. The first layer filters; the
 * second decides, optionally on PCA-projected features. Accepted windows are mapped back to
 * picture coordinates and merged into m_faces and m_scores, and a per-Detect work budget can stop
 * the search early.
 */
#include "modules/detector/svmfacedetector.h"

#include "platform/base/appdir.h"
#include "modules/detector/rectoverlap.h"
#include "modules/detector/scalesearch.h"
#include "modules/detector/skincandidates.h"
#include "modules/detector/windowfeatures.h"
#include "modules/detector/windowscanner.h"

#include <cstdio>
#include <utility>

using namespace MatrixSpace;

namespace {

bool ParametersUsable(const DetectParameter& p)
{
    // With PCA on, its path must be set as well.
    return !p.firstModelPath.IsEmpty() && !p.secondModelPath.IsEmpty() && (!p.usePca || !p.pcaPath.IsEmpty());
}

// A detection may spend this many products per pixel of its picture: the
// shipped models take a few hundred to a few thousand; a model pair that asks
// for far more (a first layer that is as costly as a second one, or that
// passes every window on) stops after a few seconds on a photograph, as the
// module has no way to be cancelled.
constexpr std::uint64_t kWorkPerPixel = 65536;

struct MatrixDeleter {
    // Lets MatrixPtr hand matrices to FreeMatrix on every return path of ScanScale.
    void operator()(matrix* m) const { FreeMatrix(m); }
};
using MatrixPtr = std::unique_ptr<matrix, MatrixDeleter>;

}  // namespace

DetectParameter DefaultDetectParameter()
{
    // All three files sit in the data folder beside the application; the other fields keep
    // DetectParameter's defaults.
    const CString data = GetAppDir() + "/data/";
    DetectParameter p;
    p.firstModelPath = data + "vek_linear_mask.mdl";
    p.secondModelPath = data + "vek_2nd_mask.mdl";
    p.pcaPath = data + "vek_mask.pca";
    return p;
}

CSvmFaceDetector::CSvmFaceDetector()
    : m_layer1(std::make_unique<CSvmClassifier>()), m_layer2(std::make_unique<CSvmClassifier>()),
      m_param(DefaultDetectParameter()),
      m_message([](const CString& text) { std::fprintf(stderr, "%s\n", text.GetString()); })
{
}

// The copy gets new empty classifiers and no projection, so it shares no model memory with other
// and each destructor frees only its own.
CSvmFaceDetector::CSvmFaceDetector(const CSvmFaceDetector& other)
    : m_image(other.m_image),
      m_layer1(std::make_unique<CSvmClassifier>()),
      m_layer2(std::make_unique<CSvmClassifier>()),
      m_faces(other.m_faces),
      m_scores(other.m_scores),
      m_param(other.m_param),
      m_message(other.m_message),
      m_observer(other.m_observer),
      m_stoppedEarly(other.m_stoppedEarly)
{
}

CSvmFaceDetector::~CSvmFaceDetector()
{
    m_layer2.reset();
    m_layer1.reset();
    ReleaseProjection();
}

// Resetting to an empty result leaves null pointers, which Ready reads as no projection loaded.
void CSvmFaceDetector::ReleaseProjection()
{
    FreeMatrix(m_projection.vectors);
    FreeMatrix(m_projection.values);
    m_projection = EigenResult{};
}

void CSvmFaceDetector::SetImage(CFaceImage image) { m_image = std::move(image); }

bool CSvmFaceDetector::RectOverlap(CRect a, CRect b, float* coverA, float* coverB)
{
    // coverA and coverB must point to writable floats.
    return ::RectOverlap(a, b, *coverA, *coverB);
}

bool CSvmFaceDetector::AcceptParameters(const DetectParameter& p)
{
    if (!ParametersUsable(p)) return false;
    m_param = p;
    // Clearing the flag makes the next Detect read the new files.
    m_modelsLoaded = false;
    return true;
}

void CSvmFaceDetector::LoadModels(DetectParameter p)
{
    if (!ParametersUsable(p)) {
        m_message("模型参数有问题");
        return;
    }
    // The switches are applied even when the models are already loaded, so turning the mask or PCA
    // on or off needs no reread.
    m_useMask = p.useMask;
    m_usePca = p.usePca;
    if (m_modelsLoaded) return;

    // A file that cannot be read leaves the models unloaded, so the next
    // detection tries again and tells the user again.
    bool ok = true;
    if (!m_layer1->LoadModel(p.firstModelPath)) {
        m_message("模型文件无法读取: " + p.firstModelPath);
        ok = false;
    }
    if (!m_layer2->LoadModel(p.secondModelPath)) {
        m_message("模型文件无法读取: " + p.secondModelPath);
        ok = false;
    }
    if (p.usePca) {
        // Any older projection is freed first, so a failed read leaves none.
        ReleaseProjection();
        CEigenSolver solver;
        if (solver.LoadFromFile(p.pcaPath)) {
            solver.GetResult(&m_projection);
        } else {
            m_message("PCA文件无法读取: " + p.pcaPath);
            ok = false;
        }
    }
    m_modelsLoaded = ok;
}

bool CSvmFaceDetector::Ready()
{
    if (!ParametersUsable(m_param) || !m_layer1->GetModel() || !m_layer2->GetModel()) return false;
    if (!m_usePca) return true;
    if (!m_projection.vectors) return false;
    // The projection must take exactly the window's feature count; a mismatch is reported again on
    // every call.
    if (m_projection.dim != FeatureCount(m_useMask)) {
        CString text;
        text.Format("PCA文件的维数 %d 与特征数 %d 不符: %s", m_projection.dim, FeatureCount(m_useMask),
                    m_param.pcaPath.GetString());
        m_message(text);
        return false;
    }
    return true;
}

void CSvmFaceDetector::Detect()
{
    if (!m_modelsLoaded) LoadModels(m_param);
    // Results are cleared before the checks, so a failed run leaves no faces from an earlier one.
    m_faces.clear();
    m_scores.clear();
    if (!Ready()) return;
    const int width = m_image.GetWidth(), height = m_image.GetHeight();
    if (width <= 0 || height <= 0) return;

    std::vector<RGBQUAD> pixels(static_cast<size_t>(width) * height);
    std::vector<const RGBQUAD*> rows(height);
    for (int y = 0; y < height; ++y) {
        rows[y] = &pixels[static_cast<size_t>(y) * width];
        // The image's rows are read bottom-up here, which puts the top row first, as
        // FindSkinCandidates expects.
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = m_image.GetPixelColor(x, height - 1 - y);
    }
    SkinCandidates candidates = FindSkinCandidates(rows.data(), width, height);
    // The colour copy is released once the candidates exist; rows is not used after this.
    pixels = {};

    // The mask is 24-bit whatever the picture's depth, so a palette picture
    // gives the same mask as its 24-bit copy.
    CFaceImage mask;
    // Skin pixels become white; ScanScale treats a red value of 0 as non-skin and starts no window
    // there.
    mask.Create(width, height, 24);
    const RGBQUAD white{255, 255, 255, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (candidates.skin[static_cast<size_t>(y) * width + x]) mask.SetPixelColor(x, height - 1 - y, white);

    // The skin step above needed the colours; from here on m_image is grey.
    m_image.GrayScale();
    m_layerWork[0] = SvmPredictionWork(m_layer1->GetModel());
    // The second layer also pays for the projection; e.g. dimension 400 with 50 components adds
    // 20000 products per window.
    m_layerWork[1] = SvmPredictionWork(m_layer2->GetModel()) +
                     (m_usePca ? static_cast<std::uint64_t>(m_projection.dim) * m_projection.count : 0);
    // Example: a 640 x 480 picture gets 307200 * 65536 = 20132659200 products.
    m_workLeft = kWorkPerPixel * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    m_stoppedEarly = false;
    SearchCandidates(candidates.boxes, mask);
    // Outside Detect the budget is unlimited.
    m_workLeft = UINT64_MAX;
    if (m_stoppedEarly)
        std::fprintf(stderr, "face detection stopped early: the models need more work than a picture of this size\n");
}

bool CSvmFaceDetector::Spend(std::uint64_t work)
{
    // A refused charge takes nothing off and sets m_stoppedEarly, which ends every scan loop.
    if (work > m_workLeft) {
        m_stoppedEarly = true;
        return false;
    }
    m_workLeft -= work;
    return true;
}

void CSvmFaceDetector::SearchCandidates(const std::vector<CRect>& boxes, CFaceImage& mask)
{
    CScaleSearch search;
    for (const CRect& box : boxes) {
        if (m_stoppedEarly) break;
        // Each box is cropped once from the grey picture, and every scale resamples a fresh copy
        // of that crop; e.g. w = 120 at s = 0.25 gives nw = 30.
        const int w = box.right - box.left, h = box.bottom - box.top;
        CFaceImage crop, maskCrop;
        m_image.Crop(box, &crop);
        mask.Crop(box, &maskCrop);
        search.Run(w, h, [&](float s) {
            const int nw = static_cast<int>(w * static_cast<double>(s));
            const int nh = static_cast<int>(h * static_cast<double>(s));
            CFaceImage scaled(crop);
            scaled.Resample(nw, nh, 2);
            // The mask crop is resampled from its previous scale, not cut again.
            maskCrop.Resample(nw, nh, 2);
            return ScanScale(scaled, s, box.left, box.top, maskCrop);
        });
    }
}

int CSvmFaceDetector::ScanScale(const CFaceImage& grey, float scale, int offsetX, int offsetY,
                                const CFaceImage& mask)
{
    const int w = grey.GetWidth(), h = grey.GetHeight();
    if (w < kWindowSize || h < kWindowSize || m_stoppedEarly) return 0;
    // A mask of another size leaves M all 1, so no window at this scale is tried.
    const bool maskFits = mask.GetWidth() == w && mask.GetHeight() == h;
    std::vector<std::uint8_t> G(static_cast<size_t>(w) * h);
    std::vector<std::uint8_t> M(static_cast<size_t>(w) * h, 1);
    for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x) {
            // Red serves as the grey level, since the picture is already greyscale.
            G[static_cast<size_t>(r) * w + x] = grey.GetPixelColor(x, h - 1 - r).rgbRed;
            if (maskFits) M[static_cast<size_t>(r) * w + x] = mask.GetPixelColor(x, h - 1 - r).rgbRed == 0 ? 1 : 0;
        }
    }

    const int n = FeatureCount(m_useMask);
    MatrixPtr F(NewZeroMatrix(n, 1));
    if (!F) return 0;
    // One extra node holds the -1 terminator.
    std::vector<SvmNode> nodes(n + 1);
    std::vector<SvmNode> projected(m_usePca ? m_projection.count + 1 : 0);
    CWindowScanner windows(G.data(), w, m_useMask);
    int appended = 0;
    for (int y = 0; y < h - 18; ++y) {
        windows.StartRow(y);
        for (int x = 0; x < w - 18; ++x) {
            // Advance runs for skipped positions too, which keeps the scanner at column x.
            if (x > 0) windows.Advance();
            if (M[static_cast<size_t>(y) * w + x]) continue;
            // Each window is charged before its layer runs; when the budget runs out, the count of
            // faces appended so far is returned.
            if (!Spend(m_layerWork[0])) return appended;
            windows.Features(F->data, nodes.data());
            float decision = 0;
            // Only a label of exactly 1 passes the first layer.
            if (m_layer1->Predict(nodes.data(), &decision) != 1.0) continue;
            if (!Spend(m_layerWork[1])) return appended;

            float score = 0;
            double label;
            if (m_usePca) {
                // Projects the full feature column onto the PCA vectors, giving count values for
                // the second layer.
                MatrixPtr proj(TransposeMultiply(m_projection.vectors, F.get()));
                if (!proj) continue;
                FeaturesToNodes(proj->data, m_projection.count, projected.data());
                label = m_layer2->Predict(projected.data(), &score);
            } else {
                label = m_layer2->Predict(nodes.data(), &score);
            }
            const double sc = scale;
            // Window coordinates are divided by the scale and shifted by the box corner; e.g. x =
            // 10 at scale 0.5 in a box whose left is 100 gives a left of 120.
            const CRect face(static_cast<int>(x / sc) + offsetX, static_cast<int>(y / sc) + offsetY,
                             static_cast<int>((x + kWindowSize) / sc) + offsetX,
                             static_cast<int>((y + kWindowSize) / sc) + offsetY);
            // The observer sees every window that passed the first layer, together with the second
            // layer's verdict.
            if (m_observer) m_observer(F->data, n, label == 1.0, score, face);
            if (label != 1.0) continue;
            Merge(face, score, x, y, M, w, h, appended);
        }
    }
    return appended;
}

void CSvmFaceDetector::Merge(const CRect& face, float score, int x, int y, std::vector<std::uint8_t>& marks, int width,
                             int height, int& appended)
{
    // Only the first kept face that overlaps with more than 0.6 cover on either side decides. That
    // face is replaced when the new score is higher; otherwise the new face is dropped. A face
    // that overlaps none is appended and counted.
    bool mark = false;
    bool decided = false;
    for (size_t i = 0; i < m_faces.size() && !decided; ++i) {
        float coverOld, coverNew;
        if (!::RectOverlap(m_faces[i], face, coverOld, coverNew) || !(coverNew > 0.6 || coverOld > 0.6)) continue;
        decided = true;
        if (m_scores[i] < score) {
            m_faces[i] = face;
            m_scores[i] = score;
            mark = true;
        }
    }
    if (!decided) {
        m_faces.push_back(face);
        m_scores.push_back(score);
        ++appended;
        mark = true;
    }
    // A dropped face marks nothing, so windows starting inside it may still be tried.
    if (!mark) return;
    // No later window of this scale starts inside an accepted one.
    for (int r = y; r < y + kWindowSize && r < height; ++r)
        for (int c = x; c < x + kWindowSize && c < width; ++c) marks[static_cast<size_t>(r) * width + c] = 1;
}
