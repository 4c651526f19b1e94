// Which eigenpairs of a trained model carry a direction. Centring makes the
// kernel matrix singular; in single precision its zero eigenvalues come out as
// rounding noise, and a projection divided by such a value swamps every
// distance. Only pairs clearly above the rounding of the matrix are kept.
#pragma once

#include "modules/common/matrix/eigensolver.h"

// The magnitude at or below which an eigenvalue of the centred kernel matrix
// is rounding: K is the uncentred N x N kernel matrix, whose values the
// centring rounds at, and largest the eigenvalue of largest magnitude, which
// the eigen solver's rotations round at.
float EigenvalueFloor(const MatrixSpace::matrix* K, float largest);

// The number of leading pairs whose eigenvalue lies above floor (the values
// are ordered by magnitude); at least one, so that a model always has a pair.
int SignificantComponents(const EigenResult& e, float floor);

// Cuts e down to its first count pairs. False, with e unchanged, when memory
// runs out.
bool KeepLeadingPairs(EigenResult& e, int count);
