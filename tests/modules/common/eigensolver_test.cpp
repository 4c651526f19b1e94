#include "modules/common/matrix/eigensolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace MatrixSpace;

namespace {

struct MatrixDeleter {
    void operator()(matrix* m) const { FreeMatrix(m); }
};
using Owned = std::unique_ptr<matrix, MatrixDeleter>;

struct Decomposition {
    Owned V, lambda;
};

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

}  // namespace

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
    Decomposition d = RunJacobi({{2, 1}, {1, 2}});
    EXPECT_NEAR(d.lambda->colPtr[0][0], 3.0f, 1e-6);
    EXPECT_NEAR(d.lambda->colPtr[0][1], 1.0f, 1e-6);
    EXPECT_NEAR(d.V->colPtr[0][0], d.V->colPtr[0][1], 1e-6);  // column 0 along (1, 1)
    EXPECT_NEAR(std::fabs(d.V->colPtr[0][0]), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(d.V->colPtr[1][0], -d.V->colPtr[1][1], 1e-6);  // column 1 along (1, -1)
}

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
        CEigenSolver::Jacobi(work.get(), V.get(), lambda.get(), n, 0.0f);
        const float* l = lambda->colPtr[0];
        double worst = 0, worstOrtho = 0;
        for (int k = 0; k < n; ++k) {
            if (k) {
                EXPECT_GE(std::fabs(l[k - 1]), std::fabs(l[k])) << "n " << n;
            }
            for (int i = 0; i < n; ++i) {
                double av = 0;  // (A V)(i, k) against (V Lambda)(i, k)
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
        EXPECT_EQ(diag, sorted);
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
        const double off = std::sqrt(2 * sum);
        Owned V(NewMatrix(n, n)), lambda(NewMatrix(n, 1));
        CEigenSolver::Jacobi(A.get(), V.get(), lambda.get(), n, 0.001f);
        double largest = 0;
        for (int c = 0; c < n; ++c)
            for (int r = c + 1; r < n; ++r) largest = std::max(largest, double(std::fabs(A->colPtr[c][r])));
        EXPECT_LT(largest, 0.001 * off) << "n " << n;
        EXPECT_GT(largest, 0.0) << "n " << n;  // it does stop early, at this tolerance
    }
}

TEST(EigenSolver, KeepsTheLeadingEigenvectorsAsColumns)
{
    Owned A(NewMatrix(2, 2));
    A->colPtr[0][0] = 2, A->colPtr[1][0] = 1, A->colPtr[0][1] = 1, A->colPtr[1][1] = 2;
    CEigenSolver solver;
    ASSERT_TRUE(solver.Compute(A.get(), 1));
    EigenResult r{};
    solver.GetResult(&r);
    Owned vectors(r.vectors), values(r.values);
    EXPECT_EQ(r.count, 1);
    ASSERT_EQ(vectors->rows, 2);
    ASSERT_EQ(vectors->cols, 1);
    EXPECT_NEAR(values->colPtr[0][0], 3.0f, 1e-6);
    // The eigenvector of 3, (0.707, 0.707) up to sign, not the first row of V.
    EXPECT_NEAR(std::fabs(vectors->colPtr[0][0]), 0.70710678f, 1e-6);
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
        ASSERT_TRUE(solver.Compute(work.get(), 4));
        solver.GetResult(&r);
    }  // the solver releases its own copy; ours stays valid
    Owned vectors(r.vectors), values(r.values);
    EXPECT_EQ(r.count, 4);
    ASSERT_EQ(vectors->rows, n);
    ASSERT_EQ(vectors->cols, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(values->colPtr[0][k], lambda->colPtr[0][k]);
        for (int i = 0; i < n; ++i) EXPECT_EQ(vectors->colPtr[k][i], V->colPtr[k][i]);
    }
}

TEST(EigenSolver, RefusesCountsOutsideTheMatrix)
{
    std::mt19937 rng(5);
    for (int count : {0, -1, 4}) {
        Owned A = RandomSymmetric(3, rng);
        CEigenSolver solver;
        EXPECT_FALSE(solver.Compute(A.get(), count)) << count;
        EigenResult r{};
        solver.GetResult(&r);
        EXPECT_EQ(r.count, 0);
        EXPECT_EQ(r.vectors, nullptr);
        EXPECT_EQ(r.values, nullptr);
    }
}
