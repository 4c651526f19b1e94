// The rotations of the Jacobi method with threshold: CEigenSolver::Jacobi
// up to reading the eigenvalues off the diagonal.
#pragma once

#include "modules/common/matrix/matrix.h"

// Sets V to the identity and rotates the symmetric n x n matrix A (its lower
// triangle is the matrix) towards diagonal form by cyclic sweeps with
// thresholds off/n, off/n^3, ..., V taking every rotation too. eps is the
// tolerance, at least 1e-7. Afterwards A's diagonal holds the eigenvalues.
// lanes caps the doubles per vector register (0: the widest the processor
// has); the result is the same for every width.
void JacobiRotateToDiagonal(MatrixSpace::matrix* A, MatrixSpace::matrix* V, int n, float eps, int lanes = 0);
