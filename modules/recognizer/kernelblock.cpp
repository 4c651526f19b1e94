#include "modules/recognizer/kernelblock.h"

#include <cmath>
#include <cstring>

// The vector helpers below are internal and inlined; their ABI never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using v4f = float __attribute__((vector_size(16)));
using v4d = double __attribute__((vector_size(32)));

__attribute__((always_inline)) inline v4d Load(const float* p)
{
    v4f f;
    std::memcpy(&f, p, sizeof f);
    return __builtin_convertvector(f, v4d);
}

// G blocks side by side give G independent running sums per lane.
template <int G, bool Sq>
__attribute__((always_inline)) inline void AddGroup(const float* z, const float* blocks, size_t stride, int kBegin, int kEnd, double* sums)
{
    v4d s[G];
    std::memcpy(s, sums, sizeof s);
    for (int k = kBegin; k < kEnd; ++k) {
        const double zk = z[k];
        for (int g = 0; g < G; ++g) {
            const v4d x = Load(blocks + g * stride + size_t(k) * 4);
            if constexpr (Sq) {
                const v4d d = x - zk;
                s[g] += d * d;
            } else {
                s[g] += x * zk;
            }
        }
    }
    std::memcpy(sums, s, sizeof s);
}

template <bool Sq>
__attribute__((always_inline)) inline void AddAll(const float* z, const float* packed, size_t stride, int firstBlock, int blocks, int kBegin, int kEnd,
                   double* sums)
{
    int b = firstBlock;
    for (; b + 8 <= blocks; b += 8)
        AddGroup<8, Sq>(z, packed + b * stride, stride, kBegin, kEnd, sums + 4 * (b - firstBlock));
    for (; b < blocks; ++b) AddGroup<1, Sq>(z, packed + b * stride, stride, kBegin, kEnd, sums + 4 * (b - firstBlock));
}

}  // namespace

void PackSamples(const MatrixSpace::matrix* m, int count, std::vector<float>& packed)
{
    const int blocks = (count + 3) / 4;
    const size_t size = size_t(m->rows);
    packed.assign(size_t(blocks) * size * 4, 0.0f);
    for (int s = 0; s < count; ++s) {
        float* dst = packed.data() + size_t(s / 4) * size * 4 + s % 4;
        const float* src = m->colPtr[s];
        for (size_t k = 0; k < size; ++k) dst[k * 4] = src[k];
    }
}

template <bool Sq>
inline void AddAllAvx2(const float* z, const float* packed, size_t stride, int firstBlock, int blocks, int kBegin,
                       int kEnd, double* sums) __attribute__((target("avx2")));
template <bool Sq>
inline void AddAllAvx2(const float* z, const float* packed, size_t stride, int firstBlock, int blocks, int kBegin,
                       int kEnd, double* sums)
{
    AddAll<Sq>(z, packed, stride, firstBlock, blocks, kBegin, kEnd, sums);
}

void AddKernelSums(const float* z, const float* packed, int size, int firstBlock, int blocks, int kBegin, int kEnd,
                   bool squaredDistance, double* sums)
{
    // Four doubles per register where the processor has them; the same
    // arithmetic, lane by lane, either way.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const size_t stride = size_t(size) * 4;
    if (avx2) {
        if (squaredDistance)
            AddAllAvx2<true>(z, packed, stride, firstBlock, blocks, kBegin, kEnd, sums);
        else
            AddAllAvx2<false>(z, packed, stride, firstBlock, blocks, kBegin, kEnd, sums);
    } else if (squaredDistance) {
        AddAll<true>(z, packed, stride, firstBlock, blocks, kBegin, kEnd, sums);
    } else {
        AddAll<false>(z, packed, stride, firstBlock, blocks, kBegin, kEnd, sums);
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
    case 1: return static_cast<float>(std::pow(dot * gamma + coef0, degree));
    case 2: return static_cast<float>(std::exp(-para.gamma * sum));
    case 3: return static_cast<float>(std::tanh(dot * gamma + coef0));
    default: return 0.0f;
    }
}
