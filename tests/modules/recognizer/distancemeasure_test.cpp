/*
 * Checks distance_measure against formulas recomputed in double from the fixed four-component
 * vectors kX and kY and the weights kLambda. Projections stores the two vectors as columns 0 and 1
 * of an n-by-2 float matrix, Eigenvalues stores the weights as an n-by-1 column, and Sum adds a
 * per-component term over the vectors. The first test compares all ten measure indices in both
 * argument orders, the self-distance of measures 2 to 4, and the result for out-of-range indices;
 * the second covers zero and one component.
 */
#include "modules/recognizer/distancemeasure.h"
#include "tests/modules/recognizer/recognizertestdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace MatrixSpace;
using Owned = std::unique_ptr<matrix, MatrixDeleter>;

namespace {

// Both vectors are nonzero and unequal, so no cosine or correlation term below divides by zero.
const std::vector<double> kX = {1.5, -2.0, 0.25, 3.0};
const std::vector<double> kY = {0.5, -1.0, 1.25, 2.0};
// All weights are positive, so the 1 / l and sqrt(l) terms stay finite.
const std::vector<double> kLambda = {9.0, 4.0, 1.0, 0.25};

Owned Projections(int n)
{
    Owned P(NewMatrix(n, 2));
    for (int k = 0; k < n; ++k) {
        // The matrix holds floats while the expected values use the doubles, which is why the
        // comparisons allow a relative tolerance.
        P->colPtr[0][k] = float(kX[k]);
        P->colPtr[1][k] = float(kY[k]);
    }
    return P;
}

Owned Eigenvalues(int n)
{
    Owned l(NewMatrix(n, 1));
    for (int k = 0; k < n; ++k) l->data[k] = float(kLambda[k]);
    return l;
}

// Sum always runs over all four entries of kX, whatever n was given to Projections, so its results
// match only Projections(4).
double Sum(const std::function<double(double x, double y, double l)>& term)
{
    double s = 0;
    for (size_t k = 0; k < kX.size(); ++k) s += term(kX[k], kY[k], kLambda[k]);
    return s;
}

}  // namespace

TEST(DistanceMeasure, EachMeasureByIndex)
{
    const double xx = Sum([](double x, double, double) { return x * x; });
    const double yy = Sum([](double, double y, double) { return y * y; });
    const double xy = Sum([](double x, double y, double) { return x * y; });
    // Means of the components: mx = (1.5 - 2.0 + 0.25 + 3.0) / 4 = 0.6875, and my is also 0.6875.
    const double mx = Sum([](double x, double, double) { return x; }) / 4;
    const double my = Sum([](double, double y, double) { return y; }) / 4;
    const double cov = Sum([&](double x, double y, double) { return (x - mx) * (y - my); });
    const double vx = Sum([&](double x, double, double) { return (x - mx) * (x - mx); });
    const double vy = Sum([&](double, double y, double) { return (y - my) * (y - my); });
    const double uu = Sum([](double x, double, double l) { return x * x / l; });
    const double vv = Sum([](double, double y, double l) { return y * y / l; });
    const double uv = Sum([](double x, double y, double l) { return x * y / l; });
    // Entry m is the expected value of measure m: 0 city-block, 1 Euclidean, 2 one minus cosine, 3
    // one minus correlation, 4 negative cosine after dividing by lambda, and 5 to 9
    // lambda-weighted forms.
    const double want[10] = {
        Sum([](double x, double y, double) { return std::fabs(x - y); }),
        std::sqrt(Sum([](double x, double y, double) { return (x - y) * (x - y); })),
        1 - xy / std::sqrt(xx * yy),
        1 - cov / std::sqrt(vx * vy),
        -uv / std::sqrt(uu * vv),
        -Sum([&](double x, double y, double l) { return x * y / std::sqrt(l) / std::sqrt(xx * yy); }),
        -Sum([](double x, double y, double l) { return x * y / l; }),
        Sum([](double x, double y, double l) { return std::fabs(x - y) / std::sqrt(l); }),
        std::sqrt(Sum([](double x, double y, double l) { return (x - y) * (x - y) / l; })),
        Sum([](double x, double y, double l) { return std::pow(l, 0.2) * (x - y) * (x - y); }),
    };
    Owned P = Projections(4), lambda = Eigenvalues(4);
    for (int m = 0; m < 10; ++m) {
        // The tolerance is 1e-6 relative to the expected value, but never below 1e-6 absolute.
        EXPECT_NEAR(distance_measure(P.get(), 0, 1, lambda.get(), m), want[m], 1e-6 * std::max(1.0, std::fabs(want[m])))
            << "measure " << m;
        // Every measure is symmetric in its two projections.
        EXPECT_NEAR(distance_measure(P.get(), 1, 0, lambda.get(), m), want[m], 1e-6 * std::max(1.0, std::fabs(want[m])))
            << "measure " << m;
    }
    // Cosine-like measures of a projection with itself reach their minimum.
    EXPECT_NEAR(distance_measure(P.get(), 0, 0, lambda.get(), 2), 0.0, 1e-7);
    EXPECT_NEAR(distance_measure(P.get(), 0, 0, lambda.get(), 3), 0.0, 1e-7);
    EXPECT_NEAR(distance_measure(P.get(), 0, 0, lambda.get(), 4), -1.0, 1e-6);
    // Out-of-range indices, negative ones included, give exactly 0 rather than a distance.
    for (int m : {-1, 10, 12}) EXPECT_EQ(distance_measure(P.get(), 0, 1, lambda.get(), m), 0.0);
}

TEST(DistanceMeasure, DegenerateProjections)
{
    // With zero components every measure is an empty sum and gives exactly 0.
    Owned none = Projections(0), noLambda = Eigenvalues(0);
    for (int m = 0; m < 10; ++m) EXPECT_EQ(distance_measure(none.get(), 0, 1, noLambda.get(), m), 0.0) << m;
    // One component: correlation divides by zero.
    Owned one = Projections(1), oneLambda = Eigenvalues(1);
    // The check is only that the result is not finite, whether infinity or NaN.
    EXPECT_FALSE(std::isfinite(distance_measure(one.get(), 0, 1, oneLambda.get(), 3)));
}
