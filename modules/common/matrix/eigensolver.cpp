/*
 * Decomposes a symmetric matrix by rotating it to diagonal form, then reads the eigenvalues off
 * the diagonal and sorts them, together with their vector columns, by magnitude. Compute keeps the
 * leading count pairs and hands them to CEigenSolverImpl, which owns them and releases the
 * previous pair set. GetResult gives callers deep copies, so the kept matrices are never shared.
 */
#include "modules/common/matrix/eigensolver.h"

#include "modules/common/matrix/jacobisweep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace MatrixSpace;

// Starts with an empty result that it does not own, so the destructor frees only the struct.
CEigenSolverImpl::CEigenSolverImpl() : m_result(new EigenResult{0, 0, nullptr, nullptr}), m_ownsResult(false) {}

CEigenSolverImpl::~CEigenSolverImpl()
{
    if (m_ownsResult) {
        FreeMatrix(m_result->values);
        FreeMatrix(m_result->vectors);
    }
    delete m_result;
}

// Frees the previously owned matrices before overwriting them; from here on, the passed matrices
// belong to this object.
void CEigenSolverImpl::Keep(int dim, int count, matrix* vectors, matrix* values)
{
    if (m_ownsResult) {
        FreeMatrix(m_result->values);
        FreeMatrix(m_result->vectors);
    }
    *m_result = EigenResult{dim, count, vectors, values};
    m_ownsResult = true;
}

void CEigenSolver::Jacobi(matrix* A, matrix* V, matrix* lambda, int n, float eps)
{
    JacobiRotateToDiagonal(A, V, n, eps);
    // After the rotations, A's diagonal holds the eigenvalues.
    for (int k = 0; k < n; ++k) lambda->colPtr[0][k] = A->colPtr[k][k];

    float* l = lambda->colPtr[0];
    // Selection sort by absolute value, largest first, with ties kept in order because the test is
    // strict. For example, {1, -3, 2} becomes {-3, 1, 2} at k = 0 and {-3, 2, 1} at k = 1.
    for (int k = 0; k < n; ++k) {
        int m = k;
        for (int j = k + 1; j < n; ++j)
            if (std::fabs(l[j]) > std::fabs(l[m])) m = j;
        if (m != k) {
            std::swap(l[k], l[m]);
            // Swaps all n entries of column k with column m, so each vector stays paired with its
            // value.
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
        // Because of the sort, the count columns and values taken here are those of largest
        // magnitude.
        vectors = CopyColumns(V, 1, count);
        values = CopyRows(lambda, 1, count);
    }
    FreeMatrix(V);
    FreeMatrix(lambda);
    // On any failed allocation, the partial copies are released and the result kept before is left
    // unchanged.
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
    // If a copy of a non-null matrix failed, both copies are released and nulled, so out never
    // holds half a result.
    if ((r->values && !out->values) || (r->vectors && !out->vectors)) {
        FreeMatrix(out->values);
        FreeMatrix(out->vectors);
        out->values = nullptr;
        out->vectors = nullptr;
    }
}
