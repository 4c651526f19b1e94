// Rank-1 accuracy on the ORL faces through the loaded module: the first pictures
// of each person train, the person's other pictures are the probes, and an empty
// answer counts as a miss.
#include "tests/modules/recognizer/orlfaces.h"
#include "tests/modules/recognizer/tumbrinmodule.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class OrlAccuracy : public testing::Test {
protected:
    // The pictures are read once for the whole suite and shared by every test.
    static void SetUpTestSuite() { faces = new OrlFaces(ORVANE_TEST_DATA "/orl"); }
    static void TearDownTestSuite()
    {
        delete faces;
        faces = nullptr;
    }

    void SetUp() override
    {
        // A missing or incomplete data directory fails each test here, before any picture pointer
        // is used.
        ASSERT_TRUE(faces->Complete()) << "ORL faces missing under " ORVANE_TEST_DATA "/orl";
        ASSERT_TRUE(module.Load()) << module.lib.GetLastError().GetString();
        module.Init();
    }

    // Pictures 1..perPerson of the first `persons` persons are the samples.
    void SetSamples(int persons, int perPerson)
    {
        // The pointers point into faces, which stays alive until the suite ends.
        std::vector<int*> samples = faces->Samples(persons, 0, perPerson);
        module.SetSample(samples.data(), int(samples.size()), OrlFaces::kRows, OrlFaces::kCols);
    }

    double RankOneAccuracy(int persons, int perPerson)
    {
        // Training happens here, after SetSamples and after any dialog changes, so the model uses
        // the current settings.
        module.Train();
        int correct = 0, probes = 0;
        for (int p = 0; p < persons; ++p)
            for (int i = perPerson; i < 10; ++i) {
                std::vector<int*> rows = faces->Rows(p, i);
                std::vector<foundFace> out;
                module.Recognize(rows.data(), OrlFaces::kRows, OrlFaces::kCols, &out);
                ++probes;
                // Samples are laid out person by person with perPerson pictures each, so integer
                // division gives the person; with 5 per person, index 12 belongs to person 2.
                if (!out.empty() && out[0].index / perPerson == p) ++correct;
            }
        // Each person gives 10 - perPerson probes, so 40 persons with 5 samples each give 200
        // probes.
        return double(correct) / probes;
    }

    static OrlFaces* faces;
    TumbrinModule module;
};

OrlFaces* OrlAccuracy::faces = nullptr;

}  // namespace

TEST_F(OrlAccuracy, DefaultSettings)
{
    SetSamples(OrlFaces::kPersons, 5);
    const double accuracy = RankOneAccuracy(OrlFaces::kPersons, 5);
    std::printf("ORL rank-1 accuracy, linear, 30 components, CityBlock: %.3f\n", accuracy);
    RecordProperty("accuracy", std::to_string(accuracy));
    EXPECT_GE(accuracy, 0.80);
}

// A new user's database: a few persons with a few pictures each, fewer samples
// than the default number of components.
TEST_F(OrlAccuracy, SmallDatabasesWithDefaultSettings)
{
    struct Case {
        int persons, perPerson;
        double least;
    };
    // Each case uses pictures 1 to perPerson for training and the remaining pictures as probes.
    for (const Case c : {Case{3, 4, 0.94}, Case{5, 3, 0.60}, Case{10, 2, 0.78}, Case{4, 5, 0.95},
                         Case{6, 5, 0.50}}) {
        SetSamples(c.persons, c.perPerson);
        const double accuracy = RankOneAccuracy(c.persons, c.perPerson);
        std::printf("ORL rank-1 accuracy, %d persons x %d pictures, defaults: %.3f\n", c.persons, c.perPerson,
                    accuracy);
        EXPECT_GE(accuracy, c.least) << c.persons << " persons x " << c.perPerson << " pictures";
    }
}

TEST_F(OrlAccuracy, RbfKernelWithAllComponents)
{
    SetSamples(OrlFaces::kPersons, 5);
    WithModalDialog(module.ParaSet, [](ParaDialog d) {
        d.kpca()->click();
        d.kernel()->setCurrentIndex(2);
        // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand to make
        // the dialog react as it would to the user.
        emit d.kernel()->activated(2);
        d.edit("gamma")->setText("0.002");
        // Index 198 is paired with the 199 components in the printed label; 200 samples leave at
        // most 199 directions after centring.
        d.components()->setCurrentIndex(198);
        emit d.components()->activated(198);
        d.measure()->setCurrentIndex(1);
        // Pressing the accept button applies the settings before the dialog closes.
        d.button("确定")->click();
    });
    const double accuracy = RankOneAccuracy(OrlFaces::kPersons, 5);
    std::printf("ORL rank-1 accuracy, rbf gamma 0.002, 199 components, Euclidean: %.3f\n", accuracy);
    RecordProperty("accuracy", std::to_string(accuracy));
    EXPECT_GE(accuracy, 0.89);
}
