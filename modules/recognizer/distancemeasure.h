// The ten distance measures between two projections: x is column i and y
// column j of P (P.rows kept components); lambda holds the model's eigenvalues.
// Each yields 0 when there are no components.
#pragma once

#include "modules/common/matrix/matrix.h"

enum { kDistanceMeasureCount = 10 };

double distance_cityblock(const MatrixSpace::matrix* P, int i, int j);
double distance_euclidean(const MatrixSpace::matrix* P, int i, int j);
double distance_covariance(const MatrixSpace::matrix* P, int i, int j);
double distance_correlation(const MatrixSpace::matrix* P, int i, int j);
double distance_mahcosine(const MatrixSpace::matrix* P, int i, int j, const MatrixSpace::matrix* lambda);
double distance_yamborangle(const MatrixSpace::matrix* P, int i, int j, const MatrixSpace::matrix* lambda);
double distance_yambordistance(const MatrixSpace::matrix* P, int i, int j, const MatrixSpace::matrix* lambda);
double distance_mahl1(const MatrixSpace::matrix* P, int i, int j, const MatrixSpace::matrix* lambda);
double distance_mahl2(const MatrixSpace::matrix* P, int i, int j, const MatrixSpace::matrix* lambda);
double distance_ldasoft(const MatrixSpace::matrix* P, int i, int j, const MatrixSpace::matrix* lambda);

// Measure 0..9 by index; any other index yields 0.
double distance_measure(const MatrixSpace::matrix* P, int i, int j, const MatrixSpace::matrix* lambda, int measure);
