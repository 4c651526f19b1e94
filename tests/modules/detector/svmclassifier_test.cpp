/*
 * Exercises the SVM code the detector uses. FixedPoint turns reals into integer node values, and
 * SparseDot and SvmKernel evaluate kernels on node lists ending with index -1. ReadSvmModel parses
 * a text model, and SvmPredict turns a model and a query into a label and a decision value. Each
 * reader test writes its model text with WriteTestFile and reads it through Load while capturing
 * stderr; Loaded releases the model at scope end. The tests cover header parsing, refusal of
 * malformed or too costly files with a message on stderr, and dense evaluation giving exactly the
 * sparse decisions.
 */
#include "tests/modules/detector/modelfile.h"
#include "modules/detector/svmclassifier.h"

#include <cmath>
#include <vector>

namespace {

// x: index:value pairs as reals.
std::vector<SvmNode> Vec(std::initializer_list<std::pair<int, float>> pairs)
{
    // Converts each value with FixedPoint and ends the list with an index -1 node, the same
    // terminator the reader gives each support vector.
    std::vector<SvmNode> v;
    for (auto [i, value] : pairs) v.push_back({i, FixedPoint(value)});
    v.push_back({-1, 0});
    return v;
}

struct Loaded {
    SvmModel* model = nullptr;
    std::string err;
    // Loaded owns the model, so a test that stops early on a failed ASSERT still releases it.
    ~Loaded() { FreeSvmModel(model); }
};

void Load(Loaded& out, const std::string& name, const std::string& text)
{
    const std::string path = WriteTestFile(name, text);
    // stderr is captured so the reader's refusal messages can be matched against the expected
    // text.
    testing::internal::CaptureStderr();
    out.model = ReadSvmModel(path.c_str());
    out.err = testing::internal::GetCapturedStderr();
}

// Two classes with one support vector each, coefficients 1 and -1, rho 0.5 and a linear kernel;
// several tests reuse it.
const char* kTwoClass =
    "svm_type c_svc\nkernel_type linear\nnr_class 2\ntotal_sv 2\nrho 0.5\nlabel 1 -1\nnr_sv 1 1\nSV\n"
    "1 0:1 2:0.5\n-1 1:0.25\n";

}  // namespace

TEST(FixedPoint, RoundsHalfUpThenTruncatesTowardZero)
{
    // Node values are the real times 10000, plus 0.5, truncated toward zero. 0.12345 gives 1234.5
    // + 0.5 = 1235. -0.25 gives -2500 + 0.5 = -2499.5, truncated to -2499.
    const struct { float v; int node; } cases[] = {
        {0.12345f, 1235}, {0.5f, 5000}, {1.0f, 10000}, {-0.25f, -2499}, {-0.12345f, -1234}, {0.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(FixedPoint(c.v), c.node) << c.v;
}

TEST(SvmKernel, ScaledProductsOnSparseVectors)
{
    SvmModel m;
    const auto x = Vec({{0, 1.0f}, {2, 0.5f}});
    const auto y = Vec({{1, 0.25f}, {2, 0.5f}});
    const auto empty = Vec({});
    // Only index 2 is shared, so the product is 0.5 * 0.5 = 0.25.
    EXPECT_DOUBLE_EQ(SparseDot(x.data(), y.data()), 0.25);
    EXPECT_DOUBLE_EQ(SparseDot(x.data(), empty.data()), 0.0);
    // Values far outside the 32-bit product range after a projection.
    const auto big = Vec({{0, 10.0f}});
    // 10.0 becomes node 100000, whose square 1e10 does not fit in 32 bits, yet the result is the
    // real 100.
    EXPECT_DOUBLE_EQ(SparseDot(big.data(), big.data()), 100.0);

    m.param.gamma = 0.5f;
    m.param.coef0 = 1.0f;
    m.param.degree = 2.0f;
    // With gamma 0.5, coef0 1 and degree 2, each expected value follows from x . y = 0.25. An
    // unknown kernel type such as 7 yields 0.
    const struct { int kernel; double value; } cases[] = {
        {LINEAR, 0.25}, {POLY, std::pow(0.5 * 0.25 + 1, 2)}, {SIGMOID, std::tanh(0.5 * 0.25 + 1)},
        // |x - y|^2 = 1 + 0.0625 + 0 over the union of indices.
        {RBF, std::exp(-0.5 * 1.0625)}, {7, 0.0}};
    for (const auto& c : cases) {
        m.param.kernelType = c.kernel;
        EXPECT_NEAR(SvmKernel(x.data(), y.data(), &m), c.value, 1e-12) << c.kernel;
    }
}

TEST(SvmModelReader, ReadsATwoClassModel)
{
    Loaded l;
    Load(l, "two.mdl", kTwoClass);
    ASSERT_NE(l.model, nullptr) << l.err;
    const SvmModel& m = *l.model;
    EXPECT_EQ(m.classCount, 2);
    EXPECT_EQ(m.svCount, 2);
    EXPECT_EQ(m.label[0], 1);
    EXPECT_EQ(m.svPerClass[1], 1);
    EXPECT_FLOAT_EQ(m.rho[0], 0.5f);
    // coef[0][1] is the second support vector's coefficient, the -1 that opens its line.
    EXPECT_FLOAT_EQ(m.coef[0][1], -1.0f);
    EXPECT_EQ(m.sv[0][1].index, 2);
    // 2:0.5 is stored as 5000 and 1:0.25 as 2500, and each vector ends with an index -1 node.
    EXPECT_EQ(m.sv[0][1].value, 5000);
    EXPECT_EQ(m.sv[0][2].index, -1);
    EXPECT_EQ(m.sv[1][0].value, 2500);
    EXPECT_EQ(m.sv[1][1].index, -1);

    // decision = 1 * (x . sv0) - 1 * (x . sv1) - 0.5
    const auto x = Vec({{0, 1.0f}, {1, 1.0f}});
    float decision = 0;
    // x . sv0 = 1 and x . sv1 = 0.25, so decision = 1 - 0.25 - 0.5 = 0.25 > 0 and the first label,
    // 1, wins.
    EXPECT_EQ(SvmPredict(&m, x.data(), &decision), 1.0);
    EXPECT_FLOAT_EQ(decision, 0.25f);
}

TEST(SvmModelReader, HeaderOrderLineSplitsAndCrLfGiveTheSameModel)
{
    // The first variant puts several keywords on one line and lets the values of rho and nr_sv run
    // onto the next line. The second uses CRLF endings and a trailing space. All must yield the
    // same linear model.
    const char* variants[] = {
        "nr_class 2 total_sv 2\nlabel 1 -1 kernel_type linear\nsvm_type c_svc rho\n0.5 nr_sv 1\n1 SV\n"
        "1 0:1 2:0.5\n-1 1:0.25\n",
        "svm_type c_svc\r\nkernel_type linear\r\nnr_class 2\r\ntotal_sv 2\r\nrho 0.5\r\nlabel 1 -1\r\nnr_sv 1 1\r\nSV\r\n"
        "1 0:1 2:0.5\r\n-1 1:0.25 \r\n",
        // A keyword given twice takes its later values.
        "svm_type c_svc\nkernel_type rbf\nkernel_type linear\nnr_class 2\ntotal_sv 2\nrho 9\nrho 0.5\nlabel 1 -1\n"
        "nr_sv 1 1\nSV\n1 0:1 2:0.5\n-1 1:0.25\n"};
    const auto x = Vec({{0, 1.0f}, {1, 1.0f}});
    for (const char* text : variants) {
        Loaded l;
        Load(l, "variant.mdl", text);
        ASSERT_NE(l.model, nullptr) << text << l.err;
        EXPECT_EQ(l.model->param.kernelType, LINEAR);
        ASSERT_EQ(l.model->sv[1][1].index, -1);
        float decision = 0;
        EXPECT_EQ(SvmPredict(l.model, x.data(), &decision), 1.0);
        EXPECT_FLOAT_EQ(decision, 0.25f) << text;
    }
}

TEST(SvmModelReader, EmptySupportVectorLineHoldsOnlyItsClosingNode)
{
    Loaded l;
    // The support vector line "1" holds a coefficient and no pairs, so its vector is just the
    // terminator and its dot product with any query is 0.
    Load(l, "emptysv.mdl", "nr_class 2\ntotal_sv 2\nrho 0\nlabel 1 -1\nnr_sv 1 1\nSV\n1\n-1 0:1\n");
    ASSERT_NE(l.model, nullptr) << l.err;
    EXPECT_EQ(l.model->sv[0][0].index, -1);
    const auto x = Vec({{0, 0.5f}, {3, 1.0f}});
    EXPECT_EQ(SparseDot(x.data(), l.model->sv[0]), 0.0);
}

TEST(SvmPredict, LabelOrderDecidesWhichSignMeansTheFirstLabel)
{
    // decision = x . sv0 - rho; sv0 = (0:1), rho 0.5
    for (const char* labels : {"1 -1", "-1 1"}) {
        Loaded l;
        // nr_sv 1 0 puts the single support vector in the first class.
        Load(l, "order.mdl", std::string("nr_class 2\ntotal_sv 1\nrho 0.5\nlabel ") + labels + "\nnr_sv 1 0\nSV\n1 0:1\n");
        ASSERT_NE(l.model, nullptr) << l.err;
        const bool onesFirst = labels[0] == '1';
        for (float v : {0.2f, 0.5f, 0.8f}) {
            const auto x = Vec({{0, v}});
            float decision = 0;
            const double label = SvmPredict(l.model, x.data(), &decision);
            // At v = 0.5 the decision is exactly 0, and in both orders it goes to the second
            // label: only a positive decision picks the first.
            EXPECT_EQ(label == 1.0, onesFirst ? decision > 0 : decision <= 0) << labels << " " << v;
        }
    }
}

// Models read from files evaluate on dense rows; the decisions must be the
// very values of the sparse merge, and vectors outside the dense limits
// (big projected values, indexes past the support vectors) fall back to it.
TEST(SvmPredict, DenseRowsGiveTheSparseDecisionsExactly)
{
    for (const char* kernel : {"linear", "rbf\ngamma 0.37", "polynomial\ngamma 0.5\ncoef0 1\ndegree 2",
                               "sigmoid\ngamma 0.01\ncoef0 0.2"}) {
        Loaded l;
        Load(l, "dense.mdl", std::string("svm_type c_svc\nkernel_type ") + kernel +
                                 "\nnr_class 2\ntotal_sv 4\nrho 0.125\nlabel 1 -1\nnr_sv 2 2\nSV\n"
                                 "0.75 0:0.9999 3:0.1234 5:-0.5\n0.5 1:0.25 2:1\n-1.25 0:0.3333 4:0.7777 5:0.0001\n"
                                 "-0.5 2:0.5 3:0.5\n");
        ASSERT_NE(l.model, nullptr) << l.err;
        // Indexes 0 to 5 all appear in the support vectors, so the dense rows have six columns.
        ASSERT_NE(l.model->dense, nullptr) << kernel;
        EXPECT_EQ(l.model->denseDim, 6);
        const std::vector<std::vector<SvmNode>> queries = {
            Vec({{0, 0.5f}, {1, 0.0f}, {2, 0.8f}, {3, 0.1f}, {4, 0.9f}, {5, 0.3f}}),
            Vec({{2, 1.0f}}), Vec({}), Vec({{0, 95.0f}, {5, -90.0f}}),
            Vec({{0, 0.5f}, {9, 0.25f}}),      // index past the support vectors
            Vec({{0, 500.0f}, {3, 0.5f}})};    // beyond the dense value limit
        for (size_t q = 0; q < queries.size(); ++q) {
            float dense = 0, sparse = 0;
            const double denseLabel = SvmPredict(l.model, queries[q].data(), &dense);
            // Clearing dense forces the sparse path for the same query, and the pointer is
            // restored before the next query.
            double* rows = l.model->dense;
            l.model->dense = nullptr;
            const double sparseLabel = SvmPredict(l.model, queries[q].data(), &sparse);
            l.model->dense = rows;
            EXPECT_EQ(denseLabel, sparseLabel) << kernel << " query " << q;
            // Exact equality, not nearness: the dense path must reproduce the sparse merge's
            // rounding.
            EXPECT_EQ(dense, sparse) << kernel << " query " << q;
        }
    }
    Loaded big;
    // A support vector value of 200 leaves the model without dense rows, so it is evaluated only
    // sparsely.
    Load(big, "big.mdl", "nr_class 2\ntotal_sv 1\nrho 0\nlabel 1 -1\nnr_sv 1 0\nSV\n1 0:200\n");
    ASSERT_NE(big.model, nullptr) << big.err;
    EXPECT_EQ(big.model->dense, nullptr);
}

TEST(SvmPredict, TiedVotesGoToTheClassListedFirst)
{
    // Three classes, all coefficients 0: each pair's decision is -rho, so the
    // pairs (0,1), (0,2), (1,2) vote for 0, 2 and 1: one vote each.
    Loaded l;
    // Three classes need two coefficients per vector, here both 0, and one rho per pair: (0,1),
    // (0,2), (1,2).
    Load(l, "tie.mdl", "nr_class 3\ntotal_sv 1\nrho -1 1 -1\nlabel 7 8 9\nnr_sv 1 0 0\nSV\n0 0 0:1\n");
    ASSERT_NE(l.model, nullptr) << l.err;
    const auto x = Vec({{0, 1.0f}});
    float decision = 0;
    // Each class has one vote, and label 7 belongs to the class listed first.
    EXPECT_EQ(SvmPredict(l.model, x.data(), &decision), 7.0);
    EXPECT_FLOAT_EQ(decision, 1.0f);  // the last pair's d
}

TEST(SvmPredict, OneClassModelReturnsItsLabelWithDecisionZero)
{
    Loaded l;
    Load(l, "single.mdl", "nr_class 1\ntotal_sv 1\nlabel 5\nnr_sv 1\nSV\n0:1\n");
    ASSERT_NE(l.model, nullptr) << l.err;
    const auto x = Vec({{0, 1.0f}});
    float decision = 3;
    // The decision starts at 3 to show that a one-class model overwrites it with 0.
    EXPECT_EQ(SvmPredict(l.model, x.data(), &decision), 5.0);
    EXPECT_EQ(decision, 0.0f);
}

TEST(SvmPredict, OneClassAndRegressionTypes)
{
    const struct { const char* type; double expected; } cases[] = {
        {"one_class", 1.0}, {"epsilon_svr", 0.25}, {"nu_svr", 0.25}};
    for (const auto& c : cases) {
        Loaded l;
        // These types load without label or nr_sv lines; the decision is 0.5 * 1 - 0.25 = 0.25.
        Load(l, "svr.mdl", std::string("svm_type ") + c.type + "\nnr_class 2\ntotal_sv 1\nrho 0.25\nSV\n0.5 0:1\n");
        ASSERT_NE(l.model, nullptr) << c.type << l.err;
        const auto x = Vec({{0, 1.0f}});
        float decision = 0;
        // one_class returns 1 because the decision is positive, while the regression types return
        // the decision itself.
        EXPECT_DOUBLE_EQ(SvmPredict(l.model, x.data(), &decision), c.expected) << c.type;
        EXPECT_FLOAT_EQ(decision, 0.25f);
    }
}

TEST(SvmModelReader, RefusesBrokenFilesWithoutReadingOutOfBounds)
{
    // A valid label, nr_sv and SV tail that the order and count cases append to their headers.
    const std::string body = "label 1 -1\nnr_sv 1 1\nSV\n1 0:1\n-1 1:1\n";
    const struct { const char* what; std::string text; const char* message; } cases[] = {
        {"capital keyword", "SVM_TYPE c_svc\n", "unknown text in model file\n"},
        {"unknown word", "nr_class 2 bogus\n", "unknown text in model file\n"},
        {"unknown svm type", "svm_type c_svr\n", "unknown svm type.\n"},
        {"unknown kernel", "kernel_type cubic\n", "unknown kernel function.\n"},
        {"rho before nr_class", "rho 0 nr_class 2 total_sv 2\n" + body, "nr_class"},
        {"SV before total_sv", "nr_class 2\nrho 0\n" + body, "total_sv"},
        {"counts do not add up", "nr_class 2 total_sv 3 rho 0\n" + body, "nr_sv"},
        {"negative total", "nr_class 2 total_sv -2 rho 0\n" + body, "value"},
        {"huge class count", "nr_class 2000000000 total_sv 2 rho 0\n" + body, "classes"},
        {"no SV", "nr_class 2 total_sv 2 rho 0 label 1 -1 nr_sv 1 1\n", "ends before"},
        {"fewer lines than total_sv", "nr_class 2 total_sv 2 rho 0 label 1 -1 nr_sv 1 1\nSV\n1 0:1\n", "lines"},
        {"last line without newline", "nr_class 2 total_sv 2 rho 0\n" + body.substr(0, body.size() - 1), "line"},
        {"missing coefficient", "nr_class 3 total_sv 1 rho 0 0 0 label 1 2 3 nr_sv 1 0 0\nSV\n1\n\n\n", "coefficients"},
        {"pair without colon", "nr_class 2 total_sv 2 rho 0 label 1 -1 nr_sv 1 1\nSV\n1 0:1\n-1 1-1\n", "pair"},
        {"value out of range", "nr_class 2 total_sv 2 rho 0 label 1 -1 nr_sv 1 1\nSV\n1 0:1e30\n-1 1:1\n", "pair"},
        {"number with junk", "nr_class 2x\n", "value"},
        {"nr_class changed after rho", "nr_class 2 rho 0 nr_class 3 total_sv 2 label 1 2 3 nr_sv 1 1 0\nSV\n1 1 0:1\n1 1 1:1\n", "rho"},
        {"regression with one class", "svm_type nu_svr nr_class 1 total_sv 1\nSV\n0:1\n", "nr_class 2"},
    };
    for (const auto& c : cases) {
        Loaded l;
        Load(l, "broken.mdl", c.text);
        EXPECT_EQ(l.model, nullptr) << c.what;
        // Each refusal must return no model and name its reason in the captured stderr text.
        EXPECT_NE(l.err.find(c.message), std::string::npos) << c.what << ": " << l.err;
    }
}

TEST(SvmClassifier, LoadReplacesTheModelAndAFailedLoadLeavesNone)
{
    CSvmClassifier c;
    // LoadModel returns the model it now holds, the same pointer GetModel gives.
    const SvmModel* loaded = c.LoadModel(WriteTestFile("a.mdl", kTwoClass).c_str());
    EXPECT_NE(loaded, nullptr);
    EXPECT_EQ(loaded, c.GetModel());
    // A missing file yields null, and the classifier is then left holding no model.
    EXPECT_EQ(c.LoadModel((std::string(ORVANE_TEST_DIR) + "/no_such.mdl").c_str()), nullptr);
    EXPECT_EQ(c.GetModel(), nullptr);
}

namespace {

// A model of l support vectors over features 0..dim-1 (or the one feature
// `index`), of `classes` classes.
std::string CostlyModel(int l, int dim, int classes, int index = -1)
{
    std::string text = "svm_type c_svc\nkernel_type rbf\ngamma 0.01\nnr_class " + std::to_string(classes) +
                       "\ntotal_sv " + std::to_string(l) + "\nrho";
    // One rho per class pair, classes * (classes - 1) / 2 of them: 120 for 16 classes.
    for (int p = 0; p < classes * (classes - 1) / 2; ++p) text += " 0";
    text += "\nlabel";
    for (int c = 0; c < classes; ++c) text += " " + std::to_string(c);
    text += "\nnr_sv";
    // Spreads l vectors over the classes, the first l % classes getting one extra: 956 over 2
    // gives 478 each.
    for (int c = 0; c < classes; ++c) text += " " + std::to_string(l / classes + (c < l % classes ? 1 : 0));
    text += "\nSV\n";
    std::string line;
    // Each vector line opens with classes - 1 coefficients before its pairs.
    for (int c = 1; c < classes; ++c) line += "0.5 ";
    // When index is given the line holds that single pair; the cases that use it pass dim 0.
    if (index >= 0) line += std::to_string(index) + ":0.5";
    for (int d = 0; d < dim; ++d) line += std::to_string(d) + ":0.5 ";
    line += "\n";
    for (int i = 0; i < l; ++i) text += line;
    return text;
}

}  // namespace

TEST(SvmModelReader, RefusesModelsThatCostMoreThanADetectorNeeds)
{
    const struct {
        const char* what;
        std::string text;
        const char* message;  // empty: accepted
    } cases[] = {
        {"140000 one-number vectors at index 2047", CostlyModel(140000, 0, 2, 2047), "support vectors"},
        {"1000 classes", CostlyModel(1000, 20, 1000), "classes"},
        {"3000 vectors of 400 features", CostlyModel(3000, 400, 2), "work per window"},
        {"as large as the shipped second layer", CostlyModel(956, 283, 2), ""},
        {"16 classes", CostlyModel(64, 283, 16), ""},
    };
    for (const auto& c : cases) {
        Loaded l;
        Load(l, "costly.mdl", c.text);
        // An empty message marks a model that must load.
        if (*c.message) {
            EXPECT_EQ(l.model, nullptr) << c.what;
            EXPECT_NE(l.err.find(c.message), std::string::npos) << c.what << ": " << l.err;
        } else {
            EXPECT_NE(l.model, nullptr) << c.what << ": " << l.err;
        }
    }
}
