/*
 * Trains two-class support-vector classifiers in two ways. TrainRbf first builds the full n by n
 * RBF kernel matrix with RbfMatrix and then runs SMO. Each iteration picks the most violating
 * index i and a partner j by largest second-order gain, moves the pair along the equality
 * constraint and updates the gradient G. Afterwards it derives rho from free variables or from the
 * bound limits. TrainLinear runs shuffled dual coordinate descent and keeps the weight vector in
 * step with alpha, so it needs no matrix. Both stop on a 1e-3 gap or on an iteration cap.
 */
#include "tools/detector-trainer/svmtrainer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <thread>

namespace {

std::vector<float> RbfMatrix(const TrainingSet& data, double gamma, int threads)
{
    const int n = data.Size(), d = data.dim;
    // Squared norms let each distance be taken as |a|^2 + |b|^2 - 2 a.b with one dot product per
    // pair.
    std::vector<float> norms(n);
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int k = 0; k < d; ++k) s += double(data.Row(i)[k]) * data.Row(i)[k];
        norms[i] = static_cast<float>(s);
    }
    // Memory is n*n floats: 10000 samples take 400 MB.
    std::vector<float> K(static_cast<size_t>(n) * n);
    auto work = [&](int t) {
        // Thread t takes rows t, t+threads, and so on, which spreads the growing lower-triangle
        // rows evenly; each thread writes only its own rows, so no lock is needed.
        for (int i = t; i < n; i += threads) {
            const float* a = data.Row(i);
            for (int j = 0; j <= i; ++j) {
                const float* b = data.Row(j);
                float dot = 0;
                for (int k = 0; k < d; ++k) dot += a[k] * b[k];
                // Float rounding can make the expanded distance slightly negative; clamping at
                // zero keeps the kernel at most 1.
                const double dist = std::max(0.0, double(norms[i]) + norms[j] - 2.0 * dot);
                K[static_cast<size_t>(i) * n + j] = static_cast<float>(std::exp(-gamma * dist));
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work, t);
    for (auto& th : pool) th.join();
    // Only j <= i was computed; after all threads have joined, mirroring fills the upper triangle.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) K[static_cast<size_t>(i) * n + j] = K[static_cast<size_t>(j) * n + i];
    return K;
}

}  // namespace

KernelSolution TrainRbf(const TrainingSet& data, double gamma, double cPos, double cNeg, int threads)
{
    const int n = data.Size();
    const std::vector<float> K = RbfMatrix(data, gamma, threads);
    auto k = [&](int i, int j) { return static_cast<double>(K[static_cast<size_t>(i) * n + j]); };
    auto C = [&](int i) { return data.y[i] > 0 ? cPos : cNeg; };
    // At alpha = 0 the dual gradient Q alpha - 1 is -1 for every sample.
    std::vector<double> alpha(n, 0.0), G(n, -1.0);
    const double eps = 1e-3, tau = 1e-12;
    KernelSolution out;
    // The cap grows with n: 1000 samples allow 150000 iterations.
    const int maxIterations = 50 * n + 100000;
    for (out.iterations = 0; out.iterations < maxIterations; ++out.iterations) {
        // Most violating i among the variables that may still grow along y.
        int i = -1;
        double gMax = -std::numeric_limits<double>::infinity();
        for (int t = 0; t < n; ++t) {
            // "up" means alpha_t can move in the +y_t direction: below C for a positive, above 0
            // for a negative.
            const bool up = data.y[t] > 0 ? alpha[t] < C(t) : alpha[t] > 0;
            // Using >= makes the last index among ties win.
            if (up && -data.y[t] * G[t] >= gMax) {
                gMax = -data.y[t] * G[t];
                i = t;
            }
        }
        if (i < 0) break;
        int j = -1;
        double gMin = std::numeric_limits<double>::infinity(), best = std::numeric_limits<double>::infinity();
        for (int t = 0; t < n; ++t) {
            const bool low = data.y[t] > 0 ? alpha[t] > 0 : alpha[t] < C(t);
            if (!low) continue;
            const double v = -data.y[t] * G[t];
            gMin = std::min(gMin, v);
            // b is the violation between i and t, and only positive violations lower the
            // objective; -b*b/eta estimates the decrease, so the most negative value is chosen.
            const double b = gMax - v;
            if (b <= 0) continue;
            double eta = k(i, i) + k(t, t) - 2 * k(i, t);
            // Duplicate samples give eta = 1 + 1 - 2 = 0; tau replaces any non-positive curvature
            // so the division stays defined.
            if (eta <= 0) eta = tau;
            if (-b * b / eta < best) {
                best = -b * b / eta;
                j = t;
            }
        }
        // gMin spans every eligible t, including those with b <= 0, so gMax - gMin is the largest
        // remaining violation.
        if (j < 0 || gMax - gMin < eps) break;

        // Move along a_i += y_i t, a_j -= y_j t, which keeps sum y a fixed.
        double eta = k(i, i) + k(j, j) - 2 * k(i, j);
        if (eta <= 0) eta = tau;
        // The unconstrained step is the violation gMax - (-y_j G_j) divided by the curvature.
        double step = (gMax + data.y[j] * G[j]) / eta;
        // Both clips keep alpha within [0, C]: the step cannot exceed the room i has to grow along
        // y_i or j has to shrink along y_j.
        step = std::min(step, data.y[i] > 0 ? C(i) - alpha[i] : alpha[i]);
        step = std::min(step, data.y[j] > 0 ? alpha[j] : C(j) - alpha[j]);
        alpha[i] += data.y[i] * step;
        alpha[j] -= data.y[j] * step;
        // The clamps absorb rounding that leaves alpha slightly past a bound.
        alpha[i] = std::clamp(alpha[i], 0.0, C(i));
        alpha[j] = std::clamp(alpha[j], 0.0, C(j));
        // Since alpha_i y_i changes by +step and alpha_j y_j by -step, each G_t changes by
        // y_t*step*(K_ti - K_tj), which costs O(n) using two kernel columns.
        for (int t = 0; t < n; ++t) G[t] += data.y[t] * step * (k(t, i) - k(t, j));
    }

    double sum = 0, ub = std::numeric_limits<double>::infinity(), lb = -ub;
    int free = 0;
    for (int t = 0; t < n; ++t) {
        const double yg = data.y[t] * G[t];
        if (alpha[t] > 0 && alpha[t] < C(t)) {
            sum += yg;
            ++free;
        } else if ((alpha[t] <= 0) == (data.y[t] > 0)) {
            ub = std::min(ub, yg);
        } else {
            lb = std::max(lb, yg);
        }
    }
    // With free vectors, rho averages their y_t G_t; with none, it takes the midpoint of the
    // limits.
    out.rho = free > 0 ? sum / free : (ub + lb) / 2;
    out.coef.resize(n);
    // Zero alphas give zero coefficients, which WriteRbfModel uses to skip non-support vectors.
    for (int t = 0; t < n; ++t) out.coef[t] = alpha[t] * data.y[t];
    return out;
}

LinearSolution TrainLinear(const TrainingSet& data, double cPos, double cNeg, unsigned seed)
{
    // The bias is learnt as the weight of a constant extra feature of 1.
    const int n = data.Size(), d = data.dim;
    // qii is x.x + 1, the diagonal including the constant feature, so it is at least 1 and the
    // division below is defined.
    std::vector<double> w(d + 1, 0.0), alpha(n, 0.0), qii(n);
    for (int i = 0; i < n; ++i) {
        double s = 1.0;
        for (int k = 0; k < d; ++k) s += double(data.Row(i)[k]) * data.Row(i)[k];
        qii[i] = s;
    }
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::mt19937 rng(seed);
    LinearSolution out;
    for (out.epochs = 0; out.epochs < 1000; ++out.epochs) {
        // The order is reshuffled every epoch with the seeded generator, so a given seed
        // reproduces the run.
        for (int i = n - 1; i > 0; --i) std::swap(order[i], order[rng() % (i + 1)]);
        double pgMax = -std::numeric_limits<double>::infinity(), pgMin = -pgMax;
        for (int i : order) {
            const float* x = data.Row(i);
            const double U = data.y[i] > 0 ? cPos : cNeg;
            double dot = w[d];
            for (int k = 0; k < d; ++k) dot += w[k] * x[k];
            const double G = data.y[i] * dot - 1;
            // Projected gradient: at 0 only a negative gradient can move alpha, at U only a
            // positive one; a value near 0 means the coordinate is already optimal.
            const double pg = alpha[i] <= 0 ? std::min(G, 0.0) : alpha[i] >= U ? std::max(G, 0.0) : G;
            pgMax = std::max(pgMax, pg);
            pgMin = std::min(pgMin, pg);
            if (std::fabs(pg) < 1e-12) continue;
            const double old = alpha[i];
            // This is a Newton step on one coordinate, clipped to [0, U]; for example, G = -0.5
            // and qii = 2 raise alpha by 0.25.
            alpha[i] = std::clamp(alpha[i] - G / qii[i], 0.0, U);
            // w tracks the sum of alpha_i y_i x_i incrementally, so each update costs O(d).
            const double delta = (alpha[i] - old) * data.y[i];
            for (int k = 0; k < d; ++k) w[k] += delta * x[k];
            w[d] += delta;
        }
        // The run stops once the spread of projected gradients over a whole epoch falls below
        // 1e-3.
        if (pgMax - pgMin < 1e-3) break;
    }
    // w.x + w[d] equals w.x - rho, so rho is the negated bias weight, which is removed from w
    // before returning.
    out.rho = -w[d];
    w.pop_back();
    out.w = std::move(w);
    return out;
}
