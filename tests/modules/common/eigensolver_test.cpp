/*
 * Tests the Jacobi eigen-decomposition of a symmetric float matrix stored by columns, with
 * colPtr[c][r] being row r of column c. CEigenSolver::Jacobi overwrites A, writes eigenvectors as
 * the columns of V, and writes eigenvalues to an n by 1 matrix sorted by falling magnitude.
 * PlainJacobi is an element-at-a-time reference that the solver must match bit for bit, and
 * JacobiRotateToDiagonal must give the same result at every lane width. Compute and GetResult hand
 * back the leading pairs as matrices the caller then owns.
 */
#include "modules/common/matrix/eigensolver.h"
#include "modules/common/matrix/jacobisweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace MatrixSpace;

namespace {

// Lets std::unique_ptr release matrices through FreeMatrix.
struct MatrixDeleter {
    void operator()(matrix* m) const { FreeMatrix(m); }
};
using Owned = std::unique_ptr<matrix, MatrixDeleter>;

struct Decomposition {
    Owned V, lambda;
};

// Copies the row-wise input into column storage and returns an n by n V and an n by 1 lambda; A
// itself is destroyed on return.
Decomposition RunJacobi(const std::vector<std::vector<float>>& rows, float eps = 0.001f)
{
    const int n = int(rows.size());
    Owned A(NewMatrix(n, n));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) A->colPtr[c][r] = rows[r][c];
    Decomposition d{Owned(NewMatrix(n, n)), Owned(NewMatrix(n, 1))};
    CEigenSolver::Jacobi(A.get(), d.V.get(), d.lambda.get(), n, eps);
    return d;
}

Owned RandomSymmetric(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    Owned A(NewMatrix(n, n));
    for (int c = 0; c < n; ++c)
        for (int r = c; r < n; ++r) A->colPtr[c][r] = A->colPtr[r][c] = u(rng);
    return A;
}

// The routine written out plainly: only the lower triangle is the matrix,
// element (i, j), i < j, read and written at row j of column i; one rotation
// after the other, every element touched one at a time.
void PlainJacobi(matrix* A, matrix* V, matrix* lambda, int n, float eps)
{
    // A tolerance below 1e-7, zero included, is raised to 1e-7.
    if (eps < 1e-7f) eps = 1e-7f;
    // Off-diagonal pairs live below the diagonal, and (i, i) maps to colPtr[i][i].
    auto at = [&](int i, int j) -> float& { return i < j ? A->colPtr[i][j] : A->colPtr[j][i]; };
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) V->colPtr[c][r] = r == c ? 1.0f : 0.0f;
    // The start norm sums the elements above the diagonal and doubles the sum, which counts each
    // pair twice; this equals the lower triangle only for symmetric input.
    double sum = 0;
    for (int c = 1; c < n; ++c)
        for (int r = 0; r < c; ++r) sum += double(A->colPtr[c][r]) * double(A->colPtr[c][r]);
    const double off = std::sqrt(2 * sum);
    const double stop = double(eps) * off / n;
    // The threshold starts at off/n and shrinks by n squared per pass; a zero off-diagonal (off 0,
    // stop 0) skips every rotation and leaves V as the identity.
    for (double t = off / n; off > stop; t = t / n / n) {
        // Within one threshold, sweeps repeat until none rotates.
        for (bool rotated = true; rotated;) {
            rotated = false;
            for (int p = 0; p < n - 1; ++p) {
                for (int q = p + 1; q < n; ++q) {
                    // The negated test also skips a NaN element.
                    if (!(std::fabs(at(p, q)) >= t)) continue;
                    rotated = true;
                    const double app = at(p, p), aqq = at(q, q), apq = at(p, q);
                    const double y = (app - aqq) * 0.5;
                    // w is apq over the pair's radius, its sign set by y; s comes from w by the
                    // half-angle formula and c from s.
                    double w = -apq / std::sqrt(apq * apq + y * y);
                    if (y < 0) w = -w;
                    const double s = w / std::sqrt(2 * (1 + std::sqrt(1 - w * w)));
                    const double c = std::sqrt(1 - s * s);
                    const double c2 = c * c, s2 = s * s, sc2 = 2 * apq * s * c;
                    // Rows p and q themselves are left out because their diagonal and pivot
                    // elements are set below from the saved app, aqq and apq.
                    for (int i = 0; i < n; ++i) {
                        if (i == p || i == q) continue;
                        const double x = at(i, p), z = at(i, q);
                        at(i, p) = float(x * c - z * s);
                        at(i, q) = float(x * s + z * c);
                    }
                    at(p, p) = float(app * c2 + aqq * s2 - sc2);
                    at(q, q) = float(app * s2 + aqq * c2 + sc2);
                    // The pivot is set to exactly zero rather than to its rounded value.
                    at(p, q) = 0.0f;
                    for (int i = 0; i < n; ++i) {
                        const double x = V->colPtr[p][i], z = V->colPtr[q][i];
                        V->colPtr[p][i] = float(x * c - z * s);
                        V->colPtr[q][i] = float(x * s + z * c);
                    }
                }
            }
        }
        // The pass whose next threshold would reach stop is the last.
        if (!(t / n > stop)) break;
    }
    float* l = lambda->colPtr[0];
    for (int k = 0; k < n; ++k) l[k] = A->colPtr[k][k];
    // This is a selection sort on magnitude. The strict > keeps the first of equal magnitudes, and
    // each exchange carries its V column along. For example, {2, 2, 5} becomes {5, 2, 2} by one
    // swap of positions 0 and 2, and column 1 never moves.
    for (int k = 0; k < n; ++k) {
        int m = k;
        for (int j = k + 1; j < n; ++j)
            if (std::fabs(l[j]) > std::fabs(l[m])) m = j;
        if (m != k) {
            std::swap(l[k], l[m]);
            for (int i = 0; i < n; ++i) std::swap(V->colPtr[k][i], V->colPtr[m][i]);
        }
    }
}

}  // namespace

// The off-diagonal norm is zero, so no rotation runs and the results are exact. Only the sort's
// exchanges decide the outcome, so equality is checked exactly.
TEST(Jacobi, DiagonalInputsAreOrderedByMagnitudeWithTheirColumns)
{
    // Each case: diagonal in, eigenvalues out, and for each output k the
    // position of the unit vector in column k of V.
    const struct {
        std::vector<float> diagonal;
        std::vector<float> values;
        std::vector<int> unitAt;
    } cases[] = {
        {{4}, {4}, {0}},
        {{1, -7, 3}, {-7, 3, 1}, {1, 2, 0}},
        {{3, -5, 5}, {-5, 5, 3}, {1, 2, 0}},  // ties keep the first found
        {{2, 2, 5}, {5, 2, 2}, {2, 1, 0}},    // exchanges, not diagonal order
        {{0, 0}, {0, 0}, {0, 1}},
    };
    for (const auto& c : cases) {
        const int n = int(c.diagonal.size());
        std::vector<std::vector<float>> rows(n, std::vector<float>(n, 0.0f));
        for (int i = 0; i < n; ++i) rows[i][i] = c.diagonal[i];
        Decomposition d = RunJacobi(rows);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(d.lambda->colPtr[0][k], c.values[k]) << "case " << c.diagonal.size() << " k " << k;
            for (int i = 0; i < n; ++i) EXPECT_EQ(d.V->colPtr[k][i], i == c.unitAt[k] ? 1.0f : 0.0f);
        }
    }
}

TEST(Jacobi, TwoByTwo)
{
    // For [[2, 1], [1, 2]] the eigenvalues are 3 and 1, with eigenvectors along (1, 1) and (1,
    // -1).
    Decomposition d = RunJacobi({{2, 1}, {1, 2}});
    EXPECT_NEAR(d.lambda->colPtr[0][0], 3.0f, 1e-6);
    EXPECT_NEAR(d.lambda->colPtr[0][1], 1.0f, 1e-6);
    EXPECT_NEAR(d.V->colPtr[0][0], d.V->colPtr[0][1], 1e-6);  // column 0 along (1, 1)
    EXPECT_NEAR(std::fabs(d.V->colPtr[0][0]), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(d.V->colPtr[1][0], -d.V->colPtr[1][1], 1e-6);  // column 1 along (1, -1)
}

// Both runs use the raised tolerance of 1e-7, so every element must agree exactly.
TEST(Jacobi, ZeroToleranceActsAsTheSmallestOne)
{
    std::mt19937 rng(7);
    Owned A = RandomSymmetric(12, rng);
    Owned B(CopyMatrix(A.get()));
    Owned V0(NewMatrix(12, 12)), V1(NewMatrix(12, 12)), l0(NewMatrix(12, 1)), l1(NewMatrix(12, 1));
    CEigenSolver::Jacobi(A.get(), V0.get(), l0.get(), 12, 0.0f);
    CEigenSolver::Jacobi(B.get(), V1.get(), l1.get(), 12, 1e-7f);
    for (int i = 0; i < 144; ++i) EXPECT_EQ(V0->data[i], V1->data[i]);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(l0->data[i], l1->data[i]);
}

TEST(Jacobi, RandomSymmetricMatricesDecompose)
{
    std::mt19937 rng(2024);
    for (int n : {2, 3, 5, 17, 40, 101}) {
        Owned A = RandomSymmetric(n, rng);
        Owned work(CopyMatrix(A.get()));
        Owned V(NewMatrix(n, n)), lambda(NewMatrix(n, 1));
        // The tolerance is zero here, so it is raised to 1e-7.
        CEigenSolver::Jacobi(work.get(), V.get(), lambda.get(), n, 0.0f);
        const float* l = lambda->colPtr[0];
        double worst = 0, worstOrtho = 0;
        for (int k = 0; k < n; ++k) {
            if (k) {
                EXPECT_GE(std::fabs(l[k - 1]), std::fabs(l[k])) << "n " << n;
            }
            for (int i = 0; i < n; ++i) {
                double av = 0;  // (A V)(i, k) against (V Lambda)(i, k)
                // A still holds the original matrix; only the copy in work was rotated.
                for (int j = 0; j < n; ++j) av += double(A->colPtr[j][i]) * V->colPtr[k][j];
                worst = std::max(worst, std::fabs(av - double(V->colPtr[k][i]) * l[k]));
                double vv = 0;  // (V'V)(i, k)
                for (int j = 0; j < n; ++j) vv += double(V->colPtr[i][j]) * V->colPtr[k][j];
                worstOrtho = std::max(worstOrtho, std::fabs(vv - (i == k ? 1.0 : 0.0)));
            }
        }
        // Float rounding grows with n and the matrix norm (about sqrt(n) here).
        EXPECT_LT(worst, 2e-6 * n) << "n " << n;
        EXPECT_LT(worstOrtho, 1e-6 * n) << "n " << n;
        // The work matrix ends with the eigenvalues on its diagonal.
        std::vector<float> diag(n), sorted(l, l + n);
        for (int i = 0; i < n; ++i) diag[i] = work->colPtr[i][i];
        std::sort(diag.begin(), diag.end());
        std::sort(sorted.begin(), sorted.end());
        // The eigenvalues are copied from the work diagonal, so the two sorted lists agree
        // exactly.
        EXPECT_EQ(diag, sorted);
    }
}

TEST(Jacobi, SameRotationsAsThePlainRoutineBitForBit)
{
    // Sizes around the vector widths and their tails; random entries, and a
    // centred Gram matrix (one eigenvalue zero, clusters of close ones) like
    // the recognizer's. Both must round every element exactly alike.
    std::mt19937 rng(31);
    std::vector<Owned> inputs;
    for (int n : {1, 2, 3, 7, 8, 9, 16, 17, 31, 33, 64, 101}) inputs.push_back(RandomSymmetric(n, rng));
    for (int n : {12, 40}) {
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        // Each of the n rows is a 50-value sample.
        std::vector<std::vector<double>> x(n, std::vector<double>(50));
        for (auto& v : x)
            for (double& e : v) e = u(rng);
        for (int k = 0; k < 50; ++k) {  // centre the samples
            double mean = 0;
            for (auto& v : x) mean += v[k] / n;
            // After centring, the samples sum to zero, so the Gram matrix is singular.
            for (auto& v : x) v[k] -= mean;
        }
        Owned A(NewMatrix(n, n));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                double dot = 0;
                for (int k = 0; k < 50; ++k) dot += x[i][k] * x[j][k];
                A->colPtr[j][i] = float(dot);
            }
        inputs.push_back(std::move(A));
    }
    for (const Owned& A : inputs) {
        const int n = A->rows;
        Owned a(CopyMatrix(A.get())), b(CopyMatrix(A.get()));
        Owned Va(NewMatrix(n, n)), Vb(NewMatrix(n, n)), la(NewMatrix(n, 1)), lb(NewMatrix(n, 1));
        // Each method gets its own copy of A, because both overwrite it.
        CEigenSolver::Jacobi(a.get(), Va.get(), la.get(), n, 0.001f);
        PlainJacobi(b.get(), Vb.get(), lb.get(), n, 0.001f);
        EXPECT_EQ(std::memcmp(la->data, lb->data, sizeof(float) * n), 0) << "n " << n;
        EXPECT_EQ(std::memcmp(Va->data, Vb->data, sizeof(float) * n * n), 0) << "n " << n;
        // Only the diagonal is compared, since PlainJacobi zeroes pivots through at() and may
        // leave the other triangle differing.
        for (int k = 0; k < n; ++k) EXPECT_EQ(a->colPtr[k][k], b->colPtr[k][k]) << "n " << n << " k " << k;
    }
}

TEST(Jacobi, EveryVectorWidthRotatesAlike)
{
    // Each instruction set the processor has runs its own build of the
    // loops; all must leave A and V exactly as the narrowest does.
    std::mt19937 rng(41);
    for (int n : {5, 16, 23, 40, 67}) {
        Owned A = RandomSymmetric(n, rng);
        Owned first(CopyMatrix(A.get())), firstV(NewMatrix(n, n));
        // Two lanes is the reference; builds of 4 and 8 lanes must leave A and V byte for byte the
        // same.
        JacobiRotateToDiagonal(first.get(), firstV.get(), n, 0.001f, 2);
        for (int lanes : {4, 8}) {
            Owned a(CopyMatrix(A.get())), V(NewMatrix(n, n));
            JacobiRotateToDiagonal(a.get(), V.get(), n, 0.001f, lanes);
            EXPECT_EQ(std::memcmp(a->data, first->data, sizeof(float) * n * n), 0) << "n " << n << " lanes " << lanes;
            EXPECT_EQ(std::memcmp(V->data, firstV->data, sizeof(float) * n * n), 0) << "n " << n << " lanes " << lanes;
        }
    }
}

TEST(Jacobi, StopsOnceTheOffDiagonalIsBelowTheTolerance)
{
    // With tolerance eps the last, rotation-free sweep used a threshold of at
    // most eps times the initial off-diagonal norm; every element left is below it.
    std::mt19937 rng(11);
    for (int n : {3, 17, 60}) {
        Owned A = RandomSymmetric(n, rng);
        double sum = 0;
        for (int c = 1; c < n; ++c)
            for (int r = 0; r < c; ++r) sum += double(A->colPtr[c][r]) * A->colPtr[c][r];
        // The initial off-diagonal norm is taken before Jacobi overwrites A.
        const double off = std::sqrt(2 * sum);
        Owned V(NewMatrix(n, n)), lambda(NewMatrix(n, 1));
        CEigenSolver::Jacobi(A.get(), V.get(), lambda.get(), n, 0.001f);
        double largest = 0;
        for (int c = 0; c < n; ++c)
            for (int r = c + 1; r < n; ++r) largest = std::max(largest, double(std::fabs(A->colPtr[c][r])));
        EXPECT_LT(largest, 0.001 * off) << "n " << n;
        // A nonzero remainder shows the loop stopped at the tolerance instead of running to exact
        // zeros.
        EXPECT_GT(largest, 0.0) << "n " << n;  // it does stop early, at this tolerance
    }
}

TEST(EigenSolver, KeepsTheLeadingEigenvectorsAsColumns)
{
    Owned A(NewMatrix(2, 2));
    A->colPtr[0][0] = 2, A->colPtr[1][0] = 1, A->colPtr[0][1] = 1, A->colPtr[1][1] = 2;
    CEigenSolver solver;
    // A count of 1 asks for only the largest pair.
    ASSERT_TRUE(solver.Compute(A.get(), 1));
    EigenResult r{};
    solver.GetResult(&r);
    // The caller owns the result matrices and frees them here.
    Owned vectors(r.vectors), values(r.values);
    EXPECT_EQ(r.count, 1);
    ASSERT_EQ(vectors->rows, 2);
    ASSERT_EQ(vectors->cols, 1);
    EXPECT_NEAR(values->colPtr[0][0], 3.0f, 1e-6);
    // The eigenvector of 3, (0.707, 0.707) up to sign, not the first row of V.
    EXPECT_NEAR(std::fabs(vectors->colPtr[0][0]), 0.70710678f, 1e-6);
    // The two components must be exactly equal, not just close.
    EXPECT_EQ(vectors->colPtr[0][0], vectors->colPtr[0][1]);
}

TEST(EigenSolver, ResultIsADeepCopyOfTheLeadingPairs)
{
    std::mt19937 rng(3);
    const int n = 9;
    Owned A = RandomSymmetric(n, rng);
    Owned forJacobi(CopyMatrix(A.get())), V(NewMatrix(n, n)), lambda(NewMatrix(n, 1));
    CEigenSolver::Jacobi(forJacobi.get(), V.get(), lambda.get(), n, 0.001f);

    EigenResult r{};
    {
        CEigenSolver solver;
        Owned work(CopyMatrix(A.get()));
        // Compute receives its own copy, so A stays intact.
        ASSERT_TRUE(solver.Compute(work.get(), 4));
        solver.GetResult(&r);
    }  // the solver releases its own copy; ours stays valid
    Owned vectors(r.vectors), values(r.values);
    EXPECT_EQ(r.count, 4);
    ASSERT_EQ(vectors->rows, n);
    ASSERT_EQ(vectors->cols, 4);
    for (int k = 0; k < 4; ++k) {
        // The first four pairs equal Jacobi at tolerance 0.001 exactly.
        EXPECT_EQ(values->colPtr[0][k], lambda->colPtr[0][k]);
        for (int i = 0; i < n; ++i) EXPECT_EQ(vectors->colPtr[k][i], V->colPtr[k][i]);
    }
}

TEST(EigenSolver, RefusesCountsOutsideTheMatrix)
{
    std::mt19937 rng(5);
    // Zero, negative, and larger-than-n counts are all refused; here n is 3.
    for (int count : {0, -1, 4}) {
        Owned A = RandomSymmetric(3, rng);
        CEigenSolver solver;
        EXPECT_FALSE(solver.Compute(A.get(), count)) << count;
        EigenResult r{};
        solver.GetResult(&r);
        // After a refused Compute, GetResult reports no pairs and null matrices.
        EXPECT_EQ(r.count, 0);
        EXPECT_EQ(r.vectors, nullptr);
        EXPECT_EQ(r.values, nullptr);
    }
}
