/*
 * Implements the host's commands. LoadModule and UnloadModule swap the shared module, and
 * SetSamples and HandSamples pass a shared sample snapshot to it. Train and Recognize start a job
 * through Start, which gives the job its own shared_ptr to the module and reports back through
 * m_onDone. The commands check IsBusy or a Can... predicate first, so the module is never swapped
 * or handed samples while a job runs. m_bTrained is set when training starts and cleared by a
 * module change or ParaSet.
 */
#include "app/facedb/recognizerhost.h"

#include "platform/base/stopwatch.h"

namespace {
// These ids are passed to m_busyWhile to tell the busy bar which job runs.
constexpr int kRecognizeBusyId = 2;
constexpr int kTrainBusyId = 3;
}  // namespace

ModuleLoadStatus CRecognizerHost::LoadModule(const CString& dllName)
{
    if (IsBusy()) return ModuleLoadStatus::LoadFailed;
    m_bTrained = false;
    // The old module is dropped before the new one loads, so a failed load leaves no module rather
    // than the previous one.
    m_module.reset();
    auto module = std::make_shared<CRecognizerModule>();
    const ModuleLoadStatus status = module->Load(dllName);
    if (status == ModuleLoadStatus::Loaded) m_module = std::move(module);
    return status;
}

void CRecognizerHost::UnloadModule()
{
    if (IsBusy()) return;
    m_bTrained = false;
    m_module.reset();
}

void CRecognizerHost::SetSamples(CRecogSamples samples)
{
    // The snapshot is kept behind a shared_ptr, so a running recognition keeps its own snapshot
    // when SetSamples replaces it.
    m_samples = std::make_shared<CRecogSamples>(std::move(samples));
}

const CRecogSamples& CRecognizerHost::GetSamples() const
{
    // Without a snapshot, an empty static set is returned, so CanTrain sees a count of zero.
    static const CRecogSamples kNone;
    return m_samples ? *m_samples : kNone;
}

void CRecognizerHost::HandSamples()
{
    if (!m_samples || !IsModuleLoaded() || IsBusy()) return;
    // The module copies what it keeps during the call.
    m_module->SetSample(m_samples->GetArrays(), m_samples->GetCount(), CRecogSamples::kHeight, CRecogSamples::kWidth);
}

bool CRecognizerHost::Train()
{
    if (!CanTrain()) return false;
    // The module is marked trained at the start, so CanTrain turns false at once and CanRecognize
    // waits only on IsBusy.
    m_bTrained = true;
    Start(RecogWork::Train, kTrainBusyId, [](CRecognizerModule& module) {
        module.Train();
        return RecogOutcome();
    });
    return true;
}

bool CRecognizerHost::Recognize(std::vector<int> probe)
{
    if (!CanRecognize(true) || probe.size() != static_cast<size_t>(CRecogSamples::kSize)) return false;
    Start(RecogWork::Recognize, kRecognizeBusyId,
          // The job maps to names and pictures through its own hold on the samples.
          [probe = std::move(probe), samples = m_samples](CRecognizerModule& module) mutable {
              std::vector<int*> rows;
              // rows[y] points y * kWidth values into the probe; for example, row 2 starts at
              // value 2 * kWidth.
              for (int y = 0; y < CRecogSamples::kHeight; ++y) rows.push_back(probe.data() + y * CRecogSamples::kWidth);
              RecogOutcome outcome;
              module.Recognize(rows.data(), CRecogSamples::kHeight, CRecogSamples::kWidth, &outcome.found);
              // A null snapshot maps against an empty sample set.
              outcome.entries = BuildResultEntries(outcome.found, samples ? *samples : CRecogSamples());
              return outcome;
          });
    return true;
}

void CRecognizerHost::ParaSet()
{
    if (!CanParaSet()) return;
    m_module->ParaSet();
    m_bTrained = false;
}

template <class Work>
void CRecognizerHost::Start(RecogWork work, int busyId, Work job)
{
    m_work = work;
    // The module and the busy notice are captured by value, so the module stays loaded and the
    // busy bar stays up for as long as the job's work exists.
    auto run = [module = m_module, busy = m_busyWhile ? m_busyWhile(busyId) : CJobEndNotice(),
                job = std::move(job)]() mutable {
        CStopwatch watch;
        // InitOnce runs inside the job before its work, so a freshly loaded module is initialised
        // by its first job.
        module->InitOnce();
        RecogOutcome outcome = job(*module);
        return std::make_pair(std::move(outcome), watch.ElapsedSeconds());
    };
    m_jobs.Start(m_job, this, std::move(run), [this](std::pair<RecogOutcome, double> done) {
        m_fElapsed = done.second;
        // exchange resets m_work to None before the callback runs, and the callback receives the
        // finished kind instead.
        const RecogWork finished = std::exchange(m_work, RecogWork::None);
        if (m_onDone) m_onDone(finished, std::move(done.first));
    });
}
