/*
 * Allocates and works on column-major float matrices. NewMatrix checks the size, then makes three
 * blocks: the header, one contiguous data block and a column pointer table, with each colPtr entry
 * pointing at its column inside data. The other functions rely on that layout for column access
 * and for copying or clearing the whole block at once. Products go through Accumulate, which adds
 * a double product to a float sum and rounds after each step. Each result is a new matrix, except
 * AddToMatrix, which works in place; a failure yields null.
 */
#include "modules/common/matrix/matrix.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace MatrixSpace {

namespace {

// Only called on the failure paths of NewMatrix, so each failed allocation prints one line.
void ReportSize(int rows, int cols)
{
    std::fprintf(stderr, "Matrix Size: %d X %d\n", rows, cols);
    std::fflush(stderr);
}

// Reads row r of column c through the column pointer table.
inline float At(const matrix* m, int r, int c) { return m->colPtr[c][r]; }

// One step of a running single-precision sum of double products.
inline float Accumulate(float sum, double a, double b) { return static_cast<float>(static_cast<double>(sum) + a * b); }

}  // namespace

matrix* NewMatrix(int rows, int cols)
{
    size_t count = 0;
    size_t bytes = 0;
    // Both rows*cols and the byte count must fit in size_t, and the byte count must not exceed
    // PTRDIFF_MAX so pointer arithmetic over data stays representable; for example 65536 x 65536
    // gives 2^34 bytes, which passes on a 64-bit build.
    if (rows < 0 || cols < 0 || __builtin_mul_overflow(size_t(rows), size_t(cols), &count) ||
        __builtin_mul_overflow(count, sizeof(float), &bytes) || bytes > size_t(PTRDIFF_MAX)) {
        ReportSize(rows, cols);
        return nullptr;
    }
    auto* m = static_cast<matrix*>(std::malloc(sizeof(matrix)));
    // A zero-byte malloc may return null, which would look like a failure; asking for one byte
    // keeps a matrix with no rows or no columns valid.
    float* data = static_cast<float*>(std::malloc(bytes ? bytes : 1));
    auto** colPtr = static_cast<float**>(std::malloc(cols ? size_t(cols) * sizeof(float*) : 1));
    // Whichever block failed, all three are released; free ignores null.
    if (!m || !data || !colPtr) {
        ReportSize(rows, cols);
        std::free(m);
        std::free(data);
        std::free(colPtr);
        return nullptr;
    }
    m->rows = rows;
    m->cols = cols;
    m->data = data;
    m->colPtr = colPtr;
    // Column c starts c*rows floats into data; with rows = 3, column 2 starts at data + 6.
    for (int c = 0; c < cols; ++c) colPtr[c] = data + size_t(c) * size_t(rows);
    return m;
}

matrix* NewZeroMatrix(int rows, int cols)
{
    matrix* m = NewMatrix(rows, cols);
    // The product cannot overflow here, because NewMatrix has already checked it.
    if (m) std::memset(m->data, 0, size_t(rows) * size_t(cols) * sizeof(float));
    return m;
}

void FreeMatrix(matrix* m)
{
    if (!m) return;
    std::free(m->data);
    std::free(m->colPtr);
    std::free(m);
}

matrix* CopyMatrix(const matrix* m)
{
    if (!m) return nullptr;
    matrix* copy = NewMatrix(m->rows, m->cols);
    // The data block is contiguous, so one copy covers every column.
    if (copy) std::memcpy(copy->data, m->data, size_t(m->rows) * size_t(m->cols) * sizeof(float));
    return copy;
}

matrix* MultiplyMatrix(const matrix* A, const matrix* B)
{
    // A shape mismatch returns null without printing anything.
    if (!A || !B || A->cols != B->rows) return nullptr;
    matrix* R = NewZeroMatrix(A->rows, B->cols);
    if (!R) return nullptr;
    const int n = A->rows;
    // Result columns go in groups of four so each column of A is read once per
    // group; every element still sums its products with k rising.
    int i = 0;
    // With B->cols = 10, this loop produces columns 0 to 7 and the loop below produces columns 8
    // and 9.
    for (; i + 4 <= B->cols; i += 4) {
        float* r0 = R->colPtr[i];
        float* r1 = R->colPtr[i + 1];
        float* r2 = R->colPtr[i + 2];
        float* r3 = R->colPtr[i + 3];
        for (int k = 0; k < A->cols; ++k) {
            const float* a = A->colPtr[k];
            // The four factors are row k of B at the four result columns.
            const double b0 = At(B, k, i), b1 = At(B, k, i + 1), b2 = At(B, k, i + 2), b3 = At(B, k, i + 3);
            for (int j = 0; j < n; ++j) {
                const double aj = a[j];
                r0[j] = Accumulate(r0[j], b0, aj);
                r1[j] = Accumulate(r1[j], b1, aj);
                r2[j] = Accumulate(r2[j], b2, aj);
                r3[j] = Accumulate(r3[j], b3, aj);
            }
        }
    }
    // Handles the columns left over when B->cols is not a multiple of four.
    for (; i < B->cols; ++i) {
        float* r = R->colPtr[i];
        for (int k = 0; k < A->cols; ++k) {
            const float* a = A->colPtr[k];
            const double b = At(B, k, i);
            for (int j = 0; j < n; ++j) r[j] = Accumulate(r[j], b, a[j]);
        }
    }
    return R;
}

matrix* TransposeMultiply(const matrix* A, const matrix* B)
{
    if (!A || !B || A->rows != B->rows) return nullptr;
    // Element (j, i) of R is the dot product of column j of A with column i of B, so no transposed
    // copy is made.
    matrix* R = NewZeroMatrix(A->cols, B->cols);
    if (!R) return nullptr;
    const int n = A->rows;
    // Four columns of A against one column of B: four independent running sums
    // share each load of B, and each keeps its own k-rising order.
    for (int i = 0; i < B->cols; ++i) {
        const float* b = B->colPtr[i];
        float* r = R->colPtr[i];
        int j = 0;
        // Groups of four columns of A share each load of b[k]; leftover columns are handled in the
        // loop below.
        for (; j + 4 <= A->cols; j += 4) {
            const float* a0 = A->colPtr[j];
            const float* a1 = A->colPtr[j + 1];
            const float* a2 = A->colPtr[j + 2];
            const float* a3 = A->colPtr[j + 3];
            float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (int k = 0; k < n; ++k) {
                const double bk = b[k];
                s0 = Accumulate(s0, bk, a0[k]);
                s1 = Accumulate(s1, bk, a1[k]);
                s2 = Accumulate(s2, bk, a2[k]);
                s3 = Accumulate(s3, bk, a3[k]);
            }
            r[j] = s0;
            r[j + 1] = s1;
            r[j + 2] = s2;
            r[j + 3] = s3;
        }
        for (; j < A->cols; ++j) {
            const float* a = A->colPtr[j];
            float s = 0;
            for (int k = 0; k < n; ++k) s = Accumulate(s, b[k], a[k]);
            r[j] = s;
        }
    }
    return R;
}

matrix* TransposeMatrix(const matrix* A)
{
    if (!A) return nullptr;
    // Writing colPtr[r][c] puts A's element (r, c) at (c, r).
    matrix* T = NewMatrix(A->cols, A->rows);
    if (!T) return nullptr;
    for (int c = 0; c < A->cols; ++c)
        for (int r = 0; r < A->rows; ++r) T->colPtr[r][c] = A->colPtr[c][r];
    return T;
}

matrix* AddMatrix(const matrix* A, const matrix* B)
{
    if (!A || !B || A->rows != B->rows || A->cols != B->cols) return nullptr;
    // The shapes are checked first, so the in-place add below covers all of B.
    matrix* R = CopyMatrix(A);
    if (R) AddToMatrix(R, B);
    return R;
}

void AddToMatrix(matrix* A, const matrix* B)
{
    // B only needs to be at least as large as A; its extra rows and columns are ignored, and a
    // null operand does nothing.
    if (!A || !B || B->rows < A->rows || B->cols < A->cols) return;
    for (int c = 0; c < A->cols; ++c) {
        float* a = A->colPtr[c];
        const float* b = B->colPtr[c];
        for (int r = 0; r < A->rows; ++r) a[r] = a[r] + b[r];
    }
}

matrix* CopyColumns(const matrix* m, int from, int to)
{
    if (!m) return nullptr;
    // The bound order does not matter: from = 5, to = 2 copies columns 2 to 5.
    const int lo = from < to ? from : to;
    const int hi = from < to ? to : from;
    // Bounds are numbered from 1, so 0 or a value above cols is refused.
    if (lo < 1 || hi > m->cols) return nullptr;
    matrix* R = NewMatrix(m->rows, hi - lo + 1);
    // Columns lo to hi are adjacent in data, so one copy starting at colPtr[lo - 1] takes all of
    // them; with rows = 4, lo = 2 and hi = 3 it copies 8 floats starting at data + 4.
    if (R) std::memcpy(R->data, m->colPtr[lo - 1], size_t(m->rows) * size_t(R->cols) * sizeof(float));
    return R;
}

matrix* CopyRows(const matrix* m, int from, int to)
{
    if (!m) return nullptr;
    const int lo = from < to ? from : to;
    const int hi = from < to ? to : from;
    if (lo < 1 || hi > m->rows) return nullptr;
    matrix* R = NewMatrix(hi - lo + 1, m->cols);
    if (!R) return nullptr;
    for (int c = 0; c < m->cols; ++c)
        std::memcpy(R->colPtr[c], m->colPtr[c] + (lo - 1), size_t(R->rows) * sizeof(float));
    return R;
}

}  // namespace MatrixSpace
