// The recognizer's settings.
#pragma once

struct PCAParameter {
    bool useKPCA = false;       // when false, training uses and stores kernel type 0
    int components = 30;        // leading eigenpairs kept
    int distanceMeasure = 0;    // 0..9, see distancemeasure.h
    int kernelType = 0;         // 0 linear, 1 polynomial, 2 rbf, 3 sigmoid
    double gamma = 1.0;
    double coef0 = 0.0;
    double degree = 2.0;        // the dialog edits it as a whole number
    double threshold = 3.0;     // a sample is reported when its distance is below it
};
