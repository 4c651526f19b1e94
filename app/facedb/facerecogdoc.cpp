/*
 * Runs the recognition window's work through a CRecognizerHost. The constructor connects the
 * host's busy and completion callbacks, registers the commands and loads entry 0 of the recognizer
 * list. A probe, from a file or an image document, is resampled to the face size and kept.
 * Recognition converts the probe to grey values and hands them to the host as a job, and
 * OnWorkDone takes the outcome back. StateChanged follows each change so that the views and
 * command states refresh.
 */
#include "app/facedb/facerecogdoc.h"

#include "app/commandids.h"
#include "platform/image/faceimage.h"
#include "app/facedb/facesample.h"
#include "app/moduleinstallcommand.h"
#include "app/services/appservices.h"
#include "platform/ui/msgbox.h"
#include "app/facedb/recogids.h"
#include "app/facedb/recogsampleload.h"
#include "app/imagefiledialog.h"


#include <utility>

namespace {

// Empty: the picture dialog with its preview decoded by the program's jobs.
CFaceRecogDoc::ProbePrompt s_promptProbeFile;

}  // namespace

// The swap leaves the old prompt in the parameter, which is returned; an empty prompt restores the
// dialog.
CFaceRecogDoc::ProbePrompt CFaceRecogDoc::SetProbePrompt(ProbePrompt prompt)
{
    std::swap(s_promptProbeFile, prompt);
    return prompt;
}

CFaceRecogDoc::CFaceRecogDoc(CAppServices& services) : m_services(services), m_host(services.Jobs())
{
    m_host.m_busyWhile = [this](int id) { return m_services.BusyWhile(static_cast<unsigned>(id)); };
    m_host.m_onDone = [this](RecogWork work, RecogOutcome outcome) { OnWorkDone(work, std::move(outcome)); };
    RegisterCommands();
    DisableSaving();
    LoadRecognizer(0);
}

// The services let go of the window and mark the samples stale by themselves.
CFaceRecogDoc::~CFaceRecogDoc() = default;

void CFaceRecogDoc::RegisterCommands()
{
    OnCommand(ID_RECOG_TRAIN, [this] { OnTrain(); }, [this](CCmdUI& ui) { ui.Enable(m_host.CanTrain()); });
    OnCommand(ID_RECOG_RECOGNIZE, [this] { OnRecognize(); }, [this](CCmdUI& ui) { ui.Enable(CanRecognize()); });
    OnCommand(ID_RECOG_PARASET, [this] { OnParaSet(); }, [this](CCmdUI& ui) { ui.Enable(m_host.CanParaSet()); });
    OnCommand(ID_RECOG_OPEN_TEST, [this] { OnOpenTestImage(); });
    // Installing may unload the module, which a running worker still uses.
    OnCommand(ID_REGISTER_RECOGNIZER, [this] { OnRegisterRecognizer(); },
              [this](CCmdUI& ui) { ui.Enable(!m_host.IsBusy()); });
    OnCommandRange(ID_RECOGNIZER_FIRST, ID_RECOGNIZER_LAST, [this](unsigned id) { OnChooseRecognizer(id); },
                   [this](CCmdUI& ui) {
                       // For id ID_RECOGNIZER_FIRST + 2 the index is 2, enabled only when at least
                       // three modules are listed and a change is allowed.
                       const int index = static_cast<int>(ui.m_nID - ID_RECOGNIZER_FIRST);
                       const bool listed = index < static_cast<int>(m_services.RecognizerModules().size());
                       ui.Enable(listed && m_host.CanChangeModule());
                       ui.SetCheck(index == m_nRecognizer ? 1 : 0);
                   });
}

void CFaceRecogDoc::LoadRecognizer(int index)
{
    // Unloaded first, so an index out of range leaves no module loaded.
    m_host.UnloadModule();
    const auto& modules = m_services.RecognizerModules();
    if (index < 0 || index >= static_cast<int>(modules.size())) {
        StateChanged();
        return;
    }
    switch (m_host.LoadModule(modules[static_cast<size_t>(index)].dllName)) {
    case ModuleLoadStatus::LoadFailed: AfxMessageBox("打开链接库失败"); break;
    case ModuleLoadStatus::MissingExport: AfxMessageBox("调用函数失败"); break;
    case ModuleLoadStatus::Loaded:
        if (m_services.IsFaceDBChanged()) {
            CRecogSamples samples;
            CString error;
            if (LoadRecogSamples(samples, error)) {
                m_host.SetSamples(std::move(samples));
                // The changed flag is cleared only after the samples loaded, so a failed read is
                // tried again on the next load.
                m_services.SetFaceDBChanged(false);
            } else {
                AfxMessageBox(error);
            }
        }
        // Reached whether or not new samples were read; the host hands over whatever it holds.
        m_host.HandSamples();
        break;
    }
    StateChanged();
}

void CFaceRecogDoc::OnChooseRecognizer(unsigned id)
{
    const int index = static_cast<int>(id - ID_RECOGNIZER_FIRST);
    if (index >= static_cast<int>(m_services.RecognizerModules().size()) || !m_host.CanChangeModule()) return;
    // After an installation unloaded the module, its own entry loads it again.
    if (index != m_nRecognizer || !m_host.IsModuleLoaded()) LoadRecognizer(index);
    // Recorded even when the load failed, so the menu checks the chosen entry.
    m_nRecognizer = index;
}

void CFaceRecogDoc::OnTrain()
{
    if (m_host.Train()) StateChanged();
}

void CFaceRecogDoc::OnRecognize()
{
    if (!CanRecognize()) return;
    // The worker gets the probe's grey values, never the picture itself, so a
    // new probe may come in while it runs.
    CByteArray grey;
    CString error;
    if (!MakeFaceSample(*m_pTestFace, grey, error)) {
        AfxMessageBox(error);
        return;
    }
    // Each grey byte widens to an int from 0 to 255; StateChanged runs only if the job started.
    if (m_host.Recognize(std::vector<int>(grey.begin(), grey.end()))) StateChanged();
}

void CFaceRecogDoc::OnParaSet()
{
    m_host.ParaSet();
    StateChanged();
}

void CFaceRecogDoc::OnOpenTestImage()
{
    CString path;
    // The test prompt takes the dialog's place when one is set.
    const bool chosen =
        s_promptProbeFile ? s_promptProbeFile(path) : PromptForFacePicture(path, nullptr, &m_services.Jobs());
    if (chosen) OpenTestImage(path);
}

bool CFaceRecogDoc::OpenTestImage(const CString& path)
{
    CFaceImage picture;
    if (!picture.Load(path)) {
        AfxMessageBox(CString("无法打开图像文件: ") + picture.GetLastError());
        return false;
    }
    SetProbe(std::move(picture));
    return true;
}

void CFaceRecogDoc::SetTestFace(const CFaceImage* face)
{
    // The face is copied, so the caller's picture stays its own.
    if (face && face->IsValid()) SetProbe(*face);
}

void CFaceRecogDoc::SetProbe(CFaceImage probe)
{
    // Resampling to kFaceWidth x kFaceHeight is what lets MakeFaceSample accept the probe later;
    // on failure the old probe stays.
    if (!probe.Resample(kFaceWidth, kFaceHeight, 1)) {
        AfxMessageBox(CString("无法打开图像文件: ") + probe.GetLastError());
        return;
    }
    m_pTestFace = std::make_unique<CFaceImage>(std::move(probe));
    emit probeChanged();
    StateChanged();
}

void CFaceRecogDoc::OnRegisterRecognizer()
{
    if (m_host.IsBusy()) return;
    RunModuleInstall(ModuleKind::Recognizer, [this] {
        // The module is unloaded when the installation calls back; choosing the same entry then
        // reloads it because IsModuleLoaded is false.
        m_host.UnloadModule();
        StateChanged();
    });
}

void CFaceRecogDoc::OnWorkDone(RecogWork work, RecogOutcome outcome)
{
    // With a close pending, the window is finished at once and no signals reach its views.
    if (IsClosePending()) {
        FinishPendingClose();
        return;
    }
    // Only a recognition replaces the results; a training just ends with workDone.
    if (work == RecogWork::Recognize) {
        m_results = std::move(outcome.entries);
        emit resultsChanged();
    }
    emit workDone();
    StateChanged();
}

void CFaceRecogDoc::ShowElapsedTime()
{
    CString text;
    text.Format("花费时间(s): %.3f", m_host.GetElapsed());
    m_services.SetStatusPane(2, text);
}

void CFaceRecogDoc::StateChanged()
{
    emit stateChanged();
    // Also asks the services to refresh command states such as menu enablement.
    m_services.CommandsChanged();
}
