// Centring of kernel values in feature space: Kc = K - 1K - K1 + 1K1, with 1
// the N x N matrix of 1/N. Every product of the centring has the constant
// factor -1/N (stored as a float), so each is a float running sum of a row of
// K or of the row sums; these are computed once, in the order and with the
// roundings the full matrix products would have, instead of N^3 products.
#pragma once

#include "modules/common/matrix/matrix.h"

// The factor -1/N of the centring products.
float CentringFactor(int n);

// rowTerms[i] = sum over j of factor K(i, j); centreTerm = sum over i of
// factor rowTerms[i]; both float running sums, index rising. K is symmetric.
void CentringTerms(const MatrixSpace::matrix* K, float* rowTerms, float* centreTerm);

// Sum over i of factor k_i, the term a probe's kernel vector k adds to each element.
float ProbeTerm(const float* k, int n);

// One centred value: element (j, i) of the training matrix is
// Centred(K(j, i), rowTerms[i], rowTerms[j], centreTerm); a probe's element i
// is Centred(k_i, rowTerms[i], ProbeTerm(k), centreTerm).
inline float Centred(float value, float first, float second, float centreTerm)
{
    return ((value + first) + second) + centreTerm;
}

// Kc(j, i) for all j, i; Kc has K's shape.
void CentreKernelMatrix(const MatrixSpace::matrix* K, const float* rowTerms, float centreTerm, MatrixSpace::matrix* Kc);
