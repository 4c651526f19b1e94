#include "svmclassifier.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {
// Node values are fixed point (x 10000), so products carry a scale of 1e8.
constexpr double kProductScale = 1e-8;

// 64-bit products: values after a projection can exceed the exact 32-bit range.
inline std::int64_t Product(std::int32_t a, std::int32_t b) { return static_cast<std::int64_t>(a) * b; }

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
}  // namespace

double SparseDot(const SvmNode* x, const SvmNode* y)
{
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
        return 0;
    }
}

double SvmPredict(const SvmModel* model, const SvmNode* x, float* decision)
{
    const int l = model->svCount;
    const int type = model->param.svmType;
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
    std::vector<float> k(static_cast<size_t>(l));
    for (int i = 0; i < l; ++i) k[i] = static_cast<float>(SvmKernel(x, model->sv[i], model));
    std::vector<int> start(static_cast<size_t>(n)), votes(static_cast<size_t>(n), 0);
    for (int c = 1; c < n; ++c) start[c] = start[c - 1] + model->svPerClass[c - 1];

    double d = 0;
    int pair = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            double sum = 0;
            const float* ci = model->coef[j - 1];
            const float* cj = model->coef[i];
            for (int t = 0; t < model->svPerClass[i]; ++t)
                sum += static_cast<double>(ci[start[i] + t]) * k[start[i] + t];
            for (int t = 0; t < model->svPerClass[j]; ++t)
                sum += static_cast<double>(cj[start[j] + t]) * k[start[j] + t];
            d = sum - model->rho[pair++];
            ++votes[d > 0 ? i : j];
        }
    }
    int winner = 0;
    for (int c = 1; c < n; ++c)
        if (votes[c] > votes[winner]) winner = c;
    *decision = n < 2 ? 0.0f : static_cast<float>(d);
    return model->label[winner];
}

CSvmClassifier::~CSvmClassifier() { FreeSvmModel(m_model); }

SvmModel* CSvmClassifier::LoadModel(const char* path)
{
    FreeSvmModel(m_model);
    m_model = ReadSvmModel(path);
    return m_model;
}
