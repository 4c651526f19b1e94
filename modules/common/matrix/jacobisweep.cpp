#include "modules/common/matrix/jacobisweep.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// The vector helpers are internal and inlined; their ABI never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

using namespace MatrixSpace;

namespace {

// Rotations held back from V at most; bounds the list on large matrices.
constexpr size_t kPendingLimit = size_t(1) << 15;

#pragma GCC push_options
#pragma GCC target("avx512f")
namespace avx512 {
#define JACOBI_LANES 8
#include "modules/common/matrix/jacobisweepkernels.inc"
#undef JACOBI_LANES
}  // namespace avx512
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#define JACOBI_LANES 4
#include "modules/common/matrix/jacobisweepkernels.inc"
#undef JACOBI_LANES
}  // namespace avx2
#pragma GCC pop_options

namespace base {
#define JACOBI_LANES 2
#include "modules/common/matrix/jacobisweepkernels.inc"
#undef JACOBI_LANES
}  // namespace base

}  // namespace

JacobiSweeper::JacobiSweeper(int n) : m_n(n)
{
    m_runs.reserve(size_t(std::max(n, 0)) / 8);
    m_singles.reserve(size_t(std::max(n, 0)));
    m_isRotated.assign(size_t(std::max(n, 0)), 0);
    m_pending.reserve(kPendingLimit);
}

bool JacobiSweeper::Sweep(matrix* A, matrix* V, double t)
{
    static const int width = __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx2") ? 4 : 2;
    switch (width) {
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
