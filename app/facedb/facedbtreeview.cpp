/*
 * Shows the stored persons as children of one root and drives the form and grid panes. A click
 * loads that person into both panes, and the context menu routes rename, modify, add and delete
 * through command ids to the handlers here. Rename edits in place: OnRenamePerson saves the old
 * label and opens the editor, and the itemChanged signal then reaches OnEndLabelEdit, which stores
 * the new name or restores the old one. SetPanes must be called before the handlers can reach the
 * other panes.
 */
#include "app/facedb/facedbtreeview.h"

#include "app/facedb/facedbdoc.h"
#include "app/facedb/facedbids.h"
#include "app/facedb/facedbpicview.h"
#include "app/facedb/facedbview.h"
#include "app/facedb/facestore.h"
#include "platform/ui/msgbox.h"
#include "app/facedb/qtext.h"

#include <QContextMenuEvent>
#include <QMenu>

CFaceDBTreeView::CFaceDBTreeView()
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);  // 更名 starts editing
    setDragDropMode(QAbstractItemView::NoDragDrop);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnClickTree(item); });
    // itemChanged also fires on programmatic text changes. That is why FillTree and SetLabel block
    // signals and OnEndLabelEdit checks m_bEditing.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnEndLabelEdit(item); });
    OnCommand(ID_FACEDB_RENAMEPERSON, [this] { OnRenamePerson(); });
    OnCommand(ID_FACEDB_MODIFYPERSON, [this] { OnModifyPerson(); });
    OnCommand(ID_FACEDB_ADDPERSON, [this] { OnAddPerson(); });
    OnCommand(ID_FACEDB_DELETEPERSON, [this] { OnDeletePerson(); });
}

void CFaceDBTreeView::SetPanes(CFaceDBView* form, CFaceDBPicView* grid)
{
    m_pForm = form;
    m_pGrid = grid;
}

void CFaceDBTreeView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    FillTree();
}

void CFaceDBTreeView::SetLabel(QTreeWidgetItem* item, const CString& text)
{
    // Blocking signals keeps this restore from re-entering OnEndLabelEdit.
    const QSignalBlocker quiet(this);
    item->setText(0, ToQString(text));
}

void CFaceDBTreeView::FillTree()
{
    // Signals are blocked so that clearing and adding items emits no itemChanged.
    const QSignalBlocker quiet(this);
    clear();
    // clear deletes every item, so the saved menu item pointer must be dropped.
    m_hMenuItem = nullptr;
    CFaceStore store;
    std::vector<CString> names;
    // After a listing error the tree still shows a root, counting whatever names came back.
    if (!store.ListPersons(names)) AfxMessageBox(store.GetLastError(), MB_ICONERROR);
    CString rootText;
    rootText.Format("共登记%d个人", static_cast<int>(names.size()));
    auto* root = new QTreeWidgetItem(this, QStringList(ToQString(rootText)));
    for (const CString& name : names) {
        auto* item = new QTreeWidgetItem(root, QStringList(ToQString(name)));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    root->setExpanded(true);
    // setCurrentItem does not emit itemClicked, so this only marks the item and the panes are not
    // told.
    if (root->childCount() > 0) setCurrentItem(root->child(0));
}

void CFaceDBTreeView::OnClickTree(QTreeWidgetItem* item)
{
    if (!item) return;
    // The root is not a person, so clicking it clears the current name and leaves delete with no
    // target.
    if (!item->parent()) {
        m_strPerson.Empty();
        return;
    }
    m_strPerson = FromQString(item->text(0));
    if (m_pForm) m_pForm->ShowPerson(m_strPerson);
    if (m_pGrid) m_pGrid->ShowPerson(m_strPerson);
}

QMenu* CFaceDBTreeView::MakeContextMenu(QTreeWidgetItem* item)
{
    if (!item) return nullptr;
    // Saved for rename, which edits this item after the menu has closed.
    m_hMenuItem = item;
    const bool person = item->parent() != nullptr;
    // Right-clicking a person also makes it the target of modify and delete. On the root, the
    // previous name is kept.
    if (person) m_strPerson = FromQString(item->text(0));
    auto* menu = new QMenu(this);
    const struct {
        unsigned id;
        const char* text;
    } items[] = {{ID_FACEDB_RENAMEPERSON, "更名"},
                 {ID_FACEDB_MODIFYPERSON, "修改"},
                 {ID_FACEDB_ADDPERSON, "添加"},
                 {ID_FACEDB_DELETEPERSON, "删除"}};
    for (const auto& entry : items) {
        QAction* action = menu->addAction(entry.text);
        // On the root, only add is enabled.
        action->setEnabled(person || entry.id == ID_FACEDB_ADDPERSON);
        const unsigned id = entry.id;
        // The id is copied into the lambda because items is a local array that is gone once the
        // menu is returned.
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
    }
    return menu;
}

void CFaceDBTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = MakeContextMenu(itemAt(event->pos()));
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CFaceDBTreeView::OnRenamePerson()
{
    // Only a person item can be renamed, and only the one the menu was opened on.
    if (!m_hMenuItem || !m_hMenuItem->parent()) return;
    m_strOldLabel = FromQString(m_hMenuItem->text(0));
    // m_bEditing lets OnEndLabelEdit tell the user's edit apart from other itemChanged signals.
    m_bEditing = true;
    editItem(m_hMenuItem);
}

void CFaceDBTreeView::OnEndLabelEdit(QTreeWidgetItem* item)
{
    if (!m_bEditing || item != m_hMenuItem) return;
    m_bEditing = false;
    const CString newName = FromQString(item->text(0));
    // An unchanged name ends the edit without storing anything.
    if (newName == m_strOldLabel) return;
    CFaceStore store;
    // An empty name is refused before the store is asked. The status then picks the message: a
    // taken name, an empty name, or the store's own error.
    const FaceDBStatus status = newName.IsEmpty() ? FaceDBStatus::Failed : store.RenamePerson(m_strOldLabel, newName);
    if (status != FaceDBStatus::Ok) {
        // On any failure the label goes back to the old name.
        SetLabel(item, m_strOldLabel);
        AfxMessageBox(status == FaceDBStatus::NameTaken ? CString("该记录名已经存在,请重新输入姓名")
                      : newName.IsEmpty()               ? CString("您忘了输入姓名了，请重新输入")
                                                        : store.GetLastError(),
                      MB_ICONEXCLAMATION);
        return;
    }
    // Only a rename that was actually stored is reported.
    NoteStoredChange(*this);
    m_strPerson = newName;
    // The form and grid follow when they show the renamed person.
    if (m_pForm && m_pForm->m_nMode == FACEDB_BROWSE && m_pForm->m_strName == m_strOldLabel) {
        m_pForm->ShowPerson(newName);
        if (m_pGrid) m_pGrid->ShowPerson(newName, true);
    }
}

void CFaceDBTreeView::OnModifyPerson()
{
    if (!m_pForm) return;
    // Modify acts on the person that was right-clicked: show it first.
    if (!m_strPerson.IsEmpty()) {
        m_pForm->ShowPerson(m_strPerson);
        // Setting reload makes the grid refresh from the store even if it already shows this
        // person, which drops any unsaved pictures.
        if (m_pGrid) m_pGrid->ShowPerson(m_strPerson, true);
    }
    m_pForm->OnCmdMsg(IDC_FACEDB_MODIFY);
}

void CFaceDBTreeView::OnAddPerson()
{
    if (m_pForm) m_pForm->OnCmdMsg(IDC_FACEDB_ADD);
}

void CFaceDBTreeView::OnDeletePerson()
{
    if (m_strPerson.IsEmpty()) return;
    // The form's AfterDelete runs only when ConfirmAndDeletePerson returns true.
    if (ConfirmAndDeletePerson(*this, m_strPerson) && m_pForm) m_pForm->AfterDelete();
}
