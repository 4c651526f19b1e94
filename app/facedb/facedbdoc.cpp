/*
 * Implements the face database document, which never saves. It titles new windows and reports
 * stored changes to the program's services when it has them. It also routes a face from an image
 * document into the management window's form and grid.
 */
#include "app/facedb/facedbdoc.h"

#include "app/facedb/facedbids.h"
#include "app/facedb/facedbpicview.h"
#include "app/facedb/facedbview.h"
#include "app/services/appservices.h"

CFaceDBDoc::CFaceDBDoc(CAppServices* services) : m_services(services)
{
    DisableSaving();
}

void CFaceDBDoc::NoteStoredChange()
{
    // With null services, as in a window made on its own, this call does nothing.
    if (m_services) m_services->SetFaceDBChanged(true);
}

void NoteStoredChange(const CView& view)
{
    // A view whose document is not a CFaceDBDoc reports nothing.
    if (auto* doc = dynamic_cast<CFaceDBDoc*>(view.GetDocument())) doc->NoteStoredChange();
}

bool CFaceDBDoc::OnNewDocument()
{
    SetTitle("人脸数据库管理");
    return CDocument::OnNewDocument();
}

void CFaceDBDoc::AddFace(CFaceImage* face)
{
    const auto& views = GetViews();
    // Relies on the management frame's AddView order: tree at 0, form at 1, grid at 2. A browse
    // window has only one view and is skipped.
    if (views.size() < 3) return;
    auto* form = dynamic_cast<CFaceDBView*>(views[1]);
    auto* grid = dynamic_cast<CFaceDBPicView*>(views[2]);
    if (!form || !grid) return;
    form->OnCmdMsg(IDC_FACEDB_ADD);
    // Mode 1 is add mode, which empties the grid and its person name, so the face becomes the
    // grid's only picture.
    grid->SetEditMode(1);
    grid->AddPicture(face);
}
