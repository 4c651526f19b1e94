/*
 * Evaluates support-vector models on sparse vectors of fixed-point values, scaled by 10000. Kernel
 * sums are taken on these integers, which carry a scale of 1e8 and are scaled back before the
 * kernel function is applied. Multiclass prediction computes each support vector's kernel value
 * once and then votes over every class pair. It uses the dense rows when BuildDenseVectors has
 * prepared them and the query fits, and index-sorted sparse merges otherwise. SvmPredictionWork
 * prices one prediction for callers that budget work, and CSvmClassifier owns one loaded model.
 */
#include "modules/detector/svmclassifier.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Node values are fixed point (x 10000), so products carry a scale of 1e8.
constexpr double kProductScale = 1e-8;

// 64-bit products: values after a projection can exceed the exact 32-bit range.
inline std::int64_t Product(std::int32_t a, std::int32_t b) { return static_cast<std::int64_t>(a) * b; }

// Walks both index-sorted lists together, treating an index found in only one list as a zero in
// the other. Example: x = {1:3, 4:5} and y = {1:1, 2:2} give (3-1)^2 + 2^2 + 5^2 = 33.
double SquaredDistance(const SvmNode* x, const SvmNode* y)
{
    double sum = 0;
    while (x->index != -1 && y->index != -1) {
        if (x->index == y->index) {
            const std::int64_t d = static_cast<std::int64_t>(x->value) - y->value;
            sum += static_cast<double>(d * d);
            ++x;
            ++y;
        } else if (x->index > y->index) {
            sum += static_cast<double>(Product(y->value, y->value));
            ++y;
        } else {
            sum += static_cast<double>(Product(x->value, x->value));
            ++x;
        }
    }
    for (; x->index != -1; ++x) sum += static_cast<double>(Product(x->value, x->value));
    for (; y->index != -1; ++y) sum += static_cast<double>(Product(y->value, y->value));
    return sum;
}
// Within these limits every product and partial kernel sum is an integer
// below 2^53, so double sums in any order are exact and equal the sparse
// merge's sums; the loops below may therefore be vectorised freely.
constexpr std::int32_t kDenseMaxValue = 1 << 20;
constexpr int kDenseMaxDim = 2048;
constexpr int kDenseMinVectors = 4;

// The query as a dense row; false when it leaves the limits.
bool Densify(const SvmNode* x, int dim, std::vector<double>& row)
{
    row.resize(static_cast<size_t>(dim));
    // Window features come as nodes 0, 1, 2, ... in order: copy them straight.
    std::int64_t largest = 0;
    int i = 0;
    // Stops at the first node whose index differs from its position; the bound on this prefix is
    // checked once, after the loop.
    for (; i < dim && x[i].index == i; ++i) {
        row[i] = x[i].value;
        largest = std::max(largest, std::abs(static_cast<std::int64_t>(x[i].value)));
    }
    if (largest > kDenseMaxValue) return false;
    std::fill(row.begin() + i, row.end(), 0.0);
    for (x += i; x->index != -1; ++x) {
        // A zero adds nothing to any sum, so it is skipped before its index is checked.
        if (x->value == 0) continue;
        if (x->index < 0 || x->index >= dim || std::abs(static_cast<std::int64_t>(x->value)) > kDenseMaxValue) return false;
        row[x->index] = x->value;
    }
    return true;
}

// Built for AVX2 too where the processor has it; the sums are exact either way.
// Not under ThreadSanitizer, whose runtime is not up yet when the loader
// picks the clone.
#ifndef __SANITIZE_THREAD__
__attribute__((target_clones("avx2", "default")))
#endif
double DenseKernel(const double* x, const double* y, int dim, const SvmModel* model)
{
    const SvmParameter& p = model->param;
    double sum = 0;
    // Missing entries are 0 in both rows, so these squared differences are the same terms
    // SquaredDistance adds.
    if (p.kernelType == RBF) {
#pragma omp simd reduction(+ : sum)
        for (int i = 0; i < dim; ++i) sum += (x[i] - y[i]) * (x[i] - y[i]);
        return std::exp(-p.gamma * (sum * kProductScale));
    }
#pragma omp simd reduction(+ : sum)
    for (int i = 0; i < dim; ++i) sum += x[i] * y[i];
    const double dot = sum * kProductScale;
    switch (p.kernelType) {
    case LINEAR:
        return dot;
    case POLY:
        return std::pow(p.gamma * dot + p.coef0, p.degree);
    case SIGMOID:
        return std::tanh(p.gamma * dot + p.coef0);
    default:
        return 0;
    }
}

// Kernel values of x against every support vector.
void KernelRow(const SvmModel* model, const SvmNode* x, std::vector<float>& k)
{
    const int l = model->svCount;
    k.resize(static_cast<size_t>(l));
    // Thread-local, so each thread reuses its own row across predictions.
    thread_local std::vector<double> row;
    // Densifying the query pays off only over several support vectors.
    if (model->dense && l >= kDenseMinVectors && Densify(x, model->denseDim, row)) {
        for (int i = 0; i < l; ++i)
            k[i] = static_cast<float>(
                DenseKernel(row.data(), model->dense + static_cast<size_t>(i) * model->denseDim, model->denseDim, model));
        return;
    }
    for (int i = 0; i < l; ++i) k[i] = static_cast<float>(SvmKernel(x, model->sv[i], model));
}
}  // namespace

void BuildDenseVectors(SvmModel* model)
{
    // The old copy is dropped first, so every early return leaves dense null and the sparse path
    // in use.
    delete[] model->dense;
    model->dense = nullptr;
    model->denseDim = 0;
    int dim = 0;
    for (int i = 0; i < model->svCount; ++i)
        for (const SvmNode* n = model->sv[i]; n->index != -1; ++n) {
            if (n->index < 0 || n->index >= kDenseMaxDim || std::abs(static_cast<std::int64_t>(n->value)) > kDenseMaxValue)
                return;
            // Example: a highest index of 361 gives dim 362 and svCount * 362 zeroed doubles, so
            // indexes a vector lacks read as 0.
            dim = std::max(dim, n->index + 1);
        }
    // Reached with no support vectors, or with only empty ones.
    if (dim == 0) return;
    model->dense = new double[static_cast<size_t>(model->svCount) * dim]();
    model->denseDim = dim;
    for (int i = 0; i < model->svCount; ++i)
        for (const SvmNode* n = model->sv[i]; n->index != -1; ++n)
            model->dense[static_cast<size_t>(i) * dim + n->index] = n->value;
}

std::uint64_t SvmPredictionWork(const SvmModel* model)
{
    std::uint64_t dim = 0;
    for (int i = 0; i < model->svCount; ++i)
        for (const SvmNode* n = model->sv[i]; n->index != -1; ++n)
            dim = std::max<std::uint64_t>(dim, static_cast<std::uint64_t>(std::max(n->index, 0)) + 1);
    const std::uint64_t l = static_cast<std::uint64_t>(model->svCount);
    // classes is at least 1, so a one-class or regression model costs l * dim. Example: 100
    // vectors, highest index 399 and 2 classes give 100 * (400 + 1) + 1 = 40101.
    const std::uint64_t classes = static_cast<std::uint64_t>(std::max(model->classCount, 1));
    return l * (dim + classes - 1) + classes * (classes - 1) / 2;
}

double SparseDot(const SvmNode* x, const SvmNode* y)
{
    // Only indexes present in both lists contribute.
    double sum = 0;
    while (x->index != -1 && y->index != -1) {
        if (x->index == y->index) {
            sum += static_cast<double>(Product(x->value, y->value));
            ++x;
            ++y;
        } else if (x->index > y->index) {
            ++y;
        } else {
            ++x;
        }
    }
    return sum * kProductScale;
}

double SvmKernel(const SvmNode* x, const SvmNode* y, const SvmModel* model)
{
    const SvmParameter& p = model->param;
    switch (p.kernelType) {
    case LINEAR:
        return SparseDot(x, y);
    case POLY:
        return std::pow(p.gamma * SparseDot(x, y) + p.coef0, p.degree);
    case RBF:
        return std::exp(-p.gamma * (SquaredDistance(x, y) * kProductScale));
    case SIGMOID:
        return std::tanh(p.gamma * SparseDot(x, y) + p.coef0);
    default:
        // Unknown kernel types give 0, as in DenseKernel.
        return 0;
    }
}

double SvmPredict(const SvmModel* model, const SvmNode* x, float* decision)
{
    const int l = model->svCount;
    const int type = model->param.svmType;
    // These types use a single coefficient row. The sum runs in float, and a one-class decision of
    // exactly 0 returns -1.
    if (type == ONE_CLASS || type == EPSILON_SVR || type == NU_SVR) {
        float s = 0;
        for (int i = 0; i < l; ++i)
            s = static_cast<float>(s + model->coef[0][i] * SvmKernel(x, model->sv[i], model));
        const double d = static_cast<double>(s) - model->rho[0];
        *decision = static_cast<float>(d);
        if (type == ONE_CLASS) return d > 0 ? 1 : -1;
        return d;
    }

    const int n = model->classCount;
    // Reused buffers: prediction runs once per window.
    thread_local std::vector<float> k;
    thread_local std::vector<int> start, votes;
    KernelRow(model, x, k);
    start.assign(static_cast<size_t>(n), 0);
    votes.assign(static_cast<size_t>(n), 0);
    // start[c] is the position of class c's first support vector; vectors are grouped by class in
    // file order.
    for (int c = 1; c < n; ++c) start[c] = start[c - 1] + model->svPerClass[c - 1];

    double d = 0;
    int pair = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            double sum = 0;
            // For pair (i, j), class i's vectors take their coefficients from row j - 1 and class
            // j's from row i. rho follows this loop's pair order, e.g. (0,1), (0,2), (1,2) for
            // three classes.
            const float* ci = model->coef[j - 1];
            const float* cj = model->coef[i];
            for (int t = 0; t < model->svPerClass[i]; ++t)
                sum += static_cast<double>(ci[start[i] + t]) * k[start[i] + t];
            for (int t = 0; t < model->svPerClass[j]; ++t)
                sum += static_cast<double>(cj[start[j] + t]) * k[start[j] + t];
            d = sum - model->rho[pair++];
            // A decision of exactly 0 votes for j.
            ++votes[d > 0 ? i : j];
        }
    }
    // The first class with the most votes wins, so ties go to the lower index. decision reports
    // only the last pair's value, or 0 with fewer than two classes.
    int winner = 0;
    for (int c = 1; c < n; ++c)
        if (votes[c] > votes[winner]) winner = c;
    *decision = n < 2 ? 0.0f : static_cast<float>(d);
    return model->label[winner];
}

CSvmClassifier::~CSvmClassifier() { FreeSvmModel(m_model); }

SvmModel* CSvmClassifier::LoadModel(const char* path)
{
    // The old model is released first, so a failed read leaves no model rather than the previous
    // one; only allocation failure is caught and reported here.
    FreeSvmModel(m_model);
    m_model = nullptr;
    try {
        m_model = ReadSvmModel(path);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: not enough memory for the model\n", path);
    }
    return m_model;
}
