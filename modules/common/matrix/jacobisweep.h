// The cyclic sweep of the Jacobi method with threshold, the inner loop of
// CEigenSolver::Jacobi. A is held in full (both triangles equal on entry and
// on return) so that every rotation works down contiguous columns.
#pragma once

#include <vector>

#include "modules/common/matrix/matrix.h"

// Scratch memory reused by the sweeps of one decomposition.
class JacobiSweeper {
public:
    explicit JacobiSweeper(int n);

    // One sweep over the pairs p < q, p rising and q rising within p,
    // rotating each pair whose element reaches t; V takes the same rotations.
    // True when at least one pair was rotated.
    bool Sweep(MatrixSpace::matrix* A, MatrixSpace::matrix* V, double t);

    struct Rotation {
        int p, q;
        double c, s;
    };

private:
    int m_n;
    // The q rotated with the current p (see the sweep's loops).
    std::vector<int> m_runs, m_singles;
    std::vector<unsigned char> m_isRotated;
    std::vector<Rotation> m_pending;  // rotations not yet applied to V
};
