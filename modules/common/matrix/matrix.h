// Dense single-precision matrices stored column after column, shared by both
// algorithm modules. Every function that yields a matrix allocates a new one the
// caller releases with FreeMatrix. A function returns null when an operand is
// null or an allocation fails; shapes and index ranges are the caller's duty.
#pragma once

namespace MatrixSpace {

struct matrix {
    int rows;        // length of every column
    int cols;
    float* data;     // column c occupies data[c*rows] .. data[c*rows + rows - 1]
    float** colPtr;  // colPtr[c] == data + c*rows; element (r, c) is colPtr[c][r]
};

// Values not initialised. On a failed allocation or a size that cannot be
// represented, writes "Matrix Size: R X C" to stderr and returns null.
matrix* NewMatrix(int rows, int cols);
matrix* NewZeroMatrix(int rows, int cols);
void FreeMatrix(matrix* m);  // null is allowed
matrix* CopyMatrix(const matrix* m);

// Products are formed in double; each result element is a float running sum,
// rounded after every addition, with k rising.
matrix* MultiplyMatrix(const matrix* A, const matrix* B);     // A B; A.cols == B.rows
matrix* TransposeMultiply(const matrix* A, const matrix* B);  // A' B; A.rows == B.rows
matrix* TransposeMatrix(const matrix* A);
matrix* AddMatrix(const matrix* A, const matrix* B);          // same shapes
void AddToMatrix(matrix* A, const matrix* B);                 // A += B over A's shape

// Columns / rows numbered from 1, both bounds included, in ascending order
// whichever bound is the smaller. Null when a bound lies outside the matrix.
matrix* CopyColumns(const matrix* m, int from, int to);
matrix* CopyRows(const matrix* m, int from, int to);

}  // namespace MatrixSpace
