// Kernel sums of many sample pairs at once. Samples are interleaved eight at
// a time so one vector load reads the same value index of eight samples;
// each pair still sums its terms in double, one value index after the other.
#pragma once

#include <vector>

#include "modules/common/matrix/matrix.h"
#include "modules/recognizer/pcaparameter.h"

constexpr int kKernelBlock = 8;

// Blocks that hold count samples.
inline int KernelBlocks(int count) { return (count + kKernelBlock - 1) / kKernelBlock; }

// Columns 0..count-1 of m in blocks of eight: value k of sample 8b + t lies
// at packed[(b * m.rows + k) * 8 + t]; lanes past count hold zeros.
void PackSamples(const MatrixSpace::matrix* m, int count, std::vector<float>& packed);

// For every sample s = 8b + t of blocks firstBlock..blocks-1, adds to
// sums[8 * (b - firstBlock) + t] the terms z_k x_k (dot) or (x_k - z_k)^2
// (rbf) for k in kBegin..kEnd-1, x being sample s and z the column given.
// lanes caps the doubles per vector register (0: the widest the processor
// has); the sums are the same for every width.
void AddKernelSums(const float* z, const float* packed, int size, int firstBlock, int blocks, int kBegin, int kEnd,
                   bool squaredDistance, double* sums, int lanes = 0);

// Whether the kernel type sums squared distances rather than products.
inline bool UsesSquaredDistance(int kernelType) { return kernelType == 2; }

// The kernel value of one pair from its sum; types outside 0..3 yield 0.
float KernelValue(double sum, const PCAParameter& para);
