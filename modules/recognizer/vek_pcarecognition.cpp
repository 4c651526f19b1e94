/*
 * Holds a kernel PCA face model. SetSample copies, equalises and packs the training images and
 * allocates the kernel matrix. Train builds the centred kernel matrix, its leading eigenvectors
 * and the training projections. Recognition writes one probe into the spare last column of the
 * samples and projections, and reports training samples closer than the threshold. Train does
 * nothing before a successful SetSample and Recognition nothing before Train; SetSample, and
 * ParaSet on acceptance, clear the trained state.
 */
#include "modules/recognizer/vek_pcarecognition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "modules/recognizer/componentfloor.h"
#include "modules/recognizer/distancemeasure.h"
#include "modules/recognizer/kernelblock.h"
#include "modules/recognizer/kernelcentring.h"
#include "modules/recognizer/recogparadlg.h"
#include "modules/common/modulemessage.h"

using namespace MatrixSpace;

namespace {

// Value indexes per pass of the kernel sums: a slice of every packed sample
// stays in cache while all pairs use it.
constexpr int kSumSlice = 512;

// Zeroes the result after freeing, so a later release or null check sees an empty result.
void ReleaseEigen(EigenResult& e)
{
    FreeMatrix(e.vectors);
    FreeMatrix(e.values);
    e = EigenResult{0, 0, nullptr, nullptr};
}

}  // namespace

CVEK_PCARecognition::CVEK_PCARecognition() = default;

CVEK_PCARecognition::CVEK_PCARecognition(const CVEK_PCARecognition& other)
    : m_bSamplesSet(other.m_bSamplesSet),
      m_nSamples(other.m_nSamples),
      m_nComponents(other.m_nComponents),
      m_nSize(other.m_nSize),
      m_para(other.m_para),
      m_bTrained(other.m_bTrained),
      m_packed(other.m_packed),
      m_rowTerms(other.m_rowTerms),
      m_centreTerm(other.m_centreTerm),
      m_eigenFloor(other.m_eigenFloor)
{
    // A null result where the source held a matrix means the copy failed; the checks below then
    // drop the affected state.
    m_samples = CopyMatrix(other.m_samples);
    m_K = CopyMatrix(other.m_K);
    m_Kc = CopyMatrix(other.m_Kc);
    m_projections = CopyMatrix(other.m_projections);
    m_eigen = {other.m_eigen.dim, other.m_eigen.count, CopyMatrix(other.m_eigen.vectors),
               CopyMatrix(other.m_eigen.values)};
    // A copy that ran out of memory holds nothing rather than half a model.
    if ((other.m_samples && !m_samples) || (other.m_K && !m_K)) ReleaseSamples();
    if ((other.m_Kc && !m_Kc) || (other.m_projections && !m_projections) ||
        (other.m_eigen.vectors && !m_eigen.vectors) || (other.m_eigen.values && !m_eigen.values))
        ResetTrain();
}

CVEK_PCARecognition& CVEK_PCARecognition::operator=(const CVEK_PCARecognition& other)
{
    if (this != &other) {
        // The copy is built first, so a failed copy leaves this object as it was; swapping hands
        // the old state to copy, whose destructor frees it.
        CVEK_PCARecognition copy(other);
        std::swap(m_samples, copy.m_samples);
        std::swap(m_bSamplesSet, copy.m_bSamplesSet);
        std::swap(m_nSamples, copy.m_nSamples);
        std::swap(m_nComponents, copy.m_nComponents);
        std::swap(m_nSize, copy.m_nSize);
        std::swap(m_para, copy.m_para);
        std::swap(m_eigen, copy.m_eigen);
        std::swap(m_bTrained, copy.m_bTrained);
        std::swap(m_Kc, copy.m_Kc);
        std::swap(m_K, copy.m_K);
        std::swap(m_projections, copy.m_projections);
        std::swap(m_packed, copy.m_packed);
        std::swap(m_rowTerms, copy.m_rowTerms);
        std::swap(m_centreTerm, copy.m_centreTerm);
        std::swap(m_eigenFloor, copy.m_eigenFloor);
    }
    return *this;
}

CVEK_PCARecognition::~CVEK_PCARecognition()
{
    ResetTrain();
    ReleaseSamples();
}

void CVEK_PCARecognition::ReleaseSamples()
{
    FreeMatrix(m_samples);
    FreeMatrix(m_K);
    m_samples = nullptr;
    m_K = nullptr;
    m_packed.clear();
    m_packed.shrink_to_fit();
    // m_nSamples and m_nSize are left as they are; only the flag marks the samples as gone.
    m_bSamplesSet = false;
}

void CVEK_PCARecognition::ResetTrain()
{
    FreeMatrix(m_projections);
    FreeMatrix(m_Kc);
    m_projections = nullptr;
    m_Kc = nullptr;
    ReleaseEigen(m_eigen);
    m_rowTerms.clear();
    m_bTrained = false;
}

void CVEK_PCARecognition::SetSample(int** samples, int count, int rows, int cols)
{
    // The old model and samples are dropped first, so a rejected or failed call leaves nothing set
    // and Train does nothing.
    ResetTrain();
    ReleaseSamples();
    const int n = std::max(count, 0);
    int size = 0;
    // For example, 50000 x 50000 pixels overflow int and are rejected, as is a non-zero count with
    // no sample array.
    if (rows < 0 || cols < 0 || __builtin_mul_overflow(rows, cols, &size) || (n > 0 && !samples)) {
        m_nSamples = 0;
        m_nSize = 0;
        return;
    }
    m_nSamples = n;
    m_nSize = size;
    // One column more than there are samples: column n receives the probe in Recognition, so the
    // probe uses the same equalisation and projection storage as the training samples.
    m_samples = NewMatrix(size, n + 1);
    m_K = NewMatrix(n, n);
    if (!m_samples || !m_K) {
        ReleaseSamples();
        return;
    }
    for (int j = 0; j < n; ++j) {
        float* column = m_samples->colPtr[j];
        for (int i = 0; i < size; ++i) column[i] = static_cast<float>(samples[j][i]);
    }
    // Only the training columns are equalised here; Recognition equalises the probe column on each
    // call.
    HistEq(m_samples, 0, n - 1);
    // Column n is not packed, so the probe never enters the kernel sums as a training sample.
    PackSamples(m_samples, n, m_packed);
    m_bSamplesSet = true;
}

void CVEK_PCARecognition::HistEq(matrix*& m, int first, int last)
{
    if (!m || first > last) return;
    first = std::max(first, 0);
    // The range is clamped to existing columns; with zero samples the call HistEq(m, 0, -1)
    // returns at the first check.
    last = std::min(last, m->cols - 1);
    const int rows = m->rows;
    if (first > last || rows == 0) return;
    for (int c = first; c <= last; ++c) {
        float* column = m->colPtr[c];
        auto level = [](float x) {
            // Truncation toward zero, kept inside the table.
            if (!(x >= 0.0f)) return 0;
            if (x >= 255.0f) return 255;
            return static_cast<int>(x);
        };
        // Four tables counted side by side: runs of one grey level would
        // otherwise wait on their own previous increment.
        int hist[4][256] = {};
        int r = 0;
        for (; r + 4 <= rows; r += 4)
            for (int t = 0; t < 4; ++t) ++hist[t][level(column[r + t])];
        for (; r < rows; ++r) ++hist[0][level(column[r])];
        float cdf[256];
        long long below = 0;
        for (int v = 0; v < 256; ++v) {
            // cdf[v] is the share of the column strictly below level v. For 4 values at levels 10,
            // 10, 20 and 30, level 10 maps to 0, level 20 to 0.5 and level 30 to 0.75, so results
            // lie in [0, 1).
            cdf[v] = static_cast<float>(double(below) / rows);
            below += hist[0][v] + hist[1][v] + hist[2][v] + hist[3][v];
        }
        // Each element's level is read from its original value just before that element is
        // overwritten.
        for (r = 0; r < rows; ++r) column[r] = cdf[level(column[r])];
    }
}

void CVEK_PCARecognition::SetPCAPara(PCAParameter para)
{
    m_para = para;
    // For example, 30 components with 12 samples give 12, a request of 0 gives 1, and no samples
    // give 1.
    m_nComponents = std::clamp(para.components, 1, std::max(m_nSamples, 1));
    FreeMatrix(m_projections);
    m_projections = NewMatrix(m_nComponents, m_nSamples + 1);
}

void CVEK_PCARecognition::Train()
{
    if (!m_bSamplesSet || m_nSamples < 1) return;
    ResetTrain();
    // Re-clamps the component count to the current sample count and reallocates the projections;
    // Train checks that allocation on the next line.
    SetPCAPara(m_para);
    // The forced type 0 is stored in m_para, so ParaSet later shows the linear kernel.
    if (!m_para.useKPCA) m_para.kernelType = 0;
    if (m_para.kernelType < 0 || m_para.kernelType > 3 || !m_projections || !BuildModel()) {
        ResetTrain();
        return;
    }
    m_bTrained = true;
}

bool CVEK_PCARecognition::BuildModel()
{
    const int n = m_nSamples;
    const int size = m_nSize;
    const int blocks = KernelBlocks(n);
    const bool squared = UsesSquaredDistance(m_para.kernelType);

    // Row i of the kernel matrix from column i of the samples against the
    // packed samples from i's block on, one slice of value indexes at a time.
    const size_t rowLength = size_t(blocks) * kKernelBlock;
    // Row i has room for every block, but only entries from i's block on are written, and only j
    // >= i are read. With n = 10, rowLength is 16 and row 9 is written from entry 8.
    std::vector<double> sums(size_t(n) * rowLength, 0.0);
    // Each slice is added to every row before the next slice starts, so each sum still receives
    // its terms in rising index order.
    for (int k0 = 0; k0 < size; k0 += kSumSlice) {
        const int k1 = std::min(size, k0 + kSumSlice);
        for (int i = 0; i < n; ++i)
            AddKernelSums(m_samples->colPtr[i], m_packed.data(), size, i / kKernelBlock, blocks, k0, k1, squared,
                          sums.data() + size_t(i) * rowLength + size_t(i / kKernelBlock) * kKernelBlock);
    }
    for (int i = 0; i < n; ++i) {
        const double* row = sums.data() + size_t(i) * rowLength;
        // Only pairs with j >= i are computed, and each is written to both halves, so K is
        // symmetric; CentringTerms relies on this.
        for (int j = i; j < n; ++j) m_K->colPtr[j][i] = m_K->colPtr[i][j] = KernelValue(row[j], m_para);
    }
    sums = {};

    m_rowTerms.assign(n, 0.0f);
    CentringTerms(m_K, m_rowTerms.data(), &m_centreTerm);
    m_Kc = NewMatrix(n, n);
    matrix* work = CopyMatrix(m_K);
    if (!m_Kc || !work) {
        FreeMatrix(work);
        return false;
    }
    CentreKernelMatrix(m_K, m_rowTerms.data(), m_centreTerm, m_Kc);
    std::memcpy(work->data, m_Kc->data, size_t(n) * n * sizeof(float));

    {
        CEigenSolver solver;
        const bool solved = solver.Compute(work, m_nComponents);
        FreeMatrix(work);
        if (!solved) return false;
        solver.GetResult(&m_eigen);
    }
    if (!m_eigen.vectors || !m_eigen.values) return false;
    m_eigenFloor = EigenvalueFloor(m_K, m_eigen.values->colPtr[0][0]);
    // The kept count can be smaller than requested, so the component count and the projections are
    // brought in line below.
    if (!KeepLeadingPairs(m_eigen, SignificantComponents(m_eigen, m_eigenFloor))) return false;
    // For example, if 12 pairs were requested and 9 kept, the projections become 9 x (n + 1).
    if (m_eigen.count != m_nComponents) {
        m_nComponents = m_eigen.count;
        FreeMatrix(m_projections);
        m_projections = NewMatrix(m_nComponents, n + 1);
        if (!m_projections) return false;
    }
    // Scales each eigenvector column to unit length.
    IdentityMatrix(m_eigen.vectors);

    // Column j of A holds training sample j's product with each component; Projection then divides
    // it by that component's eigenvalue.
    matrix* A = TransposeMultiply(m_eigen.vectors, m_Kc);
    if (!A) return false;
    for (int j = 0; j < n; ++j)
        for (int c = 0; c < m_nComponents; ++c) m_projections->colPtr[j][c] = Projection(A->colPtr[j][c], c);
    FreeMatrix(A);
    return true;
}

void CVEK_PCARecognition::IdentityMatrix(matrix* m)
{
    for (int c = 0; c < m->cols; ++c) {
        float* v = m->colPtr[c];
        double sum = 0;
        // Squares are summed in double; the length is rounded to float before division, so (3, 4)
        // becomes (0.6, 0.8).
        for (int r = 0; r < m->rows; ++r) sum += double(v[r]) * v[r];
        const float length = static_cast<float>(std::sqrt(sum));
        for (int r = 0; r < m->rows; ++r) v[r] = v[r] / length;
    }
}

float CVEK_PCARecognition::Projection(float product, int component) const
{
    // The eigenvalues lie in row 0, one column per component.
    const float lambda = m_eigen.values->colPtr[0][component];
    // Only a model of samples alike within rounding keeps such a pair.
    if (std::fabs(lambda) <= m_eigenFloor) return 0.0f;
    return product / lambda;
}

void CVEK_PCARecognition::Recognition(int** image, int rows, int cols, std::vector<foundFace>& out)
{
    if (!m_bTrained) return;
    // Only the pixel count must match, computed in long long so it cannot overflow; a 50 x 200
    // probe is accepted by a 100 x 100 model.
    if (rows < 0 || cols < 0 || static_cast<long long>(rows) * cols != m_nSize || (m_nSize > 0 && !image)) {
        ShowModuleMessage("图像大小不对，无法识别");
        return;
    }
    const int n = m_nSamples;
    // Each call overwrites the probe column, so the previous probe is lost.
    float* probe = m_samples->colPtr[n];
    for (int r = 0; r < rows; ++r) {
        const int* row = image[r];
        // Image row r lands at offset r * cols, matching the row-by-row order of the training
        // samples.
        float* dst = probe + size_t(r) * cols;
        for (int c = 0; c < cols; ++c) dst[c] = static_cast<float>(row[c]);
    }
    HistEq(m_samples, n, n);
    // If an allocation fails, out is left as it was.
    if (!ProjectProbe()) return;

    for (int i = 0; i < n; ++i) {
        const double d = distance_measure(m_projections, i, n, m_eigen.values, m_para.distanceMeasure);
        // Results are appended to out, and entries that were already there are sorted along with
        // the new ones.
        if (std::isfinite(d) && d < m_para.threshold) out.push_back({i, d});
    }
    SortFoundFaces(out);
}

// Ascending by distance. With equal distances the exchange pass can reorder them: 2a, 2b, 1 ends
// as 1, 2b, 2a, while 2a, 1, 2b ends as 1, 2a, 2b.
void SortFoundFaces(std::vector<foundFace>& out)
{
    // Without equal distances the exchanges can only end in ascending
    // order, which a quicker sort reaches too; equal distances keep the
    // order the exchanges leave them in.
    std::vector<foundFace> sorted(out);
    std::sort(sorted.begin(), sorted.end(), [](const foundFace& a, const foundFace& b) { return a.distance < b.distance; });
    const auto equal = [](const foundFace& a, const foundFace& b) { return a.distance == b.distance; };
    // After sorting, any equal distances are neighbours, so one scan finds whether there is a tie.
    if (std::adjacent_find(sorted.begin(), sorted.end(), equal) == sorted.end()) {
        out = std::move(sorted);
        return;
    }
    const size_t count = out.size();
    for (size_t p = 0; p < count; ++p)
        for (size_t q = p + 1; q < count; ++q)
            if (out[p].distance > out[q].distance) std::swap(out[p], out[q]);
}

bool CVEK_PCARecognition::ProjectProbe()
{
    const int n = m_nSamples;
    const int blocks = KernelBlocks(n);
    // A single row covers every block from block 0, so sample i's sum lands at sums[i].
    std::vector<double> sums(size_t(blocks) * kKernelBlock, 0.0);
    // One call covers every value index; the terms are still added in rising index order, as in
    // the sliced training sums.
    AddKernelSums(m_samples->colPtr[n], m_packed.data(), m_nSize, 0, blocks, 0, m_nSize,
                  UsesSquaredDistance(m_para.kernelType), sums.data());

    matrix* k = NewMatrix(n, 1);
    if (!k) return false;
    float* kv = k->colPtr[0];
    for (int i = 0; i < n; ++i) kv[i] = KernelValue(sums[i], m_para);
    // The probe term is taken from the uncentred kernel vector, before the next line overwrites
    // it.
    const float probeTerm = ProbeTerm(kv, n);
    for (int i = 0; i < n; ++i) kv[i] = Centred(kv[i], m_rowTerms[i], probeTerm, m_centreTerm);

    matrix* p = TransposeMultiply(m_eigen.vectors, k);
    FreeMatrix(k);
    if (!p) return false;
    // Stored in column n so distance_measure can compare the probe with every training column.
    for (int c = 0; c < m_nComponents; ++c) m_projections->colPtr[n][c] = Projection(p->colPtr[0][c], c);
    FreeMatrix(p);
    return true;
}

void CVEK_PCARecognition::ParaSet()
{
    // The dialog is built and run on the UI thread while the caller waits; without a QApplication
    // nothing runs and the settings stay unchanged.
    RunOnUiThread([this] {
        CRecogParaDlg dlg(nullptr);
        dlg.m_nSamples = m_nSamples;
        dlg.m_bKPCA = m_para.useKPCA;
        dlg.m_coef0 = m_para.coef0;
        // Degree is truncated for the dialog, so 2.7 shows as 2 and is stored as 2 when the dialog
        // is accepted.
        dlg.m_degree = static_cast<int>(m_para.degree);
        dlg.m_nKernel = m_para.kernelType;
        dlg.m_nMeasure = m_para.distanceMeasure;
        // A stored number beyond the samples is not in the list: no selection.
        dlg.m_nComponentIndex = m_para.components - 1;
        dlg.m_gamma = m_para.gamma;
        dlg.m_threshold = m_para.threshold;
        if (dlg.exec() != QDialog::Accepted) return;
        // The model stays in memory but no longer matches the settings.
        m_bTrained = false;
        m_para.useKPCA = dlg.m_bKPCA;
        m_para.coef0 = dlg.m_coef0;
        m_para.degree = dlg.m_degree;
        m_para.gamma = dlg.m_gamma;
        m_para.threshold = dlg.m_threshold;
        m_para.distanceMeasure = dlg.m_nMeasure;
        // Only a number the user chose is stored: the list stops at the
        // sample count, and keeping that cap would hold later trainings
        // small after the database grows.
        if (dlg.m_bComponentsChosen && dlg.m_nComponentIndex >= 0) m_para.components = dlg.m_nComponentIndex + 1;
        m_para.kernelType = dlg.m_nKernel;
    });
}
