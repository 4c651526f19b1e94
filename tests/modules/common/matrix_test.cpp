/*
 * Tests the column-major matrix library: storage layout, refusal of impossible sizes and of null
 * operands, products, transposes, addition, copies, and copying column or row ranges. Each matrix
 * is held in an Owned pointer, so FreeMatrix runs even when an ASSERT leaves a test early. Make
 * fills the storage from rows written as they read, and ExpectEqual compares shapes and then every
 * element. The expected values are small integers and halves, so exact float equality is the
 * intended check.
 */
#include "modules/common/matrix/matrix.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace MatrixSpace;

namespace {

// Lets unique_ptr release matrices through FreeMatrix instead of delete.
struct MatrixDeleter {
    void operator()(matrix* m) const { FreeMatrix(m); }
};
using Owned = std::unique_ptr<matrix, MatrixDeleter>;

// Builds a matrix from rows written as they read.
Owned Make(std::initializer_list<std::initializer_list<float>> rows)
{
    // The column count comes from the first row alone, so every row must be that long.
    const int r = int(rows.size());
    const int c = int(rows.begin()->size());
    Owned m(NewMatrix(r, c));
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        // Element (i, j) lives in column j at offset i; Make({{1,2},{3,4}}) puts 1 and 3 in column
        // 0 and 2 and 4 in column 1.
        for (float v : row) m->colPtr[j++][i] = v;
        ++i;
    }
    return m;
}

void ExpectEqual(const matrix* got, const matrix* want)
{
    // An ASSERT here returns only from this helper, which stops it before it dereferences a null
    // or mismatched result.
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(got->rows, want->rows);
    ASSERT_EQ(got->cols, want->cols);
    for (int c = 0; c < want->cols; ++c)
        for (int r = 0; r < want->rows; ++r) EXPECT_EQ(got->colPtr[c][r], want->colPtr[c][r]) << r << "," << c;
}

}  // namespace

TEST(Matrix, StoresColumnAfterColumn)
{
    Owned m(NewZeroMatrix(3, 4));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->rows, 3);
    EXPECT_EQ(m->cols, 4);
    // Each column starts rows floats after the previous one: in this 3 x 4 matrix, column 2 begins
    // at data + 6.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m->colPtr[c], m->data + c * 3);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m->data[i], 0.0f);
    // A matrix with zero rows is still created and returned.
    Owned empty(NewMatrix(0, 5));
    EXPECT_NE(empty, nullptr);
}

TEST(Matrix, ImpossibleSizesAreRefusedWithTheSize)
{
    // The last pair is refused because INT_MAX times INT_MAX elements cannot be allocated.
    for (auto [rows, cols] : {std::pair{-1, 3}, {3, -1}, {INT_MAX, INT_MAX}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(NewMatrix(rows, cols), nullptr);
        EXPECT_EQ(NewZeroMatrix(rows, cols), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        // The message must carry the requested size, for example "Matrix Size: -1 X 3".
        EXPECT_NE(err.find("Matrix Size: " + std::to_string(rows) + " X " + std::to_string(cols) + "\n"),
                  std::string::npos) << err;
    }
    // Operations on a missing operand yield nothing instead of crashing.
    Owned a = Make({{1, 2}});
    EXPECT_EQ(CopyMatrix(nullptr), nullptr);
    EXPECT_EQ(MultiplyMatrix(a.get(), nullptr), nullptr);
    EXPECT_EQ(TransposeMultiply(nullptr, a.get()), nullptr);
    // Freeing null must be harmless.
    FreeMatrix(nullptr);
}

TEST(Matrix, ProductsHaveTheRightShapeAndValues)
{
    Owned a = Make({{1, 2}, {3, 4}, {5, 6}});             // 3 x 2
    Owned b = Make({{1, 0, 2, -1}, {0, 1, 1, 2}, {1, 1, 0, 3}});  // 3 x 4
    // TransposeMultiply computes aT times b without building aT; 3 x 2 and 3 x 4 give 2 x 4, and
    // entry (0,0) is 1*1 + 3*0 + 5*1 = 6.
    Owned atb(TransposeMultiply(a.get(), b.get()));
    ExpectEqual(atb.get(), Make({{6, 8, 5, 20}, {8, 10, 8, 24}}).get());

    Owned at(TransposeMatrix(a.get()));
    ExpectEqual(at.get(), Make({{1, 3, 5}, {2, 4, 6}}).get());
    // The explicit transpose followed by a plain product must agree with the fused routine.
    Owned ab(MultiplyMatrix(at.get(), b.get()));
    ExpectEqual(ab.get(), atb.get());

    // Shapes that do not fit are refused.
    EXPECT_EQ(MultiplyMatrix(a.get(), b.get()), nullptr);
    // TransposeMultiply needs equal row counts, and at has 2 rows against the 3 of b.
    EXPECT_EQ(TransposeMultiply(at.get(), b.get()), nullptr);
    EXPECT_EQ(AddMatrix(a.get(), b.get()), nullptr);
}

TEST(Matrix, ProductsWiderThanOneBlockMatchAPlainLoop)
{
    // 7 columns exercise both the grouped and the remaining columns.
    const int n = 5, m = 7;
    // 5 x 7 operands give a 7 x 7 product.
    Owned a(NewMatrix(n, m)), b(NewMatrix(n, m));
    for (int i = 0; i < n * m; ++i) {
        // The first fill is the integers -5..5 and the second is multiples of 0.5 from 0 to 3,
        // written in storage order.
        a->data[i] = float((i * 37) % 11) - 5.0f;
        b->data[i] = float((i * 53) % 7) * 0.5f;
    }
    Owned at(TransposeMatrix(a.get()));
    Owned p(MultiplyMatrix(at.get(), b.get()));
    Owned q(TransposeMultiply(a.get(), b.get()));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            double want = 0;
            // Each product is a multiple of 0.5 no larger than 15 in size, so every partial sum is
            // exact in float too, whatever the order of addition.
            for (int k = 0; k < n; ++k) want += double(a->colPtr[j][k]) * b->colPtr[i][k];
            EXPECT_EQ(p->colPtr[i][j], float(want));
            EXPECT_EQ(q->colPtr[i][j], float(want));
        }
}

TEST(Matrix, RunningSumsRoundToFloatAfterEveryAddition)
{
    // 1e8 + 1 is 1e8 in single precision, so the 1 is lost before -1e8 comes.
    Owned row = Make({{1e8f, 1, -1e8f}});
    Owned ones = Make({{1}, {1}, {1}});
    Owned p(MultiplyMatrix(row.get(), ones.get()));
    // A double accumulator would return 1 here, so this catches any widening of the running sum.
    EXPECT_EQ(p->colPtr[0][0], 0.0f);
    Owned col(TransposeMatrix(row.get()));
    // col is 3 x 1, so colT times ones is the same dot product taken through the other routine.
    Owned q(TransposeMultiply(col.get(), ones.get()));
    EXPECT_EQ(q->colPtr[0][0], 0.0f);
}

TEST(Matrix, AddAndCopy)
{
    Owned a = Make({{1, 2}, {3, 4}});
    Owned b = Make({{0.5f, -2}, {1, 1}});
    Owned sum(AddMatrix(a.get(), b.get()));
    ExpectEqual(sum.get(), Make({{1.5f, 0}, {4, 5}}).get());
    // AddToMatrix adds b into a in place; the result must equal the separately allocated sum.
    AddToMatrix(a.get(), b.get());
    ExpectEqual(a.get(), sum.get());
    Owned copy(CopyMatrix(a.get()));
    ExpectEqual(copy.get(), a.get());
    // The copy has a buffer of its own.
    EXPECT_NE(copy->data, a->data);
}

TEST(Matrix, CopyColumnsAndRowsTakeEitherBoundOrder)
{
    Owned m = Make({{11, 12, 13}, {21, 22, 23}, {31, 32, 33}, {41, 42, 43}});  // 4 x 3
    // Bounds are 1-based, inclusive and taken in either order: (3, 1) copies all three columns,
    // and (2, 2) copies the second column.
    ExpectEqual(Owned(CopyColumns(m.get(), 3, 1)).get(), m.get());
    ExpectEqual(Owned(CopyColumns(m.get(), 2, 2)).get(), Make({{12}, {22}, {32}, {42}}).get());
    ExpectEqual(Owned(CopyRows(m.get(), 4, 2)).get(), Make({{21, 22, 23}, {31, 32, 33}, {41, 42, 43}}).get());
    ExpectEqual(Owned(CopyRows(m.get(), 1, 1)).get(), Make({{11, 12, 13}}).get());
    // A bound of 0, or one past the 3 columns, is refused.
    for (auto [from, to] : {std::pair{0, 2}, {1, 4}, {5, 5}}) EXPECT_EQ(CopyColumns(m.get(), from, to), nullptr);
    // Row 5 does not exist in this 4-row matrix.
    for (auto [from, to] : {std::pair{0, 2}, {1, 5}}) EXPECT_EQ(CopyRows(m.get(), from, to), nullptr);
}
