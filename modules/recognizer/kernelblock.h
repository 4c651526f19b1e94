// Kernel sums of many sample pairs at once. Samples are interleaved four at a
// time so one vector load reads the same value index of four samples; each
// pair still sums its terms in double, one value index after the other.
#pragma once

#include <vector>

#include "modules/common/matrix/matrix.h"
#include "modules/recognizer/pcaparameter.h"

// Columns 0..count-1 of m in blocks of four: value k of sample 4b + t lies at
// packed[(b * m.rows + k) * 4 + t]; lanes past count hold zeros.
void PackSamples(const MatrixSpace::matrix* m, int count, std::vector<float>& packed);

// For every sample s of blocks firstBlock..blocks-1, adds to sums[4 * (b - firstBlock) + t]
// the terms z_k x_k (dot) or (x_k - z_k)^2 (rbf) for k in kBegin..kEnd-1,
// x being sample s and z the column given.
void AddKernelSums(const float* z, const float* packed, int size, int firstBlock, int blocks, int kBegin, int kEnd,
                   bool squaredDistance, double* sums);

// Whether the kernel type sums squared distances rather than products.
inline bool UsesSquaredDistance(int kernelType) { return kernelType == 2; }

// The kernel value of one pair from its sum; types outside 0..3 yield 0.
float KernelValue(double sum, const PCAParameter& para);
