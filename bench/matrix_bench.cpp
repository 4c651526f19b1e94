// The Jacobi eigen-solver and the matrix products on sizes the recognizer meets.
#include <benchmark/benchmark.h>

#include <random>

#include "modules/common/matrix/eigensolver.h"

using namespace MatrixSpace;

namespace {

// Seeded with 1, so every call with the same n gives the same matrix. It fills from the diagonal
// down and mirrors each entry, with values in [-1, 1).
matrix* RandomSymmetric(int n)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    matrix* A = NewMatrix(n, n);
    for (int c = 0; c < n; ++c)
        for (int r = c; r < n; ++r) A->colPtr[c][r] = A->colPtr[r][c] = u(rng);
    return A;
}

void BM_Jacobi(benchmark::State& state)
{
    const int n = int(state.range(0));
    matrix* A = RandomSymmetric(n);
    matrix* work = NewMatrix(n, n);
    matrix* V = NewMatrix(n, n);
    matrix* lambda = NewMatrix(n, 1);
    for (auto _ : state) {
        state.PauseTiming();
        // Jacobi overwrites its input, so each round restores A into work with the timer paused; V
        // and lambda are simply overwritten. The n * n loop reads data as one contiguous block.
        for (int i = 0; i < n * n; ++i) work->data[i] = A->data[i];
        state.ResumeTiming();
        CEigenSolver::Jacobi(work, V, lambda, n, 0.001f);
    }
    for (matrix* m : {A, work, V, lambda}) FreeMatrix(m);
}

void BM_TransposeMultiply(benchmark::State& state)
{
    const int n = int(state.range(0));
    matrix* A = RandomSymmetric(n);
    // The product is freed inside the loop, so allocating and releasing each n x n result is
    // timed.
    for (auto _ : state) FreeMatrix(TransposeMultiply(A, A));
    FreeMatrix(A);
}

BENCHMARK(BM_Jacobi)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposeMultiply)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
