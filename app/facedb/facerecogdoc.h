// CFaceRecogDoc: the document of the single recognition window. It loads the
// chosen recognition module, hands it the stored samples, holds the probe and
// runs training and recognition as the host's jobs.
#pragma once

#include "platform/ui/document.h"
#include "app/facedb/recognizerhost.h"
#include "app/facedb/recogresults.h"

#include <functional>
#include <memory>

class CAppServices;
class CFaceImage;

class CFaceRecogDoc : public CDocument {
    Q_OBJECT
public:
    explicit CFaceRecogDoc(CAppServices& services);
    ~CFaceRecogDoc() override;

    // Unloads the current module and loads entry index of the main frame's
    // recognizer list; reads the samples first when the face database changed.
    void LoadRecognizer(int index);

    // A face from an image document; the caller keeps its picture.
    void SetTestFace(const CFaceImage* face);
    // Loads a probe file; an unreadable file keeps the previous probe.
    bool OpenTestImage(const CString& path);
    bool HasTestFace() const { return m_pTestFace != nullptr; }
    const CFaceImage* GetTestFace() const { return m_pTestFace.get(); }

    // The last recognition's results, nearest first (UI thread).
    const std::vector<RecogResultEntry>& GetResults() const { return m_results; }
    // "花费时间(s): ..." in pane 2 of the main frame's status bar.
    void ShowElapsedTime();

    bool CanRecognize() const { return m_host.CanRecognize(HasTestFace()); }
    bool IsWorkerRunning() const { return m_host.IsBusy(); }
    CRecognizerHost& GetHost() { return m_host; }
    // The chosen entry of the recognizer list.
    int GetChoice() const { return m_nRecognizer; }

    // Asks for a probe file: false when none was chosen. Tests answer in
    // place of the dialog; the previous prompt is returned.
    using ProbePrompt = std::function<bool(CString& path)>;
    static ProbePrompt SetProbePrompt(ProbePrompt prompt);

signals:
    void probeChanged();
    // What the commands allow changed.
    void stateChanged();
    // A recognition's results are ready.
    void resultsChanged();
    // A training or recognition ended: the form shows its time.
    void workDone();

protected:
    bool IsBusy() const override { return m_host.IsBusy(); }

private:
    void RegisterCommands();
    void OnChooseRecognizer(unsigned id);
    void OnTrain();
    void OnRecognize();
    void OnParaSet();
    void OnOpenTestImage();
    void OnRegisterRecognizer();
    void OnWorkDone(RecogWork work, RecogOutcome outcome);
    void SetProbe(CFaceImage probe);
    void StateChanged();

    CAppServices& m_services;
    CRecognizerHost m_host;
    int m_nRecognizer = 0;
    std::unique_ptr<CFaceImage> m_pTestFace;
    std::vector<RecogResultEntry> m_results;
};
