#include "modules/recognizer/componentfloor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace MatrixSpace;

namespace {

// Each centred element carries the rounding of its stored kernel value and of
// the three centring sums, all of the kernel's magnitude; an N x N matrix of
// such errors moves an eigenvalue by at most N times that.
constexpr float kRoundingsPerElement = 4.0f;

}  // namespace

float EigenvalueFloor(const matrix* K, float largest)
{
    float scale = std::fabs(largest);
    const long long count = static_cast<long long>(K->rows) * K->cols;
    for (long long i = 0; i < count; ++i) scale = std::max(scale, std::fabs(K->data[i]));
    return kRoundingsPerElement * float(K->rows) * FLT_EPSILON * scale;
}

int SignificantComponents(const EigenResult& e, float floor)
{
    const float* lambda = e.values->colPtr[0];
    int kept = 1;
    while (kept < e.count && std::fabs(lambda[kept]) > floor) ++kept;
    return kept;
}

bool KeepLeadingPairs(EigenResult& e, int count)
{
    if (count >= e.count) return true;
    matrix* vectors = CopyColumns(e.vectors, 1, count);
    matrix* values = CopyRows(e.values, 1, count);
    if (!vectors || !values) {
        FreeMatrix(vectors);
        FreeMatrix(values);
        return false;
    }
    FreeMatrix(e.vectors);
    FreeMatrix(e.values);
    e.vectors = vectors;
    e.values = values;
    e.count = count;
    return true;
}
