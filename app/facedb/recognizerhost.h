// The recognition document's engine without windows: the loaded module, the
// samples handed to it, and the training and recognition jobs. One job runs
// at a time and the module serves only it; a job holds the module, so the
// module stays loaded until the job's work has returned, whatever happens to
// the host meanwhile.
#pragma once

#include "app/facedb/recognizermodule.h"
#include "app/facedb/recogresults.h"
#include "app/facedb/recogsamples.h"
#include "platform/ui/jobrunner.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

enum class RecogWork { None, Train, Recognize };

// What a recognition found: the module's matches, nearest first, and the
// entries the result gallery shows for them.
struct RecogOutcome {
    std::vector<foundFace> found;
    std::vector<RecogResultEntry> entries;
};

class CRecognizerHost : public QObject {
public:
    explicit CRecognizerHost(CJobRunner& jobs) : m_jobs(jobs) {}

    // A module loaded now is neither initialised nor trained. Refused while a
    // job runs.
    ModuleLoadStatus LoadModule(const CString& dllName);
    void UnloadModule();
    bool IsModuleLoaded() const { return m_module != nullptr; }

    // The snapshot that the next HandSamples gives the module.
    void SetSamples(CRecogSamples samples);
    bool HasSamples() const { return m_samples != nullptr; }
    const CRecogSamples& GetSamples() const;
    // Recognizer_SetSample with the snapshot, when there is one and a module.
    void HandSamples();

    bool IsBusy() const { return m_job.IsRunning(); }
    bool IsTrained() const { return m_bTrained; }
    // The enabling of the document's commands.
    bool CanTrain() const { return IsModuleLoaded() && !m_bTrained && !IsBusy() && GetSamples().GetCount() > 0; }
    bool CanRecognize(bool hasProbe) const { return IsModuleLoaded() && m_bTrained && hasProbe && !IsBusy(); }
    bool CanParaSet() const { return IsModuleLoaded() && !IsBusy(); }
    bool CanChangeModule() const { return !IsBusy(); }

    // Starts the training job; the module counts as trained from now on.
    bool Train();
    // Starts the recognition job on the probe's grey values (92 x 112, bottom
    // row first). The gallery's entries are made with it, and timed with it.
    bool Recognize(std::vector<int> probe);
    // The module's parameter dialog, on the UI thread; OK or Cancel, the
    // model no longer counts as trained.
    void ParaSet();

    // Seconds of the last training or recognition.
    double GetElapsed() const { return m_fElapsed; }

    // The busy bar while a job runs: started now, stopped when the returned
    // notice goes (with the job's work).
    std::function<CJobEndNotice(int id)> m_busyWhile;
    // On the UI thread with a job's result; an outcome only after a recognition.
    std::function<void(RecogWork work, RecogOutcome outcome)> m_onDone;

private:
    template <class Work>
    void Start(RecogWork work, int busyId, Work job);

    CJobRunner& m_jobs;
    CJobSlot m_job;
    std::shared_ptr<CRecognizerModule> m_module;
    std::shared_ptr<CRecogSamples> m_samples;
    bool m_bTrained = false;
    RecogWork m_work = RecogWork::None;
    double m_fElapsed = 0;
};
