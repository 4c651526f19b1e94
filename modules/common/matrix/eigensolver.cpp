#include "modules/common/matrix/eigensolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace MatrixSpace;

CEigenSolverImpl::CEigenSolverImpl() : m_result(new EigenResult{0, 0, nullptr, nullptr}), m_ownsResult(false) {}

CEigenSolverImpl::~CEigenSolverImpl()
{
    if (m_ownsResult) {
        FreeMatrix(m_result->values);
        FreeMatrix(m_result->vectors);
    }
    delete m_result;
}

void CEigenSolverImpl::Keep(int dim, int count, matrix* vectors, matrix* values)
{
    if (m_ownsResult) {
        FreeMatrix(m_result->values);
        FreeMatrix(m_result->vectors);
    }
    *m_result = EigenResult{dim, count, vectors, values};
    m_ownsResult = true;
}

namespace {

// A sweep count no convergent decomposition comes near; it only keeps a
// pathological input from spinning a worker thread forever.
constexpr int kMaxSweeps = 1000;

// x c - z s and x s + z c down two columns, in double, stored as floats.
__attribute__((always_inline)) inline void RotateColumns(float* a, float* b, int n, double c, double s)
{
    for (int i = 0; i < n; ++i) {
        const double x = a[i];
        const double z = b[i];
        a[i] = static_cast<float>(x * c - z * s);
        b[i] = static_cast<float>(x * s + z * c);
    }
}

// Rotates the pair (p, q), p < q, of the symmetric matrix A held in full: the
// pairs (i, p) and (i, q) are updated down columns p and q, which are
// contiguous. Row q of every column is mirrored at once, as the following
// rotations of this p read whole columns; row p only needs to be right once
// all rotations of p are done (Sweep mirrors it then), because they read
// pair (p, q) from column p and overwrite row p of column q.
__attribute__((always_inline)) inline void Rotate(matrix* A, matrix* V, int n, int p, int q)
{
    float* colp = A->colPtr[p];
    float* colq = A->colPtr[q];
    const double app = colp[p];
    const double aqq = colq[q];
    const double apq = colp[q];

    const double y = (app - aqq) * 0.5;
    double w = -apq / std::sqrt(apq * apq + y * y);
    if (y < 0) w = -w;
    const double s = w / std::sqrt(2 * (1 + std::sqrt(1 - w * w)));
    const double c = std::sqrt(1 - s * s);
    const double c2 = c * c;
    const double s2 = s * s;
    const double sc2 = 2 * apq * s * c;

    // Rows p and q of the two columns are overwritten just below.
    RotateColumns(colp, colq, n, c, s);
    colp[p] = static_cast<float>(app * c2 + aqq * s2 - sc2);
    colq[q] = static_cast<float>(app * s2 + aqq * c2 + sc2);
    colp[q] = 0.0f;
    colq[p] = 0.0f;
    float* rowq = A->data + q;
    for (size_t i = 0; i < size_t(n); ++i) rowq[i * n] = colq[i];

    RotateColumns(V->colPtr[p], V->colPtr[q], n, c, s);
}

// One cyclic sweep over the pairs whose element reaches the threshold t.
__attribute__((always_inline)) inline bool SweepBody(matrix* A, matrix* V, int n, double t)
{
    bool rotated = false;
    for (int p = 0; p < n - 1; ++p) {
        const float* colp = A->colPtr[p];
        bool rotatedP = false;
        for (int q = p + 1; q < n; ++q) {
            if (std::fabs(colp[q]) >= t) {
                Rotate(A, V, n, p, q);
                rotatedP = true;
            }
        }
        if (rotatedP) {
            float* rowp = A->data + p;
            for (size_t i = 0; i < size_t(n); ++i) rowp[i * n] = colp[i];
            rotated = true;
        }
    }
    return rotated;
}

__attribute__((target("avx2"))) bool SweepAvx2(matrix* A, matrix* V, int n, double t) { return SweepBody(A, V, n, t); }
bool SweepPlain(matrix* A, matrix* V, int n, double t) { return SweepBody(A, V, n, t); }

// The same arithmetic either way; AVX2 only widens the column loops.
bool Sweep(matrix* A, matrix* V, int n, double t)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? SweepAvx2(A, V, n, t) : SweepPlain(A, V, n, t);
}

}  // namespace

void CEigenSolver::Jacobi(matrix* A, matrix* V, matrix* lambda, int n, float eps)
{
    if (eps < 1e-7f) eps = 1e-7f;

    for (int c = 0; c < n; ++c) {
        std::memset(V->colPtr[c], 0, size_t(n) * sizeof(float));
        V->colPtr[c][c] = 1.0f;
    }
    double sum = 0;
    for (int c = 1; c < n; ++c)
        for (int r = 0; r < c; ++r) sum += double(A->colPtr[c][r]) * double(A->colPtr[c][r]);
    const double off = std::sqrt(2 * sum);

    // The lower triangle is the matrix from here on; mirror it so that the
    // rotations can work on whole columns.
    for (int c = 0; c < n; ++c)
        for (int r = c + 1; r < n; ++r) A->colPtr[r][c] = A->colPtr[c][r];

    const double stop = double(eps) * off / n;
    if (off > stop) {
        double t = off / n;
        int sweeps = 0;
        for (;;) {
            while (Sweep(A, V, n, t) && ++sweeps < kMaxSweeps) {}
            if (t / n > stop && sweeps < kMaxSweeps)
                t = t / n / n;
            else
                break;
        }
    }

    for (int k = 0; k < n; ++k) lambda->colPtr[0][k] = A->colPtr[k][k];

    float* l = lambda->colPtr[0];
    for (int k = 0; k < n; ++k) {
        int m = k;
        for (int j = k + 1; j < n; ++j)
            if (std::fabs(l[j]) > std::fabs(l[m])) m = j;
        if (m != k) {
            std::swap(l[k], l[m]);
            std::swap_ranges(V->colPtr[k], V->colPtr[k] + n, V->colPtr[m]);
        }
    }
}

bool CEigenSolver::Compute(matrix* A, int count)
{
    if (!A || A->rows != A->cols) return false;
    const int n = A->rows;
    if (count < 1 || count > n) return false;

    matrix* V = NewMatrix(n, n);
    matrix* lambda = NewMatrix(n, 1);
    matrix* vectors = nullptr;
    matrix* values = nullptr;
    if (V && lambda) {
        Jacobi(A, V, lambda, n, 0.001f);
        vectors = CopyColumns(V, 1, count);
        values = CopyRows(lambda, 1, count);
    }
    FreeMatrix(V);
    FreeMatrix(lambda);
    if (!vectors || !values) {
        FreeMatrix(vectors);
        FreeMatrix(values);
        return false;
    }

    m_impl.Keep(n, count, vectors, values);
    return true;
}

void CEigenSolver::GetResult(EigenResult* out) const
{
    const EigenResult* r = m_impl.m_result;
    out->dim = r->dim;
    out->count = r->count;
    out->values = CopyMatrix(r->values);
    out->vectors = CopyMatrix(r->vectors);
    if ((r->values && !out->values) || (r->vectors && !out->vectors)) {
        FreeMatrix(out->values);
        FreeMatrix(out->vectors);
        out->values = nullptr;
        out->vectors = nullptr;
    }
}
