#include "app/detectorhost.h"

#include "app/commandids.h"
#include "app/demodoc.h"
#include "app/facedb/facedbdoc.h"
#include "app/facedb/facerecogdoc.h"
#include "app/moduleinstallcommand.h"
#include "app/registry/moduleusage.h"
#include "app/services/appservices.h"
#include "platform/base/stopwatch.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/view.h"

namespace {

constexpr unsigned kDetectBusyId = 1;

// Module rectangles are outside input: keep the part inside the picture.
std::vector<CRect> ClipFaces(const std::vector<CRect>& faces, int width, int height)
{
    const CRect picture(0, 0, width, height);
    std::vector<CRect> clipped;
    for (const CRect& face : faces) {
        CRect inside;
        if (inside.IntersectRect(face, picture)) clipped.push_back(inside);
    }
    return clipped;
}

// Brings the frame of the document's first view to the front, restoring it
// when it is minimised.
void ActivateFirstFrame(CDocument* doc)
{
    CView* view = doc->GetFirstView();
    CMDIChildWnd* child = view ? view->GetParentFrame() : nullptr;
    if (!child) return;
    if (child->isMinimized()) child->showNormal();
    child->MDIActivate();
}

}  // namespace

CDetectorHost::CDetectorHost(CAppServices& services, CDemoDoc& doc) : m_services(services), m_doc(doc)
{
    RegisterCommands();
}

void CDetectorHost::RegisterCommands()
{
    OnCommand(ID_DETECT_FACE, [this] { OnDetectFace(); },
              [this](CCmdUI& ui) { ui.Enable(IsModuleFree() && m_doc.CanChangePicture()); });
    OnCommand(ID_DETECT_PARASET, [this] { OnParaSet(); }, [this](CCmdUI& ui) { ui.Enable(IsModuleFree()); });
    // A running detection keeps its module: no install and no other choice meanwhile.
    OnCommand(ID_REGISTER_DETECTOR, [this] { OnRegisterDetector(); },
              [this](CCmdUI& ui) { ui.Enable(!IsDetecting()); });
    OnCommandRange(ID_DETECTOR_FIRST, ID_DETECTOR_LAST, [this](unsigned id) { OnChooseDetector(id); },
                   [this](CCmdUI& ui) {
                       ui.Enable(!IsDetecting());
                       ui.SetCheck(IndexOf(ui.m_nID) == m_nDetector && m_nDetector >= 0);
                   });
    const auto handOver = [this](CCmdUI& ui) { ui.Enable(CanHandOverFace()); };
    OnCommand(ID_ADD_TO_FACEDB, [this] { OnAddToFaceDatabase(); }, handOver);
    OnCommand(ID_RECOGNIZE_FACE, [this] { OnRecognizeFace(); }, handOver);
}

int CDetectorHost::IndexOf(unsigned id) const
{
    const auto& modules = m_services.DetectorModules();
    for (int i = static_cast<int>(modules.size()) - 1; i >= 0; --i)
        if (modules[i].commandId == id) return i;
    return -1;
}

void CDetectorHost::OnChooseDetector(unsigned id)
{
    const int index = IndexOf(id);
    if (index < 0 || IsDetecting()) return;
    if (index != m_nDetector) LoadDetector(index);
    m_nDetector = index;  // also after a failed load: that entry keeps its check mark
}

bool CDetectorHost::IsModuleFree() const
{
    return m_module && !IsModuleInUse(m_module->GetName());
}

void CDetectorHost::LoadDetector(int index)
{
    m_bInitDone = false;
    m_module.reset();
    const auto& modules = m_services.DetectorModules();
    if (index < 0 || index >= static_cast<int>(modules.size())) return;
    ModuleLoadStatus status;
    m_module = CDetectorModule::Load(modules[index].dllName, status);
    if (status == ModuleLoadStatus::LoadFailed) AfxMessageBox("打开链接库失败");
    else if (status == ModuleLoadStatus::MissingExport) AfxMessageBox("调用函数失败");
}

void CDetectorHost::OnDetectFace()
{
    if (!IsModuleFree() || !m_doc.CanChangePicture()) return;
    // Everything the job needs is taken here, on the UI thread: the undo step,
    // the picture's copy for the module, the module itself, its use and the
    // busy bar, which the job gives back when its work returns.
    m_doc.SubmitUndo();
    const bool init = !m_bInitDone;
    m_bInitDone = true;
    auto work = [module = m_module, use = CModuleUse(m_module->GetName()),
                 busy = m_services.BusyWhile(kDetectBusyId), picture = CFaceImage(*m_doc.GetPicture(), true, true, true),
                 init]() mutable {
        CStopwatch watch;
        if (init) module->Init();
        module->Detect(std::move(picture));
        Found found;
        module->GetFace(found.faces);
        found.seconds = watch.ElapsedSeconds();
        return found;
    };
    m_services.Jobs().Start(m_slot, &m_doc, std::move(work), [this](Found found) { OnDetectionDone(std::move(found)); });
    m_services.CommandsChanged();
}

void CDetectorHost::OnDetectionDone(Found found)
{
    if (m_doc.IsClosePending()) {
        m_doc.OnJobEnded();
        return;
    }
    const CFaceImage* picture = m_doc.GetPicture();
    m_faces = ClipFaces(found.faces, picture ? picture->GetWidth() : 0, picture ? picture->GetHeight() : 0);
    m_nSelectedFace = -1;
    m_doc.SetElapsed(static_cast<float>(found.seconds));
    m_doc.OnJobEnded();
    if (!m_faces.empty()) {
        m_doc.RefreshAfterWork();  // pane 2 shows the time, the views frame the faces
        return;
    }
    m_doc.RedrawViews();  // no frames of an earlier detection stay
    AfxMessageBox("没有检测到人脸");  // last: the document may close while the box is open
}

void CDetectorHost::OnParaSet()
{
    if (IsModuleFree()) m_module->ParaSet();
}

void CDetectorHost::OnRegisterDetector()
{
    if (IsDetecting()) return;
    RunModuleInstall(ModuleKind::Detector, [this] {
        m_bInitDone = false;
        m_module.reset();
        m_nDetector = -1;  // no check mark: choosing any module loads it
    });
}

void CDetectorHost::SetFaces(std::vector<CRect> faces)
{
    m_faces = std::move(faces);
    m_nSelectedFace = -1;
}

CRect CDetectorHost::GetFaceRect(int i, float zoom) const
{
    if (i < 0 || i >= static_cast<int>(m_faces.size())) return CRect();
    const CRect& f = m_faces[i];
    return CRect(static_cast<int>(f.left * zoom), static_cast<int>(f.top * zoom), static_cast<int>(f.right * zoom),
                 static_cast<int>(f.bottom * zoom));
}

int CDetectorHost::HitTestFace(CPoint point, float zoom)
{
    m_nSelectedFace = -1;
    for (int i = 0; i < static_cast<int>(m_faces.size()); ++i)
        if (GetFaceRect(i, zoom).PtInRect(point)) {
            m_nSelectedFace = i;
            break;
        }
    return m_nSelectedFace;
}

bool CDetectorHost::CanHandOverFace() const
{
    // The crop reads the picture, which no job may be about to replace.
    return m_nSelectedFace >= 0 && m_nSelectedFace < static_cast<int>(m_faces.size()) && m_doc.CanChangePicture();
}

bool CDetectorHost::CropSelectedFace(CFaceImage& face)
{
    // Before any window opens: opening one runs events that may move the pointer.
    return CanHandOverFace() && m_doc.GetPicture()->Crop(m_faces[m_nSelectedFace], &face);
}

void CDetectorHost::OnAddToFaceDatabase()
{
    CFaceImage face;
    if (!CropSelectedFace(face)) return;
    auto* database = dynamic_cast<CFaceDBDoc*>(m_services.OpenFaceWindow(CAppServices::FaceWindow::Database));
    if (!database) return;
    ActivateFirstFrame(database);
    database->AddFace(&face);
}

void CDetectorHost::OnRecognizeFace()
{
    CFaceImage face;
    if (!CropSelectedFace(face)) return;
    auto* recognition =
        dynamic_cast<CFaceRecogDoc*>(m_services.OpenFaceWindow(CAppServices::FaceWindow::Recognition));
    if (!recognition) return;
    recognition->SetTestFace(&face);
    ActivateFirstFrame(recognition);
}
