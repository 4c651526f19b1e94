/*
 * Unit tests for the recognizer's building blocks and for CVEK_PCARecognition as a whole. Column
 * and RandomMatrix build owned float matrices. Train and Recognise drive the recognizer in the
 * order the host uses: SetSample, then settings written into m_para, then Train, then Recognition
 * on row pointers. Lower-level tests compare HistEq, KernelValue, the packed kernel sums and
 * kernel centring with plain reference computations, often bit for bit. The training tests inspect
 * the model members directly, and the recognition tests check ordering, the threshold, non-finite
 * distances and refusals.
 */
#include "modules/recognizer/kernelblock.h"
#include "modules/recognizer/kernelcentring.h"
#include "tests/modules/recognizer/recognizertestdata.h"
#include "modules/recognizer/vek_pcarecognition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace MatrixSpace;
using Owned = std::unique_ptr<matrix, MatrixDeleter>;

namespace {

Owned Column(std::vector<float> values)
{
    Owned m(NewMatrix(int(values.size()), 1));
    // The values are copied as raw floats, so this relies on a one-column matrix storing its data
    // contiguously.
    std::memcpy(m->data, values.data(), values.size() * sizeof(float));
    return m;
}

Owned RandomMatrix(int rows, int cols, unsigned seed, float lo, float hi)
{
    // The seeded generator gives the same matrix for the same seed, which keeps the bit-exact
    // comparisons reproducible.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(lo, hi);
    Owned m(NewMatrix(rows, cols));
    for (int i = 0; i < rows * cols; ++i) m->data[i] = u(rng);
    return m;
}

// Trains a recognizer on the set with the given settings.
void Train(CVEK_PCARecognition& r, SampleSet& set, int rows, int cols, const PCAParameter& para)
{
    r.SetSample(set.data(), int(set.pictures.size()), rows, cols);
    // The settings are written after SetSample and before Train, which reads them.
    r.m_para = para;
    r.Train();
}

// The probe as the host passes it: rows arrays of cols values.
std::vector<foundFace> Recognise(CVEK_PCARecognition& r, std::vector<int>& picture, int rows, int cols)
{
    // The pointers point into picture, so picture must stay alive until Recognition returns.
    std::vector<int*> rowPtrs = RowPointers(picture, rows, cols);
    std::vector<foundFace> out;
    r.Recognition(rowPtrs.data(), rows, cols, out);
    return out;
}

}  // namespace

TEST(HistEq, EachValueBecomesTheShareOfStrictlyDarkerValues)
{
    const struct {
        std::vector<float> in, out;
    } cases[] = {
        {{7, 7, 7, 7}, {0, 0, 0, 0}},
        {{0, 255, 0, 255}, {0, 0.5f, 0, 0.5f}},
        {{3.9f, 3.2f, 200, 10}, {0, 0, 0.75f, 0.5f}},    // grey level is the integer part
        {{-4, 300, 255, 0}, {0, 0.5f, 0.5f, 0}},         // out-of-range values count as 0 and 255
        {{9, 1, 200, 1, 9, 1, 9}, {float(3 / 7.0), 0, float(6 / 7.0), 0, float(3 / 7.0), 0, float(3 / 7.0)}},  // counted four at a time and the rest
    };
    CVEK_PCARecognition r;
    for (const auto& c : cases) {
        matrix* m = Column(c.in).release();
        // The column range 0..0 equalises the single column.
        r.HistEq(m, 0, 0);
        for (size_t i = 0; i < c.out.size(); ++i) EXPECT_EQ(m->data[i], c.out[i]) << "case " << c.in[0] << " #" << i;
        FreeMatrix(m);
    }
}

TEST(HistEq, TouchesOnlyTheColumnsInRange)
{
    CVEK_PCARecognition r;
    const struct {
        int first, last;
        std::vector<bool> changed;  // per column of a 4-column matrix
    } cases[] = {
        {3, 3, {false, false, false, true}}, {0, 2, {true, true, true, false}}, {2, 1, {false, false, false, false}},
        {-5, 0, {true, false, false, false}}, {3, 9, {false, false, false, true}}, {5, 9, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        matrix* m = NewMatrix(3, 4);
        // All twelve values are distinct, and equalised values are shares below 1, so row 2 of any
        // touched column no longer holds 10 + col * 3 + 2.
        for (int i = 0; i < 12; ++i) m->data[i] = float(10 + i);
        r.HistEq(m, c.first, c.last);
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(m->colPtr[col][2] != float(10 + col * 3 + 2), c.changed[col]) << c.first << ".." << c.last;
        FreeMatrix(m);
    }
}

TEST(KernelValue, SettingsEnterWithTheirPrecision)
{
    PCAParameter p;
    p.gamma = 0.1;
    p.coef0 = 0.3;
    p.degree = 2.5;
    // The expected values use the settings rounded to float and widened back, as the kernel
    // receives them.
    const double g = float(0.1), c = float(0.3), d = float(2.5);
    const double sum = 123.456789;
    const double dot = float(sum);  // the dot product is a float
    const struct {
        int type;
        float want;
    } cases[] = {
        {0, float(sum)},
        {1, float(std::pow(dot * g + c, d))},
        {2, float(std::exp(-0.1 * sum))},  // rbf takes gamma in double
        {3, float(std::tanh(dot * g + c))},
        {4, 0.0f},
    };
    for (const auto& k : cases) {
        p.kernelType = k.type;
        // Type 4 is not a known kernel and gives 0.
        EXPECT_EQ(KernelValue(sum, p), k.want) << "kernel " << k.type;
    }
    // Rounding gamma to float visibly changes the rbf value, so the rbf case really checks that
    // gamma is taken in double.
    EXPECT_NE(float(std::exp(-double(float(0.1)) * sum)), float(std::exp(-0.1 * sum)));
}

TEST(KernelSums, PackedSumsEqualPlainSequentialSums)
{
    // 13 samples leave a partly filled last block; 45 and 75 samples take
    // the groups of blocks of every width and their remainders; slices must
    // continue each running sum exactly; every instruction set's build alike.
    for (int count : {13, 45, 75}) {
        // 301 is not a multiple of the 64-value slices, so the last slice covers only 45 values
        // (256 to 300).
        const int size = 301;
        Owned m = RandomMatrix(size, count, 17 + count, 0.0f, 1.0f);
        std::vector<float> packed;
        PackSamples(m.get(), count, packed);
        const int blocks = KernelBlocks(count);
        for (int lanes : {2, 4, 8}) {
            for (bool squared : {false, true}) {
                // i = count - 1 checks the last sample; the continue skips 17 when there are only
                // 13 samples.
                for (int i : {0, 5, 17, count - 1}) {
                    if (i >= count) continue;
                    // Sums start at the block that holds sample i, and the offset makes sums[j]
                    // line up with sample j; only pairs with j >= i are checked.
                    const int first = i / kKernelBlock;
                    // The buffer is zeroed once and kept across the slices, so each AddKernelSums
                    // call must add to the running sums rather than overwrite them.
                    std::vector<double> sums(blocks * kKernelBlock, 0.0);
                    for (int k0 = 0; k0 < size; k0 += 64)
                        AddKernelSums(m->colPtr[i], packed.data(), size, first, blocks, k0, std::min(size, k0 + 64),
                                      squared, sums.data() + first * kKernelBlock, lanes);
                    for (int j = i; j < count; ++j) {
                        double want = 0;
                        for (int k = 0; k < size; ++k) {
                            const double x = m->colPtr[j][k], z = m->colPtr[i][k];
                            want += squared ? (x - z) * (x - z) : x * z;
                        }
                        // Exact equality requires the packed sums to accumulate in double in the
                        // same order as the plain loop, for every lane width.
                        EXPECT_EQ(sums[j], want) << "count " << count << " lanes " << lanes << " pair " << i << "," << j;
                    }
                }
            }
        }
    }
}

TEST(KernelCentring, EqualsTheFullMatrixProductsBitForBit)
{
    for (int n : {1, 5, 23}) {
        Owned K = RandomMatrix(n, n, 100 + n, -3.0f, 40.0f);
        for (int c = 0; c < n; ++c)
            for (int r = c + 1; r < n; ++r) K->colPtr[c][r] = K->colPtr[r][c];
        Owned one(NewMatrix(n, n));
        // Every entry is -1/N rounded to float, the centring matrix of the reference formula.
        for (int i = 0; i < n * n; ++i) one->data[i] = float(-1.0 / n);

        // Kc = K + One K + K One + (One K) One, as four products and sums.
        Owned r(MultiplyMatrix(one.get(), K.get())), s(MultiplyMatrix(K.get(), one.get()));
        Owned u(MultiplyMatrix(r.get(), one.get()));
        Owned want(AddMatrix(K.get(), r.get()));
        AddToMatrix(want.get(), s.get());
        AddToMatrix(want.get(), u.get());

        std::vector<float> rowTerms(n);
        float centre = 0;
        // CentringTerms reduces K to one term per row and a scalar centre, and CentreKernelMatrix
        // builds the centred matrix from them; memcmp demands identical bits, not just close
        // values.
        CentringTerms(K.get(), rowTerms.data(), &centre);
        Owned got(NewMatrix(n, n));
        CentreKernelMatrix(K.get(), rowTerms.data(), centre, got.get());
        EXPECT_EQ(std::memcmp(got->data, want->data, sizeof(float) * n * n), 0) << "n " << n;

        // A probe's kernel vector: k + K m + S k + S (K m), m and S of -1/N.
        Owned k = RandomMatrix(n, 1, 7 + n, 0.0f, 30.0f);
        Owned m(NewMatrix(n, 1));
        for (int i = 0; i < n; ++i) m->data[i] = float(-1.0 / n);
        Owned t1(MultiplyMatrix(K.get(), m.get())), t2(MultiplyMatrix(one.get(), k.get()));
        Owned t3(MultiplyMatrix(one.get(), t1.get()));
        Owned probe(CopyMatrix(k.get()));
        AddToMatrix(probe.get(), t1.get());
        AddToMatrix(probe.get(), t2.get());
        AddToMatrix(probe.get(), t3.get());
        // ProbeTerm reduces the probe's kernel vector to one scalar; Centred combines one entry
        // with its row term, that scalar and the centre.
        const float probeTerm = ProbeTerm(k->data, n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(Centred(k->data[i], rowTerms[i], probeTerm, centre), probe->data[i]) << "n " << n << " i " << i;
    }
}

TEST(Training, LinearWhenKernelPCAIsOffAndTheSameModelTwice)
{
    // 12 pictures of 48 values, trained below as 8 rows of 6.
    SampleSet set(12, 48, 1);
    CVEK_PCARecognition r;
    PCAParameter p;
    p.kernelType = 2;
    p.components = 5;
    Train(r, set, 8, 6, p);
    ASSERT_TRUE(r.m_bTrained);
    // Kernel PCA was not switched on, so training ignores the rbf request and records the linear
    // kernel 0.
    EXPECT_EQ(r.m_para.kernelType, 0);
    // K is the matrix of dot products of the equalised samples, exactly symmetric.
    double dot = 0;
    // m_samples holds the equalised samples as columns; the dot product summed in double and
    // rounded to float must equal K exactly.
    for (int k = 0; k < 48; ++k) dot += double(r.m_samples->colPtr[2][k]) * r.m_samples->colPtr[7][k];
    EXPECT_EQ(r.m_K->colPtr[7][2], float(dot));
    EXPECT_EQ(r.m_K->colPtr[2][7], r.m_K->colPtr[7][2]);

    const std::vector<float> first(r.m_projections->data, r.m_projections->data + 5 * 13);
    // Retraining on the same samples and settings must reproduce every projection bit for bit.
    r.Train();
    ASSERT_TRUE(r.m_bTrained);
    for (int c = 0; c < 12; ++c)
        for (int k = 0; k < 5; ++k) EXPECT_EQ(r.m_projections->colPtr[c][k], first[c * 5 + k]);

    // Kept vectors are unit columns: eigenvectors of the centred matrix.
    for (int c = 0; c < 5; ++c) {
        double len = 0, residual = 0;
        for (int i = 0; i < 12; ++i) len += double(r.m_eigen.vectors->colPtr[c][i]) * r.m_eigen.vectors->colPtr[c][i];
        for (int i = 0; i < 12; ++i) {
            double kv = 0;
            for (int j = 0; j < 12; ++j) kv += double(r.m_Kc->colPtr[j][i]) * r.m_eigen.vectors->colPtr[c][j];
            residual = std::max(residual, std::fabs(kv - r.m_eigen.values->data[c] * r.m_eigen.vectors->colPtr[c][i]));
        }
        EXPECT_NEAR(len, 1.0, 1e-6);
        // The residual tolerance is scaled by the first eigenvalue, so it adapts to the size of
        // the kernel values.
        EXPECT_LT(residual, 1e-3 * std::fabs(r.m_eigen.values->data[0]));
    }
}

TEST(Training, KeepsTheComponentsAboveRoundingUpToTheSampleCount)
{
    // Centring leaves 12 samples 11 directions: the twelfth eigenvalue is
    // rounding and must not be kept, whatever the setting asks for.
    SampleSet set(12, 48, 2);
    const struct {
        int components, kept;
    } cases[] = {{30, 11}, {12, 11}, {11, 11}, {5, 5}, {1, 1}, {0, 1}, {-4, 1}};
    for (const auto& c : cases) {
        CVEK_PCARecognition r;
        PCAParameter p;
        p.components = c.components;
        Train(r, set, 8, 6, p);
        ASSERT_TRUE(r.m_bTrained) << c.components;
        EXPECT_EQ(r.m_nComponents, c.kept) << c.components;
        EXPECT_EQ(r.m_eigen.count, c.kept);
        EXPECT_EQ(r.m_eigen.vectors->cols, c.kept);
        EXPECT_EQ(r.m_eigen.values->rows, c.kept);
        EXPECT_EQ(r.m_projections->rows, c.kept);
        // Only the derived counts are clamped; m_para keeps what was asked for.
        EXPECT_EQ(r.m_para.components, c.components);  // the setting itself stays
    }
}

TEST(Training, ZeroEigenvaluesProjectToZero)
{
    // Four copies of one picture: the centred kernel matrix is exactly zero,
    // so every eigenvalue is 0; one pair stays and no projection may become 0 / 0.
    SampleSet set(1, 48, 3);
    // Four pointers to the same picture, so the samples are identical.
    std::vector<int*> same(4, set.pictures[0].data());
    CVEK_PCARecognition r;
    r.SetSample(same.data(), 4, 8, 6);
    r.m_para.components = 4;
    r.m_para.distanceMeasure = 1;
    r.Train();
    ASSERT_TRUE(r.m_bTrained);
    // One component is kept even though every eigenvalue is 0.
    ASSERT_EQ(r.m_nComponents, 1);
    EXPECT_EQ(r.m_eigen.values->data[0], 0.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.m_projections->data[i], 0.0f);
    std::vector<int> probe = set.pictures[0];
    const std::vector<foundFace> out = Recognise(r, probe, 8, 6);
    ASSERT_EQ(out.size(), 4u);
    // Measure 1 is the Euclidean distance between all-zero projections, so every distance is
    // exactly 0.
    for (const auto& f : out) EXPECT_EQ(f.distance, 0.0);
    // Weights of 1 / lambda make every distance undefined: none is reported.
    r.m_para.distanceMeasure = 8;
    // Measure 8 divides by lambda, and lambda is 0 here.
    EXPECT_TRUE(Recognise(r, probe, 8, 6).empty());
}

TEST(Training, RefusedWithoutSamplesOrWithAnUnknownKernel)
{
    CVEK_PCARecognition r;
    r.Train();
    EXPECT_FALSE(r.m_bTrained);
    // Neither training with no samples at all nor with zero samples succeeds, and neither
    // allocates projections.
    r.SetSample(nullptr, 0, 8, 6);
    r.Train();
    EXPECT_FALSE(r.m_bTrained);
    EXPECT_EQ(r.m_projections, nullptr);

    SampleSet set(6, 48, 4);
    PCAParameter p;
    p.components = 3;
    Train(r, set, 8, 6, p);
    ASSERT_TRUE(r.m_bTrained);
    r.m_para.useKPCA = true;
    r.m_para.kernelType = 7;
    r.Train();
    // With kernel PCA on, an unknown kernel type refuses training and also frees the previous
    // model, so the stale model cannot answer probes.
    EXPECT_FALSE(r.m_bTrained);
    EXPECT_EQ(r.m_eigen.vectors, nullptr);
    std::vector<int> probe = set.pictures[0];
    EXPECT_TRUE(Recognise(r, probe, 8, 6).empty());
}

TEST(Training, SamplesAreCopiedAndReplaceTheModel)
{
    SampleSet set(6, 48, 5);
    CVEK_PCARecognition r;
    PCAParameter p;
    p.components = 3;
    Train(r, set, 8, 6, p);
    const float before = r.m_samples->colPtr[1][0];
    set.pictures[1].assign(48, 0);  // the host may reuse its arrays
    // Changing the caller's array after SetSample leaves m_samples unchanged, so the samples were
    // copied.
    EXPECT_EQ(r.m_samples->colPtr[1][0], before);
    r.SetSample(set.data(), 6, 8, 6);
    // A new SetSample discards the trained model until Train runs again.
    EXPECT_FALSE(r.m_bTrained);
    EXPECT_EQ(r.m_projections, nullptr);
    EXPECT_EQ(r.m_samples->colPtr[1][0], 0.0f);
}

TEST(Recognition, FindsTheSampleItWasGivenForEveryMeasure)
{
    SampleSet set(12, 48, 6);
    for (int measure = 0; measure < 10; ++measure) {
        CVEK_PCARecognition r;
        PCAParameter p;
        p.components = 8;
        p.distanceMeasure = measure;
        // The threshold is high enough for all 12 samples to be reported.
        p.threshold = 1e30;
        Train(r, set, 8, 6, p);
        std::vector<int> probe = set.pictures[4];
        std::vector<foundFace> out = Recognise(r, probe, 8, 6);
        ASSERT_EQ(out.size(), 12u) << "measure " << measure;
        if (measure != 6) {  // 6 rewards long projections, not closeness
            EXPECT_EQ(out[0].index, 4) << "measure " << measure;
        }
        // Results come back sorted by ascending distance.
        for (size_t i = 1; i < out.size(); ++i) EXPECT_LE(out[i - 1].distance, out[i].distance);
        // These measures sum or take norms of differences, so an identical probe reaches 0; the
        // tolerance is relative to the second-best distance.
        if (measure == 0 || measure == 1 || measure == 7 || measure == 8 || measure == 9) {
            EXPECT_NEAR(out[0].distance, 0.0, 1e-4 * out[1].distance) << "measure " << measure;
        }
    }
}

TEST(Recognition, DefaultSettingsFindAChangedSampleOfASmallDatabase)
{
    // Fewer samples than the default 30 components: the rounding-noise pair of
    // the centred matrix must not swamp the distances.
    SampleSet set(12, 48, 11);
    CVEK_PCARecognition r;
    Train(r, set, 8, 6, PCAParameter{});
    for (int j = 0; j < 12; ++j) {
        std::vector<int> probe = set.pictures[j];
        // Four of the 48 values (indices 0, 12, 24 and 36) are inverted.
        for (int i = 0; i < 48; i += 12) probe[i] = 255 - probe[i];
        const std::vector<foundFace> out = Recognise(r, probe, 8, 6);
        ASSERT_FALSE(out.empty()) << "sample " << j;
        EXPECT_EQ(out[0].index, j);
    }
}

TEST(Recognition, ThresholdIsStrictAndUnknownMeasuresMeasureZero)
{
    SampleSet set(8, 48, 7);
    CVEK_PCARecognition r;
    PCAParameter p;
    p.components = 4;
    Train(r, set, 8, 6, p);
    std::vector<int> probe = set.pictures[2];
    r.m_para.threshold = 1e30;
    const std::vector<foundFace> all = Recognise(r, probe, 8, 6);
    ASSERT_EQ(all.size(), 8u);
    // A distance equal to the threshold is not reported, so only the three smaller ones remain.
    r.m_para.threshold = all[3].distance;  // exactly the fourth distance: not reported
    EXPECT_EQ(Recognise(r, probe, 8, 6).size(), 3u);

    r.m_para.distanceMeasure = 12;
    r.m_para.threshold = 0.5;
    std::vector<foundFace> zero = Recognise(r, probe, 8, 6);
    ASSERT_EQ(zero.size(), 8u);
    // Unknown measure 12 gives 0 for every sample, and the sort exchanges only strictly greater
    // distances, so the sample order is kept.
    for (size_t i = 0; i < zero.size(); ++i) EXPECT_EQ(zero[i].index, int(i));
    r.m_para.threshold = 0.0;
    // 0 is not below a threshold of 0, so nothing is reported.
    EXPECT_TRUE(Recognise(r, probe, 8, 6).empty());
}

TEST(Recognition, NonFiniteDistancesAreNotReported)
{
    // Correlation over one component divides by zero.
    SampleSet set(6, 48, 8);
    CVEK_PCARecognition r;
    PCAParameter p;
    p.components = 1;
    p.distanceMeasure = 3;
    p.threshold = 1e30;
    Train(r, set, 8, 6, p);
    std::vector<int> probe = set.pictures[0];
    // Non-finite distances are dropped even under a threshold of 1e30, leaving nothing.
    EXPECT_TRUE(Recognise(r, probe, 8, 6).empty());
}

TEST(Recognition, RefusedUntrainedOrWithTheWrongSize)
{
    SampleSet set(6, 48, 9);
    CVEK_PCARecognition r;
    std::vector<int> probe = set.pictures[0];
    EXPECT_TRUE(Recognise(r, probe, 8, 6).empty());  // never trained
    r.SetSample(set.data(), 6, 8, 6);
    EXPECT_TRUE(Recognise(r, probe, 8, 6).empty());  // samples, no model
    r.m_para.components = 3;
    r.Train();
    // m_bTrained alone gates Recognition, even while a model is present.
    r.m_bTrained = false;                            // settings changed since
    EXPECT_TRUE(Recognise(r, probe, 8, 6).empty());
    r.m_bTrained = true;

    // Wrong size: the message (on stderr without a user interface), nothing appended.
    std::vector<foundFace> out{{99, 1.5}};
    std::vector<int> small(42, 0);
    // 7 rows of 6 values against a model trained on 8 rows of 6.
    std::vector<int*> rows = RowPointers(small, 7, 6);
    testing::internal::CaptureStderr();
    r.Recognition(rows.data(), 7, 6, out);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("图像大小不对，无法识别"), std::string::npos);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].index, 99);
}

TEST(Recognition, OrderExchangesOnlyStrictlyGreaterDistances)
{
    const struct {
        std::vector<double> distances;
        std::vector<int> order;
    } cases[] = {
        {{2.0, 1.0, 2.0, 1.0}, {1, 3, 2, 0}},
        {{1.0, 1.0, 1.0}, {0, 1, 2}},
        {{3.0, 2.0, 1.0}, {2, 1, 0}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<foundFace> out;
        for (size_t i = 0; i < c.distances.size(); ++i) out.push_back({int(i), c.distances[i]});
        SortFoundFaces(out);
        std::vector<int> order;
        for (const auto& f : out) order.push_back(f.index);
        EXPECT_EQ(order, c.order);
    }
    // Longer lists, all distinct and with a few ties: the order the
    // exchanges themselves give.
    std::mt19937 rng(9);
    // With 2^30 levels ties are unlikely; with 12 levels, 60 values tie often, which tests how
    // ties are ordered.
    for (int levels : {1 << 30, 12}) {
        std::uniform_int_distribution<int> pick(0, levels);
        std::vector<foundFace> out, want;
        for (int i = 0; i < 60; ++i) out.push_back({i, pick(rng) / 8.0});
        want = out;
        // The reference compares each position with every later one and swaps only when strictly
        // greater, the order SortFoundFaces must reproduce.
        for (size_t p = 0; p < want.size(); ++p)
            for (size_t q = p + 1; q < want.size(); ++q)
                if (want[p].distance > want[q].distance) std::swap(want[p], want[q]);
        SortFoundFaces(out);
        for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].index, want[i].index) << "levels " << levels << " #" << i;
    }
}

TEST(Recognizer, CopiesAreIndependent)
{
    SampleSet set(6, 48, 10);
    CVEK_PCARecognition r;
    PCAParameter p;
    p.components = 3;
    Train(r, set, 8, 6, p);
    // Both the copy constructor and assignment are checked.
    CVEK_PCARecognition copy(r);
    CVEK_PCARecognition assigned;
    assigned = r;
    // After the original's model is released, both copies still recognise sample 5, so each one
    // holds its own model.
    r.SetSample(set.data(), 2, 8, 6);  // releases r's model
    std::vector<int> probe = set.pictures[5];
    for (CVEK_PCARecognition* c : {&copy, &assigned}) {
        std::vector<foundFace> out = Recognise(*c, probe, 8, 6);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].index, 5);
    }
}
