/*
 * Tests the recognition module as the host sees it: loaded from its shared library through
 * TumbrinModule and driven only by its exported C functions. Samples come from SampleSet as random
 * 8 x 6 grey pictures, and each probe is one of those training pictures passed as row pointers, so
 * a trained model should find it at once. The tests check the module's reported names and its
 * exported symbols, and that recognition needs training. They also check how the parameter dialog
 * lists and stores settings: settings persist between calls on one load, take effect only at the
 * next training, and are back to their defaults after a fresh load.
 */
#include "tests/modules/recognizer/recognizertestdata.h"
#include "tests/modules/recognizer/tumbrinmodule.h"

#include <gtest/gtest.h>

namespace {

// The matches of training sample `probe` of the set, pictures of 8 x 6.
std::vector<foundFace> Recognise(TumbrinModule& m, SampleSet& set, int probe)
{
    // Pictures are stored row by row, so row y starts at offset y * 6.
    std::vector<int*> rows = RowPointers(set.pictures[probe], 8, 6);
    std::vector<foundFace> out;
    m.Recognize(rows.data(), 8, 6, &out);
    return out;
}

std::vector<foundFace> TrainAndRecognise(TumbrinModule& m, SampleSet& set, int probe)
{
    // Samples are set before Init and Train, the order the host uses.
    m.SetSample(set.data(), int(set.pictures.size()), 8, 6);
    m.Init();
    m.Train();
    return Recognise(m, set, probe);
}

void Choose(QComboBox* list, int index)
{
    // setCurrentIndex alone does not emit activated, which the dialog treats as a user's choice;
    // emitting it by hand stands for a real pick.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

}  // namespace

TEST(TumbrinModule, ReportsItsNames)
{
    TumbrinModule m;
    ASSERT_TRUE(m.Load()) << m.lib.GetLastError().GetString();
    ModuleInfo info;
    // Version writes consecutive CStrings starting at &info.author, so this relies on ModuleInfo
    // keeping its string fields adjacent in the order the module writes them.
    m.Version(&info.author);
    EXPECT_EQ(info.moduleName, "(K)PCA人脸识别");
    EXPECT_EQ(info.dllName, "tumbrin.so");
    EXPECT_EQ(info.version, "2.0.051208");
    EXPECT_FALSE(info.author.IsEmpty());
    EXPECT_FALSE(info.contact.IsEmpty());
    EXPECT_TRUE(IsValidModuleName(info.dllName));
}

TEST(TumbrinModule, ExportsOnlyTheInterfaceAndTheRecognizerClass)
{
    TumbrinModule m;
    ASSERT_TRUE(m.Load());
    // The recognizer class is expected to be visible while the matrix and eigen-solver code linked
    // into the module stays hidden.
    EXPECT_NE(m.lib.Symbol("_ZN19CVEK_PCARecognition5TrainEv"), nullptr);  // CVEK_PCARecognition::Train()
    EXPECT_EQ(m.lib.Symbol("_ZN11MatrixSpace9NewMatrixEii"), nullptr);     // the matrix library stays inside
    EXPECT_EQ(m.lib.Symbol("_ZN12CEigenSolver7ComputeEPN11MatrixSpace6matrixEi"), nullptr);
}

TEST(TumbrinModule, RecognisesOnlyWithATrainedModel)
{
    SampleSet set(12, 48, 21);
    TumbrinModule m;
    ASSERT_TRUE(m.Load());
    m.SetSample(set.data(), 12, 8, 6);
    // Samples alone are not enough: before Train no match is returned.
    EXPECT_TRUE(Recognise(m, set, 3).empty());  // not trained yet
    m.Train();
    const std::vector<foundFace> out = Recognise(m, set, 3);
    ASSERT_FALSE(out.empty());
    // The probe is training picture 3, so the closest match is its own index, and every match must
    // fall below the threshold 3.0.
    EXPECT_EQ(out[0].index, 3);
    for (const auto& f : out) EXPECT_LT(f.distance, 3.0);  // the default threshold
}

TEST(TumbrinModule, ReloadingRestoresTheDefaultSettings)
{
    SampleSet set(40, 48, 22);
    // With defaults true the dialog should show KPCA off, threshold 3, measure 0 and 30
    // components; with false, the values stored below. The kernel fields are never changed, so
    // they match either way. Cancel closes without storing.
    auto expectDefaults = [](ParaDialog d, bool defaults) {
        EXPECT_EQ(d.kpca()->isChecked(), !defaults);
        EXPECT_EQ(d.edit("threshold")->text(), defaults ? "3" : "-0.5");
        EXPECT_EQ(d.measure()->currentIndex(), defaults ? 0 : 4);
        EXPECT_EQ(d.components()->currentText(), defaults ? "30" : "7");
        EXPECT_EQ(d.edit("gamma")->text(), "1");
        EXPECT_EQ(d.edit("coef0")->text(), "0");
        EXPECT_EQ(d.edit("degree")->text(), "2");
        EXPECT_EQ(d.kernel()->currentIndex(), 0);
        d.button("取消")->click();
    };
    {
        TumbrinModule m;
        ASSERT_TRUE(m.Load());
        m.SetSample(set.data(), 40, 8, 6);
        // Ticks KPCA and stores threshold -0.5, measure 4 and the seventh item, "7"; 40 samples
        // make that item exist.
        WithModalDialog(m.ParaSet, [](ParaDialog d) {
            d.kpca()->click();
            d.edit("threshold")->setText("-0.5");
            Choose(d.measure(), 4);
            Choose(d.components(), 6);
            d.button("确定")->click();
        });
        // A second ParaSet on the same load shows what the first one stored.
        WithModalDialog(m.ParaSet, [&](ParaDialog d) { expectDefaults(d, false); });
    }
    // m has gone out of scope; a fresh load is expected to show the defaults again.
    TumbrinModule again;
    ASSERT_TRUE(again.Load());
    again.SetSample(set.data(), 40, 8, 6);
    WithModalDialog(again.ParaSet, [&](ParaDialog d) { expectDefaults(d, true); });
}

TEST(TumbrinModule, ComponentCountIsStoredOnlyWhenTheUserChoseIt)
{
    TumbrinModule m;
    ASSERT_TRUE(m.Load());
    SampleSet few(12, 48, 24), many(40, 48, 25);
    auto expectShown = [&m](const char* shown) {
        WithModalDialog(m.ParaSet, [shown](ParaDialog d) {
            EXPECT_EQ(d.components()->currentText(), shown);
            d.button("取消")->click();
        });
    };
    m.SetSample(few.data(), 12, 8, 6);
    // The list stops at 12: the stored 30 shows no selection, and OK
    // without touching the list keeps it.
    WithModalDialog(m.ParaSet, [](ParaDialog d) {
        // The list stops at the 12 samples; OK without touching it must keep the stored 30, which
        // the 40-sample list then shows.
        EXPECT_EQ(d.components()->count(), 12);
        EXPECT_EQ(d.components()->currentIndex(), -1);
        d.button("确定")->click();
    });
    m.SetSample(many.data(), 40, 8, 6);
    expectShown("30");
    WithModalDialog(m.ParaSet, [](ParaDialog d) {
        // Item 9 is "10".
        Choose(d.components(), 9);
        d.button("确定")->click();
    });
    expectShown("10");

    // A number beyond the samples shows no selection; picking 12 there is
    // stored, and shown with more samples too.
    WithModalDialog(m.ParaSet, [](ParaDialog d) {
        // Item 29 is "30" with 40 samples; back with 12 it is not offered, so nothing is selected,
        // and picking item 11 stores 12.
        Choose(d.components(), 29);
        d.button("确定")->click();
    });
    m.SetSample(few.data(), 12, 8, 6);
    WithModalDialog(m.ParaSet, [](ParaDialog d) {
        EXPECT_EQ(d.components()->currentIndex(), -1);
        Choose(d.components(), 11);
        d.button("确定")->click();
    });
    expectShown("12");
    m.SetSample(many.data(), 40, 8, 6);
    expectShown("12");
}

TEST(TumbrinModule, ParameterDialogListsAndStoresTheSettings)
{
    SampleSet set(12, 48, 23);
    TumbrinModule m;
    ASSERT_TRUE(m.Load());
    // Trains on the 12 samples and probes picture 5 to have a working model before the dialog.
    ASSERT_FALSE(TrainAndRecognise(m, set, 5).empty());

    WithModalDialog(m.ParaSet, [](ParaDialog d) {
        EXPECT_EQ(d.dlg->windowTitle(), QString::fromUtf8("识别算法参数设置"));
        QStringList items;
        for (int i = 0; i < d.components()->count(); ++i) items << d.components()->itemText(i);
        // The list runs from 1 to the sample count.
        EXPECT_EQ(items.join(','), "1,2,3,4,5,6,7,8,9,10,11,12");
        EXPECT_EQ(d.components()->currentIndex(), -1);  // 30 stored, 12 samples: not offered
        QStringList kernels, measures;
        for (int i = 0; i < d.kernel()->count(); ++i) kernels << d.kernel()->itemText(i);
        for (int i = 0; i < d.measure()->count(); ++i) measures << d.measure()->itemText(i);
        EXPECT_EQ(kernels.join('|'), "0 --- linear:  u'*v|1 --- polynomial (gamma*u'*v+coef0)^degree|"
                                     "2 --- rbf exp(-gamma*|u-v|^2)|3 --- sigmoid tanh(gamma*u'*v)+coef0)");
        EXPECT_EQ(measures.join('|'), "CityBlock|Euclidean |Covariance|Correlation|MahCosine|YamborAngle|"
                                      "YamborDistance|MahL1|MahL2|LDASoft");
        // This edit is discarded by Cancel, so the model keeps recognising.
        d.edit("threshold")->setText("0");
        d.button("取消")->click();
    });
    // Cancel keeps the settings and the model.
    EXPECT_FALSE(Recognise(m, set, 5).empty());

    // OK, even without a change, leaves the model untrained until the next training.
    WithModalDialog(m.ParaSet, [](ParaDialog d) { d.button("确定")->click(); });
    // Any OK marks the model untrained, so recognition returns nothing until Train runs again.
    EXPECT_TRUE(Recognise(m, set, 5).empty());
    m.Train();
    EXPECT_FALSE(Recognise(m, set, 5).empty());

    // Settings chosen in the dialog take effect at the next training.
    WithModalDialog(m.ParaSet, [](ParaDialog d) {
        // MahCosine gives negated similarities near -1 for identical pictures, so a threshold of
        // -0.999 lets only the probe itself through, at about -1.
        Choose(d.measure(), 4);  // MahCosine: a negated similarity
        Choose(d.components(), 4);
        d.edit("threshold")->setText("-0.999");
        d.button("确定")->click();
    });
    m.Train();
    const std::vector<foundFace> out = Recognise(m, set, 5);
    ASSERT_EQ(out.size(), 1u);  // only the probe itself is that similar
    EXPECT_EQ(out[0].index, 5);
    EXPECT_NEAR(out[0].distance, -1.0, 1e-5);
}
