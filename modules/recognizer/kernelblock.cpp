/*
 * Packs the training samples into blocks of eight, sends each kernel-sum request to a vector build
 * picked by the lane cap, and turns a finished sum into a kernel value. PackSamples must fill
 * packed before AddKernelSums reads it. Its layout fixes the stride AddKernelSums passes on: rows
 * times eight floats per block.
 */
#include "modules/recognizer/kernelblock.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// The vector helpers are internal and inlined; their ABI never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// The avx512, avx2 and base versions of AddKernelSums called below come from this include, built
// from the file this macro names.
#define ORVANE_LANE_KERNELS "modules/recognizer/kernelsumkernels.inc"
#include "modules/common/matrix/lanebuilds.inc"
#undef ORVANE_LANE_KERNELS

}  // namespace

void PackSamples(const MatrixSpace::matrix* m, int count, std::vector<float>& packed)
{
    const int blocks = KernelBlocks(count);
    const size_t size = size_t(m->rows);
    // assign zeroes every float, so lanes past count in the last block stay zero; for example
    // count 10 and 3 rows give 2 blocks of 24 floats.
    packed.assign(size_t(blocks) * size * kKernelBlock, 0.0f);
    for (int s = 0; s < count; ++s) {
        // Sample s starts in block s / 8 at lane s % 8; with 3 rows, sample 10 starts at 1 * 24 +
        // 2 = 26, and its value k lies at 26 + 8k.
        float* dst = packed.data() + size_t(s / kKernelBlock) * size * kKernelBlock + s % kKernelBlock;
        const float* src = m->colPtr[s];
        for (size_t k = 0; k < size; ++k) dst[k * kKernelBlock] = src[k];
    }
}

void AddKernelSums(const float* z, const float* packed, int size, int firstBlock, int blocks, int kBegin, int kEnd,
                   bool squaredDistance, double* sums, int lanes)
{
    const size_t stride = size_t(size) * kKernelBlock;
    // A width of 8 doubles per register takes the avx512 path and 4 takes the avx2 path; any other
    // width takes the base path.
    switch (WidestLanes(lanes)) {
    case 8: return avx512::AddKernelSums(z, packed, stride, firstBlock, blocks, kBegin, kEnd, squaredDistance, sums);
    case 4: return avx2::AddKernelSums(z, packed, stride, firstBlock, blocks, kBegin, kEnd, squaredDistance, sums);
    default: return base::AddKernelSums(z, packed, stride, firstBlock, blocks, kBegin, kEnd, squaredDistance, sums);
    }
}

float KernelValue(double sum, const PCAParameter& para)
{
    // The settings enter the dot-product kernels in single precision; the rbf
    // kernel takes gamma as it stands.
    const double dot = static_cast<float>(sum);
    const double gamma = static_cast<float>(para.gamma);
    const double coef0 = static_cast<float>(para.coef0);
    const double degree = static_cast<float>(para.degree);
    switch (para.kernelType) {
    case 0: return static_cast<float>(dot);
    // For example, sum 2, gamma 0.5, coef0 1 and degree 2 give (2 * 0.5 + 1)^2 = 4.
    case 1: return static_cast<float>(std::pow(dot * gamma + coef0, degree));
    // Unlike the other cases, rbf uses the double gamma and sum without the float rounding applied
    // above.
    case 2: return static_cast<float>(std::exp(-para.gamma * sum));
    case 3: return static_cast<float>(std::tanh(dot * gamma + coef0));
    default: return 0.0f;
    }
}
