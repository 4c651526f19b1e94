// Writes trained models in the support-vector model text format and the PCA
// projection text format that the detection module reads.
#pragma once

#include "tools/detector-trainer/svmtrainer.h"

#include <string>
#include <vector>

// Support vectors with non-zero coefficients, faces (label 1) first, so that
// larger decision values mean more face-like.
bool WriteRbfModel(const std::string& path, const TrainingSet& data, const KernelSolution& solution, double gamma);
// A linear model collapses to one support vector, the weight vector, so the
// module evaluates one dot product per window.
bool WriteLinearModel(const std::string& path, const LinearSolution& solution);
// dim x count basis, column k the k-th principal axis.
bool WritePcaFile(const std::string& path, int dim, int count, const std::vector<double>& values,
                  const std::vector<double>& basis);
