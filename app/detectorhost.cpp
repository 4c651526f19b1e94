// The detection side of the image document: the module it has bound, the
// module-choice menu, the detection worker, the module's parameter dialog and
// the installation of a module.
#include "app/demodoc.h"

#include "platform/ui/cmdui.h"
#include "app/mainframe.h"
#include "app/registry/moduleexports.h"
#include "app/moduleinstallcommand.h"
#include "app/registry/moduleusage.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/uithread.h"
#include "app/registry/versioncompare.h"

#include <memory>

namespace {

// Module rectangles are outside input: keep the part inside the picture.
void ClipFaces(std::vector<CRect>& faces, int width, int height)
{
    const CRect picture(0, 0, width, height);
    std::vector<CRect> clipped;
    for (const CRect& face : faces) {
        CRect inside;
        if (inside.IntersectRect(face, picture)) clipped.push_back(inside);
    }
    faces.swap(clipped);
}

const std::vector<ModuleMenuEntry>* DetectorModules()
{
    CMainFrame* frame = AfxGetMainFrame();
    return frame ? &frame->m_detectorModules : nullptr;
}

}  // namespace

int CDemoDoc::CompareVersion(CString a, CString b) { return ::CompareVersion(a, b); }

bool CDemoDoc::IsDigits(CString s) { return ::IsDigits(s); }

void CDemoDoc::RegisterDetectorCommands()
{
    OnCommand(ID_DETECT_FACE, [this] { OnDetectFace(); },
              [this](CCmdUI& ui) { ui.Enable(IsDetectorFree() && CanChangePicture()); });
    OnCommand(ID_DETECT_PARASET, [this] { OnParaSet(); }, [this](CCmdUI& ui) { ui.Enable(IsDetectorFree()); });
    // A running detection must keep its module: no install and no other choice meanwhile.
    OnCommand(ID_REGISTER_DETECTOR, [this] { OnRegisterDetector(); },
              [this](CCmdUI& ui) { ui.Enable(!m_hDetectThread); });
    OnCommandRange(ID_DETECTOR_FIRST, ID_DETECTOR_LAST, [this](unsigned id) { OnChooseDetector(id); },
                   [this](CCmdUI& ui) {
                       ui.Enable(!m_hDetectThread);
                       ui.SetCheck(DetectorIndexOf(ui.m_nID) == m_nDetector && m_nDetector >= 0);
                   });
    RegisterFaceCommands();
}

int CDemoDoc::DetectorIndexOf(unsigned id) const
{
    const auto* modules = DetectorModules();
    if (!modules) return -1;
    for (int i = static_cast<int>(modules->size()) - 1; i >= 0; --i)
        if ((*modules)[i].commandId == id) return i;
    return -1;
}

void CDemoDoc::OnChooseDetector(unsigned id)
{
    const int index = DetectorIndexOf(id);
    if (index < 0) return;
    if (index != m_nDetector) LoadDetector(index);
    m_nDetector = index;  // also after a failed load: that entry keeps its check mark
}

bool CDemoDoc::IsDetectorFree() const
{
    return m_hDetector.IsLoaded() && !IsModuleInUse(m_hDetector.GetName());
}

void CDemoDoc::UnloadDetector()
{
    m_bDetectorInitDone = false;
    m_hDetector.Unload();
    m_pfnDetectorInit = nullptr;
    m_pfnDetectorVersion = nullptr;
    m_pfnDetectorDetect = nullptr;
    m_pfnDetectorGetFace = nullptr;
    m_pfnDetectorParaSet = nullptr;
}

void CDemoDoc::LoadDetector(int index)
{
    UnloadDetector();
    const auto* modules = DetectorModules();
    if (!modules || index < 0 || index >= static_cast<int>(modules->size())) return;
    switch (LoadRegisteredModule(m_hDetector, ModuleKind::Detector, (*modules)[index].dllName)) {
    case ModuleLoadStatus::LoadFailed: AfxMessageBox("打开链接库失败"); return;
    case ModuleLoadStatus::MissingExport: AfxMessageBox("调用函数失败"); return;
    case ModuleLoadStatus::Loaded: break;
    }
    m_pfnDetectorVersion = m_hDetector.Function<PFN_Detector_Version>("Detector_Version");
    m_pfnDetectorInit = m_hDetector.Function<PFN_Detector_Init>("Detector_Init");
    m_pfnDetectorDetect = m_hDetector.Function<PFN_Detector_Detect>("Detector_Detect");
    m_pfnDetectorGetFace = m_hDetector.Function<PFN_Detector_GetFace>("Detector_GetFace");
    m_pfnDetectorParaSet = m_hDetector.Function<PFN_Detector_ParaSet>("Detector_ParaSet");
}

void CDemoDoc::OnDetectFace()
{
    if (!IsDetectorFree() || !CanChangePicture()) return;
    // The worker fills its own list; the document's list changes only on the
    // UI thread, when the worker is done, so the view never paints a list being filled.
    auto faces = std::make_shared<std::vector<CRect>>();
    const bool callInit = !m_bDetectorInitDone;
    m_bDetectorInitDone = true;
    const CString module = m_hDetector.GetName();
    BeginModuleUse(module);
    const bool started = StartWorker(m_hDetectThread, [this, faces, callInit, module] {
        DetectThreadProc(*faces, callInit);
        PostToUi(this, [this, faces, module] { OnDetectionDone(*faces, module); });
    });
    if (!started) EndModuleUse(module);
}

void CDemoDoc::DetectThreadProc(std::vector<CRect>& faces, bool callInit)
{
    SubmitUndo();
    CMainFrame* frame = AfxGetMainFrame();
    if (frame) frame->ShowBusyIndicator(1);
    MeasureTime(false);
    if (callInit) m_pfnDetectorInit();
    m_pfnDetectorDetect(CFaceImage(*m_pImage, true, true, true));
    m_pfnDetectorGetFace(faces);
    MeasureTime(true);
    if (frame) frame->HideBusyIndicator(1);
}

void CDemoDoc::OnDetectionDone(std::vector<CRect>& faces, const CString& module)
{
    EndModuleUse(module);
    ClipFaces(faces, HasPicture() ? m_pImage->GetWidth() : 0, HasPicture() ? m_pImage->GetHeight() : 0);
    m_pFaces->swap(faces);
    m_nSelectedFace = -1;
    if (CMDIFrameWnd* frame = AfxGetMainWnd()) frame->RequestUpdateUI();
    if (!m_pFaces->empty()) {
        PostImageDone();  // pane 2 shows the time, the views frame the faces
        return;
    }
    UpdateAllViews(nullptr, 0);  // no frames of an earlier detection stay
    AfxMessageBox("没有检测到人脸");  // last: the document may close while the box is open
}

void CDemoDoc::OnParaSet()
{
    if (IsDetectorFree()) m_pfnDetectorParaSet();
}

void CDemoDoc::OnRegisterDetector()
{
    if (m_hDetectThread) return;
    RunModuleInstall(ModuleKind::Detector, [this] {
        UnloadDetector();
        m_nDetector = -1;  // no check mark: choosing any module loads it
    });
}
