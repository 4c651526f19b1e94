// The road of a face into the database and back: faces cut from a photo are
// added through the management window of a running program, and a later run
// shows them. ORVANE_E2E_DIR keeps the program directory between two runs
// (ORVANE_E2E_PHASE=add, then =show); ORVANE_SCREENSHOT_DIR receives pictures
// of the windows.
#include "tests/support/apptestsupport.h"
#include "app/commandids.h"
#include "app/facedb/facedbdoc.h"
#include "app/facedb/facedbframe.h"
#include "app/facedb/facedbids.h"
#include "app/facedb/facedbpicview.h"
#include "app/facedb/facedbtreeview.h"
#include "app/facedb/facedbview.h"
#include "platform/image/faceimage.h"
#include "platform/ui/msgbox.h"

#include <QLineEdit>
#include <QMdiArea>

#include <gtest/gtest.h>

namespace {

// The photo's four faces (rows from the top, right and bottom exclusive).
const struct {
    CRect rect;
    const char* name;
} kFaces[] = {
    {{38, 42, 94, 98}, "张三"},
    {{255, 20, 337, 102}, "O'Neil"},
    {{128, 57, 190, 119}, "李四 & Co"},
    {{391, 75, 456, 140}, "Marty"},
};

QString Env(const char* name) { return qEnvironmentVariable(name); }

void Shoot(QWidget* widget, const char* file)
{
    const QString dir = Env("ORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    Pump();
    widget->grab().save(dir + "/" + file);
}

CFaceDBFrame* ManagementFrame(CMainFrame* frame)
{
    for (QMdiSubWindow* child : frame->MdiArea()->subWindowList())
        if (auto* db = dynamic_cast<CFaceDBFrame*>(child)) return db;
    return nullptr;
}

void AddFaces(CMainFrame* frame)
{
    CFaceImage photo;
    ASSERT_TRUE(photo.Load(ORVANE_TEST_DATA "/photos/megadeth.png")) << photo.GetLastError();
    for (const auto& face : kFaces) {
        CFaceImage cut;
        ASSERT_TRUE(photo.Crop(face.rect, &cut));
        // What "加入数据库" does: open the window when needed, hand it the face.
        if (!IsFaceDBOpen()) {
            ASSERT_TRUE(frame->SendCommand(ID_FACEDB_MANAGE));
        }
        auto* doc = dynamic_cast<CFaceDBDoc*>(FaceDBDocument());
        ASSERT_NE(doc, nullptr);
        doc->AddFace(&cut);
        CFaceDBFrame* window = ManagementFrame(frame);
        ASSERT_NE(window, nullptr);
        window->m_pFormView->NameEdit()->setText(QString::fromUtf8(face.name));
        window->m_pFormView->NoteEdit()->setText("megadeth.png");
        window->m_pFormView->OnCmdMsg(IDC_FACEDB_APPLY);
    }
}

void CheckAndShow(CMainFrame* frame)
{
    if (!IsFaceDBOpen()) {
        ASSERT_TRUE(frame->SendCommand(ID_FACEDB_MANAGE));
    }
    CFaceDBFrame* window = ManagementFrame(frame);
    ASSERT_NE(window, nullptr);
    window->showMaximized();
    QTreeWidgetItem* root = window->m_pTreeView->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0).toStdString(), "共登记4个人");
    ASSERT_EQ(root->childCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(root->child(i)->text(0).toStdString(), kFaces[i].name);

    window->m_pTreeView->setCurrentItem(root->child(1));
    window->m_pTreeView->OnClickTree(root->child(1));
    EXPECT_EQ(window->m_pFormView->NameEdit()->text().toStdString(), "O'Neil");
    ASSERT_EQ(window->m_pPicView->m_nCount, 1);
    EXPECT_EQ(window->m_pPicView->m_pictures[0]->GetWidth(), 92);
    window->m_pPicView->SelectAt(QPoint(30, 30));
    Shoot(frame, "facedb-manage.png");

    ASSERT_TRUE(frame->SendCommand(ID_FACEDB_BROWSE));
    if (QMdiSubWindow* browse = frame->MdiArea()->activeSubWindow()) browse->showMaximized();
    Shoot(frame, "facedb-browse.png");
}

}  // namespace

TEST(FaceDBEndToEnd, FacesOfAPhotoAreStoredAndShownAfterARestart)
{
    const QString keep = Env("ORVANE_E2E_DIR");
    const QString phase = Env("ORVANE_E2E_PHASE");
    std::unique_ptr<ProgramDir> temp;
    if (keep.isEmpty())
        temp = std::make_unique<ProgramDir>();
    else
        SetAppDir(CString(keep.toStdString()));
    const MessageBoxHook previous = SetMessageBoxHook([](const CString& text, unsigned) {
        ADD_FAILURE() << "message: " << text.GetString();
        return IDOK;
    });

    if (phase != "show") {
        ProgramRun run;
        ASSERT_TRUE(run.started);
        ASSERT_NE(run.app->FaceDBTemplate(), nullptr);
        AddFaces(run.Frame());
    }
    if (phase != "add") {
        ProgramRun run;  // a new start of the program
        ASSERT_TRUE(run.started);
        run.Frame()->resize(1100, 800);
        CheckAndShow(run.Frame());
    }
    SetMessageBoxHook(previous);
    if (!keep.isEmpty()) SetAppDir(CString());
}
