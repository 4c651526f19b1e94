// Two-class support-vector training: SMO with second-order working-set
// selection on a precomputed kernel matrix, and dual coordinate descent for
// the linear kernel (no kernel matrix, so it takes many more samples).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Samples are rows of dim floats; labels are +1 (face) or -1.
struct TrainingSet {
    int dim = 0;
    std::vector<float> x;
    std::vector<std::int8_t> y;
    int Size() const { return static_cast<int>(y.size()); }
    const float* Row(int i) const { return x.data() + static_cast<size_t>(i) * dim; }
    void Add(const float* row, int label)
    {
        x.insert(x.end(), row, row + dim);
        y.push_back(static_cast<std::int8_t>(label));
    }
};

// f(x) = sum coef[i] K(sv_i, x) - rho; coef[i] = alpha_i y_i, zero for non-support vectors.
struct KernelSolution {
    std::vector<double> coef;
    double rho = 0;
    int iterations = 0;
};

struct LinearSolution {
    std::vector<double> w;  // f(x) = w . x - rho
    double rho = 0;
    int epochs = 0;
};

// RBF kernel exp(-gamma |a - b|^2); threads build the kernel matrix.
KernelSolution TrainRbf(const TrainingSet& data, double gamma, double cPos, double cNeg, int threads);
LinearSolution TrainLinear(const TrainingSet& data, double cPos, double cNeg, unsigned seed);
