/*
 * Drives the face database window made by frame, document and views on a private program
 * directory. Persons are stored directly through CFaceStore. The window is then opened, and
 * commands are sent to the form, tree and picture grid views. The tests check the mode, enabled
 * buttons, tree labels, grid layout and menus, and read back what was stored. Message boxes go
 * through a hook that records each text and answers with m_answer.
 */
#include "app/facedb/facedbdoc.h"
#include "tests/app/facedb/facedbfixture.h"
#include "app/facedb/facedbframe.h"
#include "app/facedb/facedbids.h"
#include "app/facedb/facedbpicview.h"
#include "app/facedb/facedbtreeview.h"
#include "app/facedb/facedbview.h"
#include "app/facedb/facebrowview.h"
#include "app/facedb/facestore.h"
#include "platform/ui/msgbox.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>

#include <fstream>
#include <sys/stat.h>

using Strings = std::vector<std::string>;

namespace {

// Each action is recorded as its text plus "+" or "-" for enabled. The menu is deleted here, so
// callers must not use it afterwards.
Strings MenuState(QMenu* menu)
{
    Strings state;
    if (!menu) return state;
    for (QAction* action : menu->actions())
        state.push_back(action->text().toStdString() + (action->isEnabled() ? "+" : "-"));
    delete menu;
    return state;
}

}  // namespace

// The window as the template makes it, on a private program directory; message
// boxes are answered by m_answer and recorded.
class FaceDBWindowTest : public FaceDBTest {
protected:
    void SetUp() override
    {
        FaceDBTest::SetUp();
        // The hook defaults to IDYES through m_answer; a test sets IDNO to decline a question.
        m_previousHook = SetMessageBoxHook([this](const CString& text, unsigned) {
            m_messages.push_back(text.str());
            return m_answer;
        });
    }
    void TearDown() override
    {
        // The frame is deleted before the document. Both stay null when Open never ran, and
        // deleting null does nothing.
        delete m_frame;
        delete m_doc;
        SetMessageBoxHook(m_previousHook);
        FaceDBTest::TearDown();
    }
    // The order is: create the views for the document, start a new document, size the frame, then
    // run the initial update. Only after that are the three view pointers cached.
    void Open()
    {
        m_doc = new CFaceDBDoc;
        m_frame = new CFaceDBFrame;
        ASSERT_TRUE(m_frame->OnCreateClient(m_doc));
        m_doc->OnNewDocument();
        m_frame->resize(800, 600);
        m_frame->InitialUpdateFrame(m_doc, true);
        m_tree = m_frame->m_pTreeView;
        m_form = m_frame->m_pFormView;
        m_grid = m_frame->m_pPicView;
    }
    // Pictures use seeds seed to seed+pictures-1, so Store("Bob", 7, 10) uses seeds 10 to 16,
    // apart from Ann's 0 and 1.
    void Store(const CString& name, int pictures, int seed = 0)
    {
        std::vector<CFaceImage> faces;
        for (int i = 0; i < pictures; ++i) faces.push_back(MakeFace(seed + i));
        ASSERT_EQ(CFaceStore().AddPerson(name, "note " + name, Pointers(faces)), FaceDBStatus::Ok);
    }
    Strings TreeTexts() const
    {
        Strings texts;
        QTreeWidgetItem* root = m_tree->topLevelItem(0);
        texts.push_back(root->text(0).toStdString());
        for (int i = 0; i < root->childCount(); ++i) texts.push_back(root->child(i)->text(0).toStdString());
        return texts;
    }
    Strings Persons()
    {
        std::vector<CString> names;
        CFaceStore().ListPersons(names);
        Strings out;
        for (const auto& n : names) out.push_back(n.str());
        return out;
    }

    CFaceDBDoc* m_doc = nullptr;
    CFaceDBFrame* m_frame = nullptr;
    CFaceDBTreeView* m_tree = nullptr;
    CFaceDBView* m_form = nullptr;
    CFaceDBPicView* m_grid = nullptr;
    Strings m_messages;
    int m_answer = IDYES;
    MessageBoxHook m_previousHook;
};

TEST_F(FaceDBWindowTest, ModesSetButtonsEditsTitleAndGrid)
{
    Store("Ann", 2);
    Open();
    // Modes follow the group titles: 0 browses, 1 adds, 2 modifies. A command of 0 checks the
    // state right after Open.
    const struct {
        unsigned command;
        int mode;
        bool modify, del, add, undo, apply, name, note;
        const char* title;
    } steps[] = {
        {0, 0, true, true, true, false, false, false, false, "浏览记录"},
        {IDC_FACEDB_ADD, 1, false, false, false, true, true, true, true, "增加记录"},
        {IDC_FACEDB_UNDO, 0, true, true, true, false, false, false, false, "浏览记录"},
        {IDC_FACEDB_MODIFY, 2, true, false, false, true, true, false, true, "修改记录"},
        {IDC_FACEDB_UNDO, 0, true, true, true, false, false, false, false, "浏览记录"},
    };
    for (const auto& s : steps) {
        if (s.command) m_form->OnCmdMsg(s.command);
        SCOPED_TRACE(s.title + std::to_string(s.command));
        EXPECT_EQ(m_form->m_nMode, s.mode);
        EXPECT_EQ(m_grid->m_nEditMode, s.mode);
        EXPECT_EQ(m_form->Button(IDC_FACEDB_MODIFY)->isEnabled(), s.modify);
        EXPECT_EQ(m_form->Button(IDC_FACEDB_DELETE)->isEnabled(), s.del);
        EXPECT_EQ(m_form->Button(IDC_FACEDB_ADD)->isEnabled(), s.add);
        EXPECT_EQ(m_form->Button(IDC_FACEDB_UNDO)->isEnabled(), s.undo);
        EXPECT_EQ(m_form->Button(IDC_FACEDB_APPLY)->isEnabled(), s.apply);
        EXPECT_EQ(m_form->NameEdit()->isEnabled(), s.name);
        EXPECT_EQ(m_form->NoteEdit()->isEnabled(), s.note);
        EXPECT_EQ(m_form->Group()->title().toStdString(), s.title);
    }
    // Undoing an add shows the first person again, pictures included.
    EXPECT_EQ(m_form->NameEdit()->text().toStdString(), "Ann");
    EXPECT_EQ(m_grid->m_nCount, 2);
}

TEST_F(FaceDBWindowTest, OpensOnTheFirstPersonWithTreeAndSplitSizes)
{
    Store("Ann", 2);
    Store("Bob", 7, 10);
    Open();
    EXPECT_EQ(TreeTexts(), (Strings{"共登记2个人", "Ann", "Bob"}));
    EXPECT_EQ(m_tree->currentItem()->text(0).toStdString(), "Ann");
    EXPECT_EQ(m_form->NameEdit()->text().toStdString(), "Ann");
    EXPECT_EQ(m_form->NoteEdit()->text().toStdString(), "note Ann");
    EXPECT_EQ(m_frame->m_pRoot->sizes().front(), 150);
    EXPECT_EQ(static_cast<QSplitter*>(m_form->parentWidget())->sizes().front(), 180);

    // Seven pictures lie in two rows, five at top 20 and two at top 152.
    m_tree->OnClickTree(m_tree->topLevelItem(0)->child(1));
    EXPECT_EQ(m_form->NameEdit()->text().toStdString(), "Bob");
    ASSERT_EQ(m_grid->m_nCount, 7);
    // Lefts step by 112 (a 92-pixel picture plus a 20-pixel gap), and rows are 132 apart (112 high
    // plus 20).
    const int lefts[] = {20, 132, 244, 356, 468, 20, 132};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(m_grid->m_cells[i].left, lefts[i]) << i;
        EXPECT_EQ(m_grid->m_cells[i].top, i < 5 ? 20 : 152) << i;
    }
    EXPECT_EQ(m_grid->HitTestPicture(20, 20), 0);
    // x = 120 lies past the first cell's right edge at 112 and before the second cell at 132.
    EXPECT_EQ(m_grid->HitTestPicture(120, 50), -1);  // between cells
    // The point (140, 160) falls in the second row's second cell, which is index 6.
    EXPECT_EQ(m_grid->HitTestPicture(140, 160), 6);
}

TEST_F(FaceDBWindowTest, AddFaceThenApplyStoresTheNewPerson)
{
    Store("Ann", 1);
    Open();
    // Only the grid's copy is resampled, as the width check on face below shows.
    CFaceImage face = MakeFace(3, 40, 50);  // resampled to 92 x 112 on the way in
    m_doc->AddFace(&face);
    EXPECT_EQ(m_form->m_nMode, 1);
    ASSERT_EQ(m_grid->m_nCount, 1);
    EXPECT_EQ(m_grid->m_pictures[0]->GetWidth(), 92);
    EXPECT_EQ(m_grid->m_pictures[0]->GetHeight(), 112);
    EXPECT_EQ(face.GetWidth(), 40);

    m_form->OnCmdMsg(IDC_FACEDB_APPLY);
    // An empty name stores nothing. "ANN" is then refused as a duplicate of "Ann", so names are
    // compared without regard to case.
    EXPECT_EQ(m_messages, Strings{"您忘了输入姓名了，请重新输入"});
    m_form->NameEdit()->setText("ANN");
    m_form->OnCmdMsg(IDC_FACEDB_APPLY);
    EXPECT_EQ(m_messages.back(), "该记录名已经存在,请重新输入姓名");
    EXPECT_EQ(Persons(), Strings{"Ann"});

    m_form->NameEdit()->setText("张三 & Co");
    m_form->NoteEdit()->setText("备注");
    m_messages.clear();
    m_form->OnCmdMsg(IDC_FACEDB_APPLY);
    EXPECT_EQ(m_messages, Strings{});
    EXPECT_EQ(TreeTexts(), (Strings{"共登记2个人", "Ann", "张三 & Co"}));
    EXPECT_EQ(m_form->m_nMode, 1);  // an apply keeps the mode
    // Applying again with the same name is refused, because that person now exists.
    m_form->OnCmdMsg(IDC_FACEDB_APPLY);
    EXPECT_EQ(m_messages, Strings{"该记录名已经存在,请重新输入姓名"});

    // Without a picture the name does not matter.
    m_form->OnCmdMsg(IDC_FACEDB_ADD);
    m_form->NameEdit()->setText("Carl");
    m_form->OnCmdMsg(IDC_FACEDB_APPLY);
    EXPECT_EQ(m_messages.back(), "您忘了输入图像了，请重新输入");
}

TEST_F(FaceDBWindowTest, ContextMenusFollowItemModeAndSelection)
{
    Store("Ann", 3);
    Open();
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    // On the root item only 添加 is enabled.
    EXPECT_EQ(MenuState(m_tree->MakeContextMenu(root)), (Strings{"更名-", "修改-", "添加+", "删除-"}));
    EXPECT_EQ(MenuState(m_tree->MakeContextMenu(root->child(0))), (Strings{"更名+", "修改+", "添加+", "删除+"}));
    EXPECT_EQ(m_tree->MakeContextMenu(nullptr), nullptr);

    // In browse mode both grid entries are disabled. Modify mode enables 添加, and 删除 needs a
    // selected picture.
    EXPECT_EQ(MenuState(m_grid->MakeContextMenu()), (Strings{"添加-", "删除-"}));
    m_form->OnCmdMsg(IDC_FACEDB_MODIFY);
    EXPECT_EQ(MenuState(m_grid->MakeContextMenu()), (Strings{"添加+", "删除-"}));

    // Deleting the last of three with it selected selects the new last one.
    m_grid->SelectAt(QPoint(250, 30));
    EXPECT_EQ(m_grid->m_nSelected, 2);
    EXPECT_EQ(MenuState(m_grid->MakeContextMenu()), (Strings{"添加+", "删除+"}));
    m_grid->OnCmdMsg(ID_FACEDB_DELETEPICTURE);
    EXPECT_EQ(m_grid->m_nCount, 2);
    EXPECT_EQ(m_grid->m_nSelected, 1);
    EXPECT_EQ(m_grid->m_cells.size(), 2u);
}

TEST_F(FaceDBWindowTest, ModifyFromTheTreeActsOnTheRightClickedPersonAndUndoReloads)
{
    Store("Ann", 2);
    Store("Bob", 3, 10);
    Open();
    QTreeWidgetItem* bob = m_tree->topLevelItem(0)->child(1);
    // Building the context menu records the right-clicked person that the following command acts
    // on. The menu itself is never shown.
    delete m_tree->MakeContextMenu(bob);
    m_tree->OnCmdMsg(ID_FACEDB_MODIFYPERSON);
    EXPECT_EQ(m_form->m_nMode, 2);
    EXPECT_EQ(m_form->NameEdit()->text().toStdString(), "Bob");
    ASSERT_EQ(m_grid->m_nCount, 3);

    m_grid->RemovePicture(0);
    m_form->NoteEdit()->setText("changed");
    m_form->OnCmdMsg(IDC_FACEDB_UNDO);
    EXPECT_EQ(m_form->m_nMode, 0);
    EXPECT_EQ(m_form->NoteEdit()->text().toStdString(), "note Bob");
    EXPECT_EQ(m_grid->m_nCount, 3);

    // Modify 3 -> 2 stores two samples.
    m_form->OnCmdMsg(IDC_FACEDB_MODIFY);
    m_grid->RemovePicture(2);
    m_form->OnCmdMsg(IDC_FACEDB_APPLY);
    std::vector<FacePicRow> rows;
    ASSERT_TRUE(CFaceStore().ReadPicRows("Bob", rows));
    EXPECT_EQ(rows.size(), 2u);
    // The new samples are written beside the old ones before these go.
    EXPECT_EQ(Files(), (Strings{"Ann_0.jpg", "Ann_1.jpg", "Bob-2_0.jpg", "Bob-2_1.jpg"}));
}

TEST_F(FaceDBWindowTest, DeleteAsksAndEndsOnTheFirstPerson)
{
    Store("Ann", 1);
    Store("Bob", 2, 10);
    Open();
    QTreeWidgetItem* ann = m_tree->topLevelItem(0)->child(0);
    delete m_tree->MakeContextMenu(ann);
    // Answering IDNO lets the question be asked but deletes nothing.
    m_answer = IDNO;
    m_tree->OnCmdMsg(ID_FACEDB_DELETEPERSON);
    EXPECT_EQ(m_messages, Strings{"你确实要删除么？"});
    EXPECT_EQ(Persons(), (Strings{"Ann", "Bob"}));

    m_answer = IDYES;
    m_tree->OnCmdMsg(ID_FACEDB_DELETEPERSON);
    EXPECT_EQ(Persons(), Strings{"Bob"});
    EXPECT_EQ(TreeTexts(), (Strings{"共登记1个人", "Bob"}));
    EXPECT_EQ(m_form->NameEdit()->text().toStdString(), "Bob");
    EXPECT_EQ(m_grid->m_nCount, 2);

    // From the form, the last person: the window ends empty.
    m_form->OnCmdMsg(IDC_FACEDB_DELETE);
    EXPECT_EQ(TreeTexts(), Strings{"共登记0个人"});
    EXPECT_EQ(m_form->NameEdit()->text().toStdString(), "");
    EXPECT_EQ(m_grid->m_nCount, 0);
}

TEST_F(FaceDBWindowTest, RenameStoresTheNewNameOrPutsTheOldLabelBack)
{
    Store("Ann", 1);
    Store("Bob", 1, 10);
    Open();
    // An ASSERT inside this lambda returns only from the lambda, not from the test.
    auto rename = [this](int row, const char* text) {
        QTreeWidgetItem* item = m_tree->topLevelItem(0)->child(row);
        delete m_tree->MakeContextMenu(item);
        m_tree->OnCmdMsg(ID_FACEDB_RENAMEPERSON);
        // The user types into the label editor and presses Enter.
        auto* editor = m_tree->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromUtf8(text));
        QAbstractItemDelegate* delegate = m_tree->itemDelegate();
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor);
        // Processing deferred deletes destroys the closed editor, so the next rename's findChild
        // cannot pick up a stale one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // "ann" clashes with Ann regardless of case, so the old label is put back and a message is
    // shown.
    rename(1, "ann");
    EXPECT_EQ(m_messages, Strings{"该记录名已经存在,请重新输入姓名"});
    EXPECT_EQ(TreeTexts(), (Strings{"共登记2个人", "Ann", "Bob"}));
    rename(1, "");
    EXPECT_EQ(TreeTexts(), (Strings{"共登记2个人", "Ann", "Bob"}));
    EXPECT_EQ(Persons(), (Strings{"Ann", "Bob"}));

    m_messages.clear();
    rename(1, "Robert");
    EXPECT_EQ(m_messages, Strings{});
    EXPECT_EQ(Persons(), (Strings{"Ann", "Robert"}));
    // Renaming also renames the person's picture files.
    EXPECT_EQ(Files(), (Strings{"Ann_0.jpg", "Robert_0.jpg"}));
}

TEST_F(FaceDBWindowTest, BrowsePageIsWrittenPrivatelyAndRemovedWithItsWindow)
{
    Store("Tom & Jerry", 12);
    CString folder;
    {
        CFaceDBDoc doc;
        CFaceBrowView view;
        view.SetDocument(&doc);
        view.OnInitialUpdate();
        const CString page = view.GetPagePath();
        ASSERT_FALSE(page.IsEmpty());
        folder = page.Left(page.ReverseFind('/'));
        struct stat st{};
        ASSERT_EQ(stat(folder, &st), 0);
        // The folder holding the page is readable only by its owner, with mode 0700.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        std::ifstream in(page.str());
        const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(html.find("alt=\"Tom &amp; Jerry\""), std::string::npos);
        EXPECT_EQ(view.source().toLocalFile().toStdString(), page.str());
    }
    struct stat st{};
    EXPECT_NE(stat(folder, &st), 0);
}
