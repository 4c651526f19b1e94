/*
 * Drives the recognizer host against test modules copied into a private program directory. It
 * covers loading with its export checks, handing samples over, training and recognition as jobs,
 * the enabling rules in each state, and the host going away during a job. Samples are set on the
 * host, a module is loaded, and HandSamples then passes them over. Train and Recognize start work
 * that ends through the event loop, so the tests wait with WaitIdle or SpinUntil. The recording
 * module keeps a log of its calls, which CallLog reads back. The slow module holds its training
 * until OpenGate releases it.
 */
#include "app/facedb/recognizerhost.h"

#include "tests/app/recognition/recogfixture.h"

#include <QColor>

#include <memory>
#include <thread>

namespace {

// The grey data of one sample is kSize bytes all set to value, so each sample shows up in the log
// as its value.
std::vector<std::uint8_t> Grey(std::uint8_t value) { return std::vector<std::uint8_t>(CRecogSamples::kSize, value); }

// A sample's picture, told apart by its grey.
QImage Picture(int grey)
{
    QImage picture(CRecogSamples::kWidth, CRecogSamples::kHeight, QImage::Format_RGB32);
    picture.fill(QColor(grey, grey, grey));
    return picture;
}

// Table order is anna, bert, anna, with greys 7, 3 and 9 and pictures of grey 70, 30 and 90. A
// result index can therefore be traced back to the picture it names.
CRecogSamples ThreeSamples()
{
    CRecogSamples samples;
    samples.Add({"anna", Picture(70)}, Grey(7));
    samples.Add({"bert", Picture(30)}, Grey(3));
    samples.Add({"anna", Picture(90)}, Grey(9));
    return samples;
}

// A probe whose bottom-left value is 11 and top-right value is 200.
std::vector<int> Probe()
{
    // Only the two ends differ from 50, and the log shows exactly these two values: 11 and 200.
    std::vector<int> probe(CRecogSamples::kSize, 50);
    probe.front() = 11;
    probe.back() = 200;
    return probe;
}

class RecognizerHostTest : public RecogDirTest {
protected:
    // True once the host is no longer busy, false if that takes more than the fixture's 10 s.
    bool WaitIdle() { return SpinUntil([this] { return !m_host.IsBusy(); }); }
    CJobRunner m_jobs;
    // The host keeps m_jobs, so m_jobs is declared first: it is built before the host and
    // destroyed after it.
    CRecognizerHost m_host{m_jobs};
};

}  // namespace

TEST_F(RecognizerHostTest, ModuleLackingAnyExportIsNotLoaded)
{
    for (const char* missing : {"Version", "Init", "SetSample", "ParaSet", "Train", "Recognize"}) {
        SCOPED_TRACE(missing);
        // Each round overwrites partial.so with the stub named after a different missing export,
        // and any missing export must refuse the whole module.
        Install((std::string("stub_recognizer_no_") + missing).c_str(), "partial.so");
        EXPECT_EQ(m_host.LoadModule("partial.so"), ModuleLoadStatus::MissingExport);
        EXPECT_FALSE(m_host.IsModuleLoaded());
        EXPECT_FALSE(m_host.CanParaSet());
    }
    EXPECT_EQ(m_host.LoadModule("absent.so"), ModuleLoadStatus::LoadFailed);
    // A name reaching outside the program directory is refused the same way as a missing file.
    EXPECT_EQ(m_host.LoadModule("../escape.so"), ModuleLoadStatus::LoadFailed);
    EXPECT_FALSE(m_host.IsModuleLoaded());
}

TEST_F(RecognizerHostTest, SamplesReachTheModuleInTableOrder)
{
    CRecogSamples samples = ThreeSamples();
    // A grey buffer one byte short is refused by Add and does not join the samples.
    EXPECT_FALSE(samples.Add({"short", Picture(1)}, std::vector<std::uint8_t>(CRecogSamples::kSize - 1)));
    m_host.SetSamples(std::move(samples));
    Install("recording_recognizer", "rec.so");
    ASSERT_EQ(m_host.LoadModule("rec.so"), ModuleLoadStatus::Loaded);
    m_host.HandSamples();
    // Loading calls only Version, and HandSamples sends the samples in table order.
    EXPECT_EQ(CallLog("rec.so"), "Version\nSetSample 3 112x92: 7 3 9\n");

    // An empty database is handed over as such.
    m_host.SetSamples(CRecogSamples());
    // An empty sample set is still handed over, logged with count 0 and no values.
    m_host.HandSamples();
    EXPECT_EQ(CallLog("rec.so"), "Version\nSetSample 3 112x92: 7 3 9\nSetSample 0 112x92:\n");
}

TEST_F(RecognizerHostTest, TrainThenRecognizeMapsResultsThroughTheSnapshot)
{
    std::vector<RecogWork> done;
    std::vector<foundFace> results;
    // Records every finished piece of work and keeps the faces found by the recognition.
    m_host.m_onDone = [&](RecogWork work, RecogOutcome outcome) {
        done.push_back(work);
        if (work == RecogWork::Recognize) results = outcome.found;
    };
    std::vector<int> busy;
    // Called with an id when work starts. The end action pushes the negated id, so the list shows
    // each start and end in order.
    m_host.m_busyWhile = [&](int id) {
        busy.push_back(id);
        return m_jobs.AtEnd(&m_host, [&busy, id] { busy.push_back(-id); });
    };
    m_host.SetSamples(ThreeSamples());
    Install("recording_recognizer", "rec.so");
    ASSERT_EQ(m_host.LoadModule("rec.so"), ModuleLoadStatus::Loaded);
    m_host.HandSamples();

    ASSERT_TRUE(m_host.Train());
    EXPECT_FALSE(m_host.Train());  // one worker at a time, and trained already
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(m_host.Train());  // training twice needs a parameter change in between

    ASSERT_TRUE(m_host.Recognize(Probe()));
    ASSERT_TRUE(WaitIdle());
    // Init comes just before the first Train, not at load.
    EXPECT_EQ(CallLog("rec.so"), "Version\nSetSample 3 112x92: 7 3 9\nInit\nTrain\nRecognize 112x92: 11 200\n");
    EXPECT_EQ(done, (std::vector<RecogWork>{RecogWork::Train, RecogWork::Recognize}));
    // Training (3) ends before recognition (2) starts.
    EXPECT_EQ(busy, (std::vector<int>{3, -3, 2, -2}));
    EXPECT_GE(m_host.GetElapsed(), 0.0);

    // The three answered indices are looked up in the host's sample snapshot. The first maps to
    // bert (picture grey 30), the second to anna, and the third lies past the samples and finds
    // nothing.
    ASSERT_EQ(results.size(), 3u);
    const CRecogSamples& snapshot = m_host.GetSamples();
    ASSERT_NE(snapshot.Find(results[0].index), nullptr);
    EXPECT_EQ(snapshot.Find(results[0].index)->picture.pixelColor(0, 0), QColor(30, 30, 30));
    EXPECT_EQ(snapshot.Find(results[1].index)->name, CString("anna"));
    EXPECT_EQ(snapshot.Find(results[2].index), nullptr);
    EXPECT_EQ(snapshot.Find(-1), nullptr);

    // A probe of the wrong size is refused.
    EXPECT_FALSE(m_host.Recognize(std::vector<int>(10)));
}

TEST_F(RecognizerHostTest, ReloadedModuleStartsUntrainedAndGetsTheSameSamples)
{
    m_host.SetSamples(ThreeSamples());
    Install("recording_recognizer", "rec.so");
    Install("recording_recognizer", "other.so");
    ASSERT_EQ(m_host.LoadModule("rec.so"), ModuleLoadStatus::Loaded);
    m_host.HandSamples();
    ASSERT_TRUE(m_host.Train());
    ASSERT_TRUE(WaitIdle());

    // The second module replaces the first and is given the same samples again. It starts
    // untrained, so Train is allowed and Recognize is not.
    ASSERT_EQ(m_host.LoadModule("other.so"), ModuleLoadStatus::Loaded);
    m_host.HandSamples();
    EXPECT_TRUE(m_host.CanTrain());
    EXPECT_FALSE(m_host.CanRecognize(true));
    ASSERT_TRUE(m_host.Train());
    ASSERT_TRUE(WaitIdle());
    // The first module was unloaded; the new one is initialised on its own.
    EXPECT_EQ(CallLog("rec.so"), "(not loaded)");
    EXPECT_EQ(CallLog("other.so"), "Version\nSetSample 3 112x92: 7 3 9\nInit\nTrain\n");
}

TEST_F(RecognizerHostTest, CommandEnablingFollowsTheState)
{
    struct Row {
        const char* state;
        std::function<void()> enter;
        bool train, recognizeWithProbe, recognizeWithoutProbe, paraSet, changeModule;
    };
    // The slow module keeps training until its gate opens, so the training row can be observed.
    Install("slow_recognizer", "slow.so");
    const Row rows[] = {
        {"no module", [] {}, false, false, false, false, true},
        {"loaded, empty database",
         [&] {
             m_host.SetSamples(CRecogSamples());
             ASSERT_EQ(m_host.LoadModule("slow.so"), ModuleLoadStatus::Loaded);
         },
         false, false, false, true, true},
        {"loaded, untrained",
         [&] {
             m_host.SetSamples(ThreeSamples());
             m_host.HandSamples();
         },
         true, false, false, true, true},
        {"training", [&] { ASSERT_TRUE(m_host.Train()); }, false, false, false, false, false},
        {"trained",
         [&] {
             OpenGate("slow.so");
             ASSERT_TRUE(WaitIdle());
         },
         false, true, false, true, true},
        {"recognising", [&] { ASSERT_TRUE(m_host.Recognize(Probe())); }, false, false, false, false, false},
        {"recognised", [&] { ASSERT_TRUE(WaitIdle()); }, false, true, false, true, true},
        {"parameters set", [&] { m_host.ParaSet(); }, true, false, false, true, true},
        {"unloaded", [&] { m_host.UnloadModule(); }, false, false, false, false, true},
    };
    // Rows are applied in order, each starting from the state the row before left, so reordering
    // them changes what is tested. CanRecognize(false) is false in every row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        row.enter();
        EXPECT_EQ(m_host.CanTrain(), row.train);
        EXPECT_EQ(m_host.CanRecognize(true), row.recognizeWithProbe);
        EXPECT_EQ(m_host.CanRecognize(false), row.recognizeWithoutProbe);
        EXPECT_EQ(m_host.CanParaSet(), row.paraSet);
        EXPECT_EQ(m_host.CanChangeModule(), row.changeModule);
    }
}

// The job holds the module: the host may go at once, the module stays loaded
// until the training has returned, and the completion is dropped.
TEST_F(RecognizerHostTest, DestroyingTheHostDuringASlowTrainingLeavesTheModuleToTheJob)
{
    Install("slow_recognizer", "slow.so");
    auto host = std::make_unique<CRecognizerHost>(m_jobs);
    bool doneCalled = false;
    host->m_onDone = [&](RecogWork, RecogOutcome) { doneCalled = true; };
    host->SetSamples(ThreeSamples());
    ASSERT_EQ(host->LoadModule("slow.so"), ModuleLoadStatus::Loaded);
    host->HandSamples();
    ASSERT_TRUE(host->Train());
    EXPECT_EQ(host->LoadModule("slow.so"), ModuleLoadStatus::LoadFailed);  // never under a worker
    // The host goes while training is still held at the gate, and the job keeps its own hold on
    // the module.
    host.reset();
    EXPECT_TRUE(IsLoaded("slow.so")) << "unloaded under the training";
    OpenGate("slow.so");
    // Once the gate opens, no active jobs means the job has returned and released its hold. The
    // done callback of the destroyed host must never run.
    ASSERT_TRUE(SpinUntil([this] { return m_jobs.ActiveJobs() == 0; }));
    EXPECT_FALSE(doneCalled);
    EXPECT_FALSE(IsLoaded("slow.so")) << "the job let the module go";
}
