// The image document hands the face under the pointer to the face database
// window ("加入数据库") or to the recognition window ("识别人脸"), opening the
// window first when it is closed.
#include "app/demodoc.h"

#include "platform/ui/cmdui.h"
#include "app/facedb/facedbdoc.h"
#include "app/facedb/facerecogdoc.h"
#include "app/mainframe.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/view.h"

namespace {

// The document of a single face window, opened with its main-frame command
// when it is closed; null when it still is not there afterwards.
CDocument* OpenFaceWindow(unsigned command)
{
    CMainFrame* frame = AfxGetMainFrame();
    if (!frame) return nullptr;
    const bool isDatabase = command == ID_FACEDB_MANAGE;
    if (!(isDatabase ? frame->m_bFaceDBOpen : frame->m_bRecognitionOpen)) frame->SendCommand(command);
    return isDatabase ? frame->m_pFaceDBDoc : frame->m_pRecogDoc;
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

void CDemoDoc::RegisterFaceCommands()
{
    const auto update = [this](CCmdUI& ui) { ui.Enable(CanHandOverFace()); };
    OnCommand(ID_ADD_TO_FACEDB, [this] { OnAddToFaceDatabase(); }, update);
    OnCommand(ID_RECOGNIZE_FACE, [this] { OnRecognizeFace(); }, update);
}

bool CDemoDoc::CanHandOverFace() const
{
    // The crop reads the picture, which no worker may be changing meanwhile.
    return m_nSelectedFace >= 0 && m_nSelectedFace < static_cast<int>(m_pFaces->size()) && CanChangePicture();
}

bool CDemoDoc::CropSelectedFace(CFaceImage& face)
{
    // Before any window opens: opening one runs events that may move the pointer.
    return CanHandOverFace() && m_pImage->Crop((*m_pFaces)[m_nSelectedFace], &face);
}

void CDemoDoc::OnAddToFaceDatabase()
{
    CFaceImage face;
    if (!CropSelectedFace(face)) return;
    auto* database = dynamic_cast<CFaceDBDoc*>(OpenFaceWindow(ID_FACEDB_MANAGE));
    if (!database) return;
    ActivateFirstFrame(database);
    database->AddFace(&face);
}

void CDemoDoc::OnRecognizeFace()
{
    CFaceImage face;
    if (!CropSelectedFace(face)) return;
    auto* recognition = dynamic_cast<CFaceRecogDoc*>(OpenFaceWindow(ID_FACE_RECOGNIZE));
    if (!recognition) return;
    recognition->SetTestFace(&face);
    ActivateFirstFrame(recognition);
}
