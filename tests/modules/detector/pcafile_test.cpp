/*
 * Tests CEigenSolver::LoadFromFile on PCA text files: the dimension and count come first, then
 * count eigenvalues, then dim rows of count basis components. GetResult hands over the matrices,
 * which the caller then frees. Broken files fail with a message on stderr and leave the solver
 * owning nothing.
 */
#include "modules/common/matrix/eigensolver.h"
#include "tests/modules/detector/modelfile.h"

TEST(PcaFile, ReadsDimensionsEigenvaluesAndBasisRows)
{
    // The CRLF ending on one row shows that such endings are accepted.
    const std::string path = WriteTestFile("ok.pca", "3 2\n5.5 2\n1 2\n3 4\r\n5 6\n");
    CEigenSolver solver;
    ASSERT_TRUE(solver.LoadFromFile(path.c_str()));
    EigenResult r{};
    solver.GetResult(&r);
    EXPECT_EQ(r.dim, 3);
    EXPECT_EQ(r.count, 2);
    EXPECT_FLOAT_EQ(r.values->colPtr[0][0], 5.5f);
    // Line i is row i: component i of each projection vector.
    EXPECT_FLOAT_EQ(r.vectors->colPtr[0][1], 3.0f);
    // Column 1, row 2 is the second value on the third basis row.
    EXPECT_FLOAT_EQ(r.vectors->colPtr[1][2], 6.0f);
    // After GetResult, the test frees both matrices itself.
    MatrixSpace::FreeMatrix(r.values);
    MatrixSpace::FreeMatrix(r.vectors);
}

TEST(PcaFile, RefusesBrokenFilesAndOwnsNothing)
{
    const struct { const char* what; const char* text; } cases[] = {
        {"empty", ""},
        {"negative size", "-3 2\n1 2\n"},
        {"huge size", "100000000 100000000\n1\n"},
        {"ends early", "3 2\n5.5 2\n1 2\n3 4\n5\n"},
        {"not a number", "2 1\n1\n0.5\nabc\n"},
    };
    for (const auto& c : cases) {
        CEigenSolver solver;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(solver.LoadFromFile(WriteTestFile("bad.pca", c.text).c_str())) << c.what;
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty()) << c.what;
        // A failed load leaves no result owned by the solver.
        EXPECT_FALSE(solver.m_impl.m_ownsResult) << c.what;
    }
    CEigenSolver missing;
    EXPECT_FALSE(missing.LoadFromFile((std::string(ORVANE_TEST_DIR) + "/no_such.pca").c_str()));
}
