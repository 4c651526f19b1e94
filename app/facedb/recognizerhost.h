// The recognition document's engine without windows: the loaded module, the
// samples handed to it, and the training and recognition workers. One worker
// runs at a time and the module serves only it; workers report back with
// queued calls, so the UI thread never waits for them.
#pragma once

#include "app/facedb/recognizermodule.h"
#include "app/facedb/recogsamples.h"

#include <QObject>

#include <functional>
#include <thread>
#include <vector>

enum class RecogWork { None, Train, Recognize };

class CRecognizerHost : public QObject {
public:
    CRecognizerHost() = default;
    // Waits for a running worker (it never waits for the UI thread).
    ~CRecognizerHost() override;

    // A module loaded now is neither initialised nor trained. Refused while a
    // worker runs.
    ModuleLoadStatus LoadModule(const CString& dllName);
    void UnloadModule();
    bool IsModuleLoaded() const { return m_module.IsLoaded(); }

    // The snapshot that the next HandSamples gives the module.
    void SetSamples(CRecogSamples samples);
    bool HasSamples() const { return m_bSamplesLoaded; }
    const CRecogSamples& GetSamples() const { return m_samples; }
    // Recognizer_SetSample with the snapshot, when there is one and a module.
    void HandSamples();

    bool IsBusy() const { return m_work != RecogWork::None; }
    bool IsTrained() const { return m_bTrained; }
    // The enabling of the document's commands.
    bool CanTrain() const { return IsModuleLoaded() && !m_bTrained && !IsBusy() && m_samples.GetCount() > 0; }
    bool CanRecognize(bool hasProbe) const { return IsModuleLoaded() && m_bTrained && hasProbe && !IsBusy(); }
    bool CanParaSet() const { return IsModuleLoaded() && !IsBusy(); }
    bool CanChangeModule() const { return !IsBusy(); }

    // Starts the training worker; the module counts as trained from now on.
    bool Train();
    // Starts the recognition worker on a copy of the probe (92 x 112 grey
    // values, bottom row first). present runs on the worker with the module's
    // results, nearest first, and is timed with them.
    using Presenter = std::function<void(const std::vector<foundFace>&)>;
    bool Recognize(std::vector<int> probe, Presenter present);
    // The module's parameter dialog, on the UI thread; OK or Cancel, the
    // model no longer counts as trained.
    void ParaSet();

    // Seconds of the last training or recognition.
    double GetElapsed() const { return m_fElapsed; }

    // Busy bar on and off (called from the worker: they must post themselves).
    std::function<void(int id)> m_showBusy;
    std::function<void(int id)> m_hideBusy;
    // On the UI thread once the worker has ended.
    std::function<void(RecogWork work)> m_onDone;

private:
    void Start(RecogWork work, int busyId, std::function<void()> job);
    void Finish(double elapsed);
    void Wait();

    CRecognizerModule m_module;
    CRecogSamples m_samples;
    bool m_bSamplesLoaded = false;
    bool m_bTrained = false;
    RecogWork m_work = RecogWork::None;
    std::thread m_worker;
    double m_fElapsed = 0;
};
