#include "modules/common/matrix/jacobisweep.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The vector helpers are internal and inlined; their ABI never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

using namespace MatrixSpace;

namespace {

// Rotations held back from V at most; bounds the list on large matrices.
constexpr size_t kPendingLimit = size_t(1) << 12;

// A sweep count no convergent decomposition comes near; it only keeps a
// pathological input from spinning a worker thread forever.
constexpr int kMaxSweeps = 1000;

struct Rotation {
    int p, q;
    double c, s;
};

#define ORVANE_LANE_KERNELS "modules/common/matrix/jacobisweepkernels.inc"
#include "modules/common/matrix/lanebuilds.inc"
#undef ORVANE_LANE_KERNELS

// Scratch memory reused by the sweeps of one decomposition.
class Sweeper {
public:
    Sweeper(int n, int lanes) : m_n(n), m_isRotated(size_t(n), 0)
    {
        m_runs.reserve(size_t(n) / 8);
        m_singles.reserve(size_t(n));
        m_pending.reserve(kPendingLimit);
        m_lanes = WidestLanes(lanes);
    }

    // One sweep over the pairs p < q, p rising and q rising within p,
    // rotating each pair whose element reaches t; V takes the same rotations.
    // True when at least one pair was rotated.
    bool Sweep(matrix* A, matrix* V, double t)
    {
        switch (m_lanes) {
        case 8: {
            avx512::Rotated done{m_runs, m_singles, m_isRotated};
            return avx512::Sweep(A, V, m_n, t, done, m_pending);
        }
        case 4: {
            avx2::Rotated done{m_runs, m_singles, m_isRotated};
            return avx2::Sweep(A, V, m_n, t, done, m_pending);
        }
        default: {
            base::Rotated done{m_runs, m_singles, m_isRotated};
            return base::Sweep(A, V, m_n, t, done, m_pending);
        }
        }
    }

private:
    int m_n;
    int m_lanes;
    // The q rotated with the current p (see the sweep's loops).
    std::vector<int> m_runs, m_singles;
    std::vector<unsigned char> m_isRotated;
    std::vector<Rotation> m_pending;  // rotations not yet applied to V
};

}  // namespace

void JacobiRotateToDiagonal(matrix* A, matrix* V, int n, float eps, int lanes)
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
    if (!(off > stop)) return;
    Sweeper sweeper(n, lanes);
    double t = off / n;
    int sweeps = 0;
    for (;;) {
        while (sweeper.Sweep(A, V, t) && ++sweeps < kMaxSweeps) {}
        if (t / n > stop && sweeps < kMaxSweeps)
            t = t / n / n;
        else
            break;
    }
}
