/*
 * Keeps the face database form's state in one mode, m_nMode, whose row of kModes decides which
 * buttons and edits are enabled and what the group is titled. Clicks and commands from other panes
 * reach the same handlers through OnCommand. These handlers switch the mode, move text between the
 * CString fields and the edits with UpdateData, and call CFaceStore. They then refresh the tree
 * and grid panes when those panes are set.
 */
#include "app/facedb/facedbview.h"

#include "app/facedb/facedbdoc.h"
#include "app/facedb/facedbids.h"
#include "app/facedb/facedbpicview.h"
#include "app/facedb/facedbtreeview.h"
#include "app/facedb/facestore.h"
#include "platform/ui/msgbox.h"
#include "app/facedb/qtext.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The form's layout is given in dialog units of a 10-point font: 2 pixels each.
QRect DialogRect(int x, int y, int w, int h) { return QRect(x * 2, y * 2, w * 2, h * 2); }

struct ButtonSpec {
    unsigned id;
    const char* text;
    int y;
};
// The order is the index into m_buttons and must match the states array in UpdateControls: modify,
// delete, add, undo, apply.
constexpr ButtonSpec kButtons[5] = {
    {IDC_FACEDB_MODIFY, "修改", 20}, {IDC_FACEDB_DELETE, "删除", 34}, {IDC_FACEDB_ADD, "增加", 48},
    {IDC_FACEDB_UNDO, "撤销", 62},   {IDC_FACEDB_APPLY, "应用", 76},
};

// Enabled state of each button and edit per mode (browse, add, modify), and the group title.
struct ModeSpec {
    // The name edit is enabled only when adding, so a modify cannot change the name that
    // identifies the record.
    bool modify, del, add, undo, apply, name, note;
    const char* title;
};
// Indexed by m_nMode directly, so m_nMode must stay 0, 1 or 2 in this row order.
constexpr ModeSpec kModes[3] = {
    {true, true, true, false, false, false, false, "浏览记录"},
    {false, false, false, true, true, true, true, "增加记录"},
    {true, false, false, true, true, false, true, "修改记录"},
};


}  // namespace

// NoteStoredChange runs only after the store reports Ok; a "no" or a failed delete reports
// nothing.
bool ConfirmAndDeletePerson(const CView& view, const CString& name)
{
    if (AfxMessageBox("你确实要删除么？", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    CFaceStore store;
    if (store.DeletePerson(name) != FaceDBStatus::Ok) {
        AfxMessageBox(store.GetLastError(), MB_ICONERROR);
        return false;
    }
    NoteStoredChange(view);
    return true;
}

CFaceDBView::CFaceDBView()
{
    auto* label = new QLabel("姓名：", this);
    label->setGeometry(DialogRect(25, 9, 25, 8).adjusted(0, -2, 0, 4));
    m_editName = new QLineEdit(this);
    m_editName->setGeometry(DialogRect(55, 8, 70, 12));
    auto* noteGroup = new QGroupBox("备注", this);
    noteGroup->setGeometry(DialogRect(21, 22, 133, 69));
    m_editNote = new QLineEdit(this);
    m_editNote->setGeometry(DialogRect(23, 32, 124, 54));
    m_editNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_wndGroup = new QGroupBox("数据库操作", this);
    m_wndGroup->setGeometry(DialogRect(207, 10, 78, 81));
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = new QPushButton(kButtons[i].text, this);
        // For the first button, (225, 20, 51, 10) scales to (450, 40, 102, 20); the adjustment
        // moves the top to 38 and makes it 24 high.
        m_buttons[i]->setGeometry(DialogRect(225, kButtons[i].y, 51, 10).adjusted(0, -2, 0, 2));
        m_buttons[i]->setEnabled(false);
        const unsigned id = kButtons[i].id;
        // A click goes through OnCmdMsg with the button's id, so it runs the handler registered
        // below, the same path the tree's commands take.
        connect(m_buttons[i], &QPushButton::clicked, this, [this, id] { OnCmdMsg(id); });
    }
    // Commands also come from the tree and from AddFace, enabled or not.
    OnCommand(IDC_FACEDB_MODIFY, [this] { OnModify(); });
    OnCommand(IDC_FACEDB_DELETE, [this] { OnDelete(); });
    OnCommand(IDC_FACEDB_ADD, [this] { OnAdd(); });
    OnCommand(IDC_FACEDB_UNDO, [this] { OnUndo(); });
    OnCommand(IDC_FACEDB_APPLY, [this] { OnApply(); });
}

void CFaceDBView::SetPanes(CFaceDBTreeView* tree, CFaceDBPicView* grid)
{
    m_pTree = tree;
    m_pGrid = grid;
}

QPushButton* CFaceDBView::Button(unsigned id) const
{
    for (int i = 0; i < 5; ++i)
        if (kButtons[i].id == id) return m_buttons[i];
    return nullptr;
}

void CFaceDBView::UpdateData(bool save)
{
    if (save) {
        m_strName = FromQString(m_editName->text());
        m_strNote = FromQString(m_editNote->text());
    } else {
        m_editName->setText(ToQString(m_strName));
        m_editNote->setText(ToQString(m_strNote));
    }
}

void CFaceDBView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // The record is loaded into the edits before UpdateControls enables them for the current mode.
    ShowFirstRecord();
    UpdateControls();
}

void CFaceDBView::UpdateControls()
{
    const ModeSpec& mode = kModes[m_nMode];
    const bool states[5] = {mode.modify, mode.del, mode.add, mode.undo, mode.apply};
    for (int i = 0; i < 5; ++i) m_buttons[i]->setEnabled(states[i]);
    m_editName->setEnabled(mode.name);
    m_editNote->setEnabled(mode.note);
    m_wndGroup->setTitle(mode.title);
    if (m_pGrid) m_pGrid->SetEditMode(m_nMode);
}

void CFaceDBView::ShowFirstRecord()
{
    CFaceStore store;
    std::vector<CString> names;
    m_strName.Empty();
    m_strNote.Empty();
    if (!store.ListPersons(names)) {
        AfxMessageBox(store.GetLastError(), MB_ICONERROR);
    } else if (!names.empty()) {
        m_strName = names.front();
        // Its result is not checked; ReadPerson empties the note before reading, so a failed read
        // shows an empty note.
        store.ReadPerson(m_strName, m_strNote);
    }
    UpdateData(false);
}

void CFaceDBView::ShowPerson(const CString& name)
{
    m_strName = name;
    CFaceStore().ReadPerson(name, m_strNote);
    UpdateData(false);
    m_nMode = FACEDB_BROWSE;
    UpdateControls();
}

void CFaceDBView::OnAdd()
{
    m_nMode = FACEDB_ADD;
    m_strName.Empty();
    m_strNote.Empty();
    UpdateData(false);
    UpdateControls();
}

void CFaceDBView::OnModify()
{
    m_nMode = FACEDB_MODIFY;
    UpdateControls();
}

void CFaceDBView::OnUndo()
{
    const bool adding = m_nMode == FACEDB_ADD;
    // Any mode but add gets the modify question, browse included.
    if (AfxMessageBox(adding ? "撤销添加记录么？" : "撤销修改记录么", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    if (adding) {
        ShowFirstRecord();
        if (m_pGrid) m_pGrid->ShowFirstPerson();
    } else if (m_nMode == FACEDB_MODIFY) {
        // Back to what is stored, pictures included.
        const CString name = m_strName;
        // ShowPerson rereads the stored note, sets browse mode and updates the controls, so the
        // shared tail below is skipped.
        ShowPerson(name);
        if (m_pGrid) m_pGrid->ShowPerson(name, true);
        return;
    }
    m_nMode = FACEDB_BROWSE;
    UpdateControls();
}

void CFaceDBView::OnDelete()
{
    // Commands from the tree arrive whatever the buttons' state, so the mode is checked here as
    // well.
    if (m_nMode != FACEDB_BROWSE || m_strName.IsEmpty()) return;
    if (ConfirmAndDeletePerson(*this, m_strName)) AfterDelete();
}

void CFaceDBView::AfterDelete()
{
    if (m_pTree) m_pTree->FillTree();
    ShowFirstRecord();
    m_nMode = FACEDB_BROWSE;
    UpdateControls();
    if (m_pGrid) m_pGrid->ShowFirstPerson();
}

void CFaceDBView::OnApply()
{
    if (m_nMode == FACEDB_BROWSE || !m_pGrid) return;
    UpdateData(true);
    // Pictures are checked before the name, so with both missing only the picture message shows.
    if (m_pGrid->m_nCount == 0) {
        AfxMessageBox("您忘了输入图像了，请重新输入");
        return;
    }
    if (m_strName.IsEmpty()) {
        AfxMessageBox("您忘了输入姓名了，请重新输入");
        return;
    }
    std::vector<const CFaceImage*> pictures;
    // Borrowed pointers: the grid keeps owning the pictures during the synchronous store call.
    for (const auto& picture : m_pGrid->m_pictures) pictures.push_back(picture.get());
    CFaceStore store;
    const FaceDBStatus status = m_nMode == FACEDB_ADD ? store.AddPerson(m_strName, m_strNote, pictures)
                                                      : store.ModifyPerson(m_strName, m_strNote, pictures);
    // A taken name keeps the current mode and the typed text, so the user can change the name and
    // apply again.
    if (status == FaceDBStatus::NameTaken) {
        AfxMessageBox("该记录名已经存在,请重新输入姓名", MB_ICONEXCLAMATION);
        return;
    }
    if (status != FaceDBStatus::Ok) {
        AfxMessageBox(store.GetLastError(), MB_ICONERROR);
        return;
    }
    NoteStoredChange(*this);
    if (m_pTree) m_pTree->FillTree();
}
