// Rank-1 accuracy on the ORL faces through the loaded module: pictures 1-5 of
// each person train, pictures 6-10 are the probes.
#include "tests/modules/recognizer/orlfaces.h"
#include "tests/modules/recognizer/tumbrinmodule.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class OrlAccuracy : public testing::Test {
protected:
    static void SetUpTestSuite() { faces = new OrlFaces(ORVANE_TEST_DATA "/orl"); }
    static void TearDownTestSuite()
    {
        delete faces;
        faces = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(faces->Complete()) << "ORL faces missing under " ORVANE_TEST_DATA "/orl";
        ASSERT_TRUE(module.Load()) << module.lib.GetLastError().GetString();
        std::vector<int*> samples = faces->Samples(OrlFaces::kPersons, 0, 5);
        module.SetSample(samples.data(), int(samples.size()), OrlFaces::kRows, OrlFaces::kCols);
        module.Init();
    }

    double RankOneAccuracy()
    {
        module.Train();
        int correct = 0, probes = 0;
        for (int p = 0; p < OrlFaces::kPersons; ++p)
            for (int i = 5; i < 10; ++i) {
                std::vector<int*> rows = faces->Rows(p, i);
                std::vector<foundFace> out;
                module.Recognize(rows.data(), OrlFaces::kRows, OrlFaces::kCols, &out);
                ++probes;
                if (!out.empty() && out[0].index / 5 == p) ++correct;
            }
        return double(correct) / probes;
    }

    static OrlFaces* faces;
    TumbrinModule module;
};

OrlFaces* OrlAccuracy::faces = nullptr;

}  // namespace

TEST_F(OrlAccuracy, DefaultSettings)
{
    const double accuracy = RankOneAccuracy();
    std::printf("ORL rank-1 accuracy, linear, 30 components, CityBlock: %.3f\n", accuracy);
    RecordProperty("accuracy", std::to_string(accuracy));
    EXPECT_GE(accuracy, 0.80);
}

TEST_F(OrlAccuracy, RbfKernelWithAllComponents)
{
    WithModalDialog(module.ParaSet, [](ParaDialog d) {
        d.kpca()->click();
        d.kernel()->setCurrentIndex(2);
        emit d.kernel()->activated(2);
        d.edit("gamma")->setText("0.002");
        d.components()->setCurrentIndex(198);
        d.measure()->setCurrentIndex(1);
        d.button("确定")->click();
    });
    const double accuracy = RankOneAccuracy();
    std::printf("ORL rank-1 accuracy, rbf gamma 0.002, 199 components, Euclidean: %.3f\n", accuracy);
    RecordProperty("accuracy", std::to_string(accuracy));
    EXPECT_GE(accuracy, 0.89);
}
