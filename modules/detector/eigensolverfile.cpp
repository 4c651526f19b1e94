// The detection module's reader of a PCA projection file into an eigen solver.
#include "modules/common/matrix/eigensolver.h"
#include "modules/detector/textscanner.h"

#include <cstdio>
#include <string>

using namespace MatrixSpace;

namespace {
// Upper bound on both the dimension and the count read from the file.
constexpr int kMaxDimension = 65536;

bool Refuse(const char* path, const char* why)
{
    std::fprintf(stderr, "%s: %s\n", path, why);
    return false;
}
}  // namespace

// The file holds dim and count, then count values, then dim lines of count basis numbers each.
bool CEigenSolver::LoadFromFile(const char* path)
{
    std::string text;
    if (!ReadWholeFile(path, text)) return false;
    CTextScanner in(text);
    int dim = 0, count = 0;
    if (!in.Read(dim) || !in.Read(count)) return Refuse(path, "the projection file lacks its dimensions");
    if (dim <= 0 || count <= 0 || dim > kMaxDimension || count > kMaxDimension)
        return Refuse(path, "the projection file's dimensions are out of range");
    // Every number takes at least two bytes: refuse sizes the file cannot hold.
    if ((static_cast<long long>(dim) + 1) * count * 2 > static_cast<long long>(in.Remaining()) + 1)
        return Refuse(path, "the projection file is shorter than its dimensions say");

    // values is a single column of count entries; basis has one column per entry, and the file
    // lists it row by row into element (i, j).
    matrix* values = NewMatrix(count, 1);
    matrix* basis = NewMatrix(dim, count);
    bool ok = values && basis;
    // The ok flag in each loop condition stops reading at the first failed number.
    for (int k = 0; ok && k < count; ++k) ok = in.Read(values->colPtr[0][k]);
    for (int i = 0; ok && i < dim; ++i)
        for (int j = 0; ok && j < count; ++j) ok = in.Read(basis->colPtr[j][i]);
    // A failed allocation also lands here; FreeMatrix accepts null.
    if (!ok) {
        FreeMatrix(values);
        FreeMatrix(basis);
        return Refuse(path, "the projection file ends early or holds text that is no number");
    }
    // From here on m_impl owns both matrices.
    m_impl.Keep(dim, count, basis, values);
    return true;
}
