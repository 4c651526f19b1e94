#include "app/facedb/recognizerhost.h"

#include "platform/base/stopwatch.h"

namespace {
constexpr int kRecognizeBusyId = 2;
constexpr int kTrainBusyId = 3;
}  // namespace

CRecognizerHost::~CRecognizerHost() { Wait(); }

void CRecognizerHost::Wait()
{
    if (m_worker.joinable()) m_worker.join();
}

ModuleLoadStatus CRecognizerHost::LoadModule(const CString& dllName)
{
    if (IsBusy()) return ModuleLoadStatus::LoadFailed;
    m_bTrained = false;
    return m_module.Load(dllName);
}

void CRecognizerHost::UnloadModule()
{
    if (IsBusy()) return;
    m_bTrained = false;
    m_module.Unload();
}

void CRecognizerHost::SetSamples(CRecogSamples samples)
{
    m_samples = std::move(samples);
    m_bSamplesLoaded = true;
}

void CRecognizerHost::HandSamples()
{
    if (!m_bSamplesLoaded || !IsModuleLoaded() || IsBusy()) return;
    m_module.SetSample(m_samples.GetArrays(), m_samples.GetCount(), CRecogSamples::kHeight, CRecogSamples::kWidth);
}

bool CRecognizerHost::Train()
{
    if (!CanTrain()) return false;
    m_bTrained = true;
    Start(RecogWork::Train, kTrainBusyId, [this] { m_module.Train(); });
    return true;
}

bool CRecognizerHost::Recognize(std::vector<int> probe, Presenter present)
{
    if (!CanRecognize(true) || probe.size() != static_cast<size_t>(CRecogSamples::kSize)) return false;
    Start(RecogWork::Recognize, kRecognizeBusyId, [this, probe = std::move(probe), present = std::move(present)]() mutable {
        std::vector<int*> rows;
        for (int y = 0; y < CRecogSamples::kHeight; ++y) rows.push_back(probe.data() + y * CRecogSamples::kWidth);
        std::vector<foundFace> results;
        m_module.Recognize(rows.data(), CRecogSamples::kHeight, CRecogSamples::kWidth, &results);
        if (present) present(results);
    });
    return true;
}

void CRecognizerHost::ParaSet()
{
    if (!CanParaSet()) return;
    m_module.ParaSet();
    m_bTrained = false;
}

void CRecognizerHost::Start(RecogWork work, int busyId, std::function<void()> job)
{
    Wait();
    m_work = work;
    m_worker = std::thread([this, busyId, job = std::move(job)] {
        if (m_showBusy) m_showBusy(busyId);
        CStopwatch watch;
        m_module.InitOnce();
        job();
        const double elapsed = watch.ElapsedSeconds();
        if (m_hideBusy) m_hideBusy(busyId);
        // Dropped when the host is gone by then; its destructor joins us.
        QMetaObject::invokeMethod(this, [this, elapsed] { Finish(elapsed); }, Qt::QueuedConnection);
    });
}

void CRecognizerHost::Finish(double elapsed)
{
    Wait();
    m_fElapsed = elapsed;
    const RecogWork work = m_work;
    m_work = RecogWork::None;
    if (m_onDone) m_onDone(work);
}
