/*
 * Computes the shared centring terms of a kernel matrix once, then adds them to each element, so
 * centring costs N^2 additions. CentringTerms must run first, since CentreKernelMatrix and the
 * probe centring both read its rowTerms and centreTerm.
 */
#include "modules/recognizer/kernelcentring.h"

using namespace MatrixSpace;

float CentringFactor(int n) { return static_cast<float>(-1.0 / n); }

namespace {

float ScaledSum(const float* v, int n, double factor)
{
    float sum = 0;
    // The product is formed in double, but each step rounds the running sum back to float, as a
    // float accumulator would.
    for (int i = 0; i < n; ++i) sum = static_cast<float>(double(sum) + double(v[i]) * factor);
    return sum;
}

}  // namespace

void CentringTerms(const matrix* K, float* rowTerms, float* centreTerm)
{
    const int n = K->rows;
    const double factor = CentringFactor(n);
    // Row i equals column i, which is contiguous.
    for (int i = 0; i < n; ++i) rowTerms[i] = ScaledSum(K->colPtr[i], n, factor);
    *centreTerm = ScaledSum(rowTerms, n, factor);
}

// Uses the same factor and summation order as CentringTerms, so a probe's term is rounded the same
// way as a training row's.
float ProbeTerm(const float* k, int n) { return ScaledSum(k, n, CentringFactor(n)); }

void CentreKernelMatrix(const matrix* K, const float* rowTerms, float centreTerm, matrix* Kc)
{
    const int n = K->rows;
    for (int i = 0; i < n; ++i) {
        const float* k = K->colPtr[i];
        float* c = Kc->colPtr[i];
        for (int j = 0; j < n; ++j) c[j] = Centred(k[j], rowTerms[i], rowTerms[j], centreTerm);
    }
}
