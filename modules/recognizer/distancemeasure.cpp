/*
 * Distances between two columns i and j of a projection matrix P, each holding P->rows
 * coordinates. Measures 4 to 9 also weight coordinate k by the k-th eigenvalue in the first column
 * of lambda. Measures built from a similarity return it negated, so for every measure a smaller
 * value means more alike.
 */
#include "modules/recognizer/distancemeasure.h"

#include <cmath>

using MatrixSpace::matrix;

namespace {

// The two projections and the eigenvalues as plain arrays of n values.
struct Operands {
    const float* x;
    const float* y;
    const float* lambda;
    int n;
};

// lambda is read only by the weighted measures; the others pass none.
Operands Take(const matrix* P, int i, int j, const matrix* lambda = nullptr)
{
    return {P->colPtr[i], P->colPtr[j], lambda ? lambda->colPtr[0] : nullptr, P->rows};
}

// Weights of the Mahalanobis-style measures, rounded to float.
inline double InverseRoot(float lambda) { return static_cast<float>(1.0 / std::sqrt(double(lambda))); }
// Both weights are rounded to float before use, so they carry single precision although the sums
// run in double.
inline double Inverse(float lambda) { return static_cast<float>(1.0 / double(lambda)); }

}  // namespace

// Sum of absolute coordinate differences; identical columns give 0.
double distance_cityblock(const matrix* P, int i, int j)
{
    const Operands o = Take(P, i, j);
    double sum = 0;
    for (int k = 0; k < o.n; ++k) sum += std::fabs(double(o.x[k]) - o.y[k]);
    return sum;
}

double distance_euclidean(const matrix* P, int i, int j)
{
    const Operands o = Take(P, i, j);
    double sum = 0;
    for (int k = 0; k < o.n; ++k) {
        const double d = double(o.x[k]) - o.y[k];
        sum += d * d;
    }
    return std::sqrt(sum);
}

// One minus the cosine of the angle between the columns: equal directions give 0, orthogonal ones
// 1, opposite ones 2. No coordinates give 0.
double distance_covariance(const matrix* P, int i, int j)
{
    const Operands o = Take(P, i, j);
    if (o.n <= 0) return 0;
    double xy = 0, xx = 0, yy = 0;
    for (int k = 0; k < o.n; ++k) {
        xy += double(o.x[k]) * o.y[k];
        xx += double(o.x[k]) * o.x[k];
        yy += double(o.y[k]) * o.y[k];
    }
    return 1 - xy / (std::sqrt(yy) * std::sqrt(xx));
}

// One minus the Pearson correlation of the coordinates: y = 2x gives 0, y = -x gives 2.
double distance_correlation(const matrix* P, int i, int j)
{
    const Operands o = Take(P, i, j);
    if (o.n <= 0) return 0;
    const float nf = static_cast<float>(o.n);
    double sx = 0, sy = 0;
    for (int k = 0; k < o.n; ++k) {
        sx += o.x[k];
        sy += o.y[k];
    }
    const float mx = static_cast<float>(sx / nf);
    const float my = static_cast<float>(static_cast<float>(sy) / nf);
    double cov = 0, vx = 0, vy = 0;
    for (int k = 0; k < o.n; ++k) {
        const double dx = double(o.x[k]) - mx;
        const double dy = double(o.y[k]) - my;
        cov += dx * dy;
        vx += dx * dx;
        vy += dy * dy;
    }
    // The factor c cancels between numerator and denominator, so the result equals cov / sqrt(vx *
    // vy) up to rounding.
    const double c = 1.0 / (double(nf) - 1);
    return 1 - c * static_cast<float>(cov) / (std::sqrt(c * vy) * std::sqrt(c * vx));
}

// Negative cosine after dividing each coordinate by the root of its eigenvalue; columns pointing
// the same way give -1.
double distance_mahcosine(const matrix* P, int i, int j, const matrix* lambda)
{
    const Operands o = Take(P, i, j, lambda);
    if (o.n <= 0) return 0;
    double uu = 0;
    float vv = 0, uv = 0;
    for (int k = 0; k < o.n; ++k) {
        const double w = InverseRoot(o.lambda[k]);
        const float u = static_cast<float>(o.x[k] * w);
        const float v = static_cast<float>(o.y[k] * w);
        uu += double(u) * u;
        vv = static_cast<float>(vv + double(v) * v);
        uv = static_cast<float>(uv + double(u) * v);
    }
    const float invU = static_cast<float>(1.0 / std::sqrt(uu));
    const float invV = static_cast<float>(1.0 / std::sqrt(double(vv)));
    return -double(uv) * invV * invU;
}

// Each column is scaled to unit length, then coordinate products are weighted by 1 / sqrt(lambda)
// and the sum negated.
double distance_yamborangle(const matrix* P, int i, int j, const matrix* lambda)
{
    const Operands o = Take(P, i, j, lambda);
    if (o.n <= 0) return 0;
    double xx = 0, yy = 0;
    for (int k = 0; k < o.n; ++k) {
        xx += double(o.x[k]) * o.x[k];
        yy += double(o.y[k]) * o.y[k];
    }
    const double absX = std::sqrt(xx), absY = std::sqrt(yy);
    double sum = 0;
    for (int k = 0; k < o.n; ++k) sum += (1.0 / std::sqrt(double(o.lambda[k]))) * (o.x[k] / absX) * (o.y[k] / absY);
    return -sum;
}

// Negated inner product with each coordinate product divided by its eigenvalue.
double distance_yambordistance(const matrix* P, int i, int j, const matrix* lambda)
{
    const Operands o = Take(P, i, j, lambda);
    double sum = 0;
    for (int k = 0; k < o.n; ++k) sum += double(o.x[k]) * o.y[k] * Inverse(o.lambda[k]);
    return -sum;
}

// City-block distance with coordinate k divided by the root of its eigenvalue; with eigenvalue 4,
// a difference of 1 adds 0.5.
double distance_mahl1(const matrix* P, int i, int j, const matrix* lambda)
{
    const Operands o = Take(P, i, j, lambda);
    double sum = 0;
    for (int k = 0; k < o.n; ++k) sum += std::fabs(double(o.x[k]) - o.y[k]) * InverseRoot(o.lambda[k]);
    return sum;
}

// Euclidean distance with each squared difference divided by its eigenvalue; a difference of 2
// with eigenvalue 4 adds 1 before the root.
double distance_mahl2(const matrix* P, int i, int j, const matrix* lambda)
{
    const Operands o = Take(P, i, j, lambda);
    double sum = 0;
    for (int k = 0; k < o.n; ++k) {
        const double d = double(o.x[k]) - o.y[k];
        sum += d * d * Inverse(o.lambda[k]);
    }
    return std::sqrt(sum);
}

// Squared differences weighted by the eigenvalue to the power 0.2 and summed in float: eigenvalue
// 32 weighs 2, so a difference of 3 adds 18.
double distance_ldasoft(const matrix* P, int i, int j, const matrix* lambda)
{
    const Operands o = Take(P, i, j, lambda);
    float sum = 0;
    for (int k = 0; k < o.n; ++k) {
        const double d = static_cast<float>(o.x[k] - o.y[k]);
        sum = static_cast<float>(sum + std::pow(double(o.lambda[k]), 0.2) * d * d);
    }
    return sum;
}

// Selects a measure by number, 0 to 9 in the order above; any other number gives 0. Measures 0 to
// 3 ignore lambda.
double distance_measure(const matrix* P, int i, int j, const matrix* lambda, int measure)
{
    switch (measure) {
    case 0: return distance_cityblock(P, i, j);
    case 1: return distance_euclidean(P, i, j);
    case 2: return distance_covariance(P, i, j);
    case 3: return distance_correlation(P, i, j);
    case 4: return distance_mahcosine(P, i, j, lambda);
    case 5: return distance_yamborangle(P, i, j, lambda);
    case 6: return distance_yambordistance(P, i, j, lambda);
    case 7: return distance_mahl1(P, i, j, lambda);
    case 8: return distance_mahl2(P, i, j, lambda);
    case 9: return distance_ldasoft(P, i, j, lambda);
    default: return 0;
    }
}
