// Small synthetic sample sets for the recognizer tests.
#pragma once

#include <random>
#include <vector>

#include "modules/common/matrix/matrix.h"

// count pictures of rows x cols grey values 0..255, as the host hands them over.
struct SampleSet {
    std::vector<std::vector<int>> pictures;
    std::vector<int*> pointers;

    SampleSet(int count, int size, unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> grey(0, 255);
        pictures.assign(count, std::vector<int>(size));
        for (auto& p : pictures)
            for (int& v : p) v = grey(rng);
        for (auto& p : pictures) pointers.push_back(p.data());
    }
    int** data() { return pointers.data(); }
};

// A picture as the host passes a probe: rows pointers to cols values each.
inline std::vector<int*> RowPointers(std::vector<int>& picture, int rows, int cols)
{
    std::vector<int*> out;
    for (int y = 0; y < rows; ++y) out.push_back(picture.data() + y * cols);
    return out;
}

struct MatrixDeleter {
    void operator()(MatrixSpace::matrix* m) const { MatrixSpace::FreeMatrix(m); }
};
