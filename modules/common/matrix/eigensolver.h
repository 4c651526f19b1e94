// Eigen-decomposition of real symmetric matrices by the cyclic Jacobi method
// with thresholds, keeping the leading pairs ordered by eigenvalue magnitude.
#pragma once

#include "modules/common/matrix/matrix.h"

// The kept eigenpairs, also the form in which a PCA projection is held.
struct EigenResult {
    int dim;                        // length of every kept vector
    int count;                      // number of kept pairs
    MatrixSpace::matrix* vectors;   // dim x count: column k is kept vector k
    MatrixSpace::matrix* values;    // count x 1: row k pairs with column k
};

class CEigenSolverImpl {
public:
    CEigenSolverImpl();
    virtual ~CEigenSolverImpl();
    CEigenSolverImpl(const CEigenSolverImpl&) = delete;
    CEigenSolverImpl& operator=(const CEigenSolverImpl&) = delete;

    // Takes the matrices as the result, releasing the ones owned before.
    void Keep(int dim, int count, MatrixSpace::matrix* vectors, MatrixSpace::matrix* values);

    EigenResult* m_result;  // empty until a decomposition or a load fills it
    bool m_ownsResult;      // set once m_result's matrices belong to this object
};

class CEigenSolver {
public:
    CEigenSolver() = default;
    virtual ~CEigenSolver() = default;

    // Decomposes the n x n symmetric matrix A (overwritten: pass a copy) and
    // keeps the count eigenpairs of largest magnitude, count in 1..n.
    // False when count is out of range or memory runs out; nothing is kept then.
    bool Compute(MatrixSpace::matrix* A, int count);
    // Deep copy of the kept pairs into out (values first). Matrices out held
    // before are not released; on a failed copy out's pointers are null.
    void GetResult(EigenResult* out) const;
    // Fills the result from a projection file. Defined by the module that
    // reads such files; declared here because it works on m_impl.
    bool LoadFromFile(const char* path);

    // A, V and lambda are n x n, n x n and n x 1; all three are overwritten.
    // Afterwards lambda holds the eigenvalues, largest magnitude first, and
    // column k of V the unit eigenvector of lambda k.
    static void Jacobi(MatrixSpace::matrix* A, MatrixSpace::matrix* V, MatrixSpace::matrix* lambda, int n, float eps);

    CEigenSolverImpl m_impl;
};
