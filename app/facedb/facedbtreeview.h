// CFaceDBTreeView: the person tree of the face database window: a root that
// counts the persons and one item per person, in table order, with the
// context menu that renames, modifies, adds and deletes persons.
#pragma once

#include "platform/base/cstring.h"
#include "platform/ui/view.h"

#include <QTreeWidget>

class QMenu;
class CFaceDBPicView;
class CFaceDBView;

class CFaceDBTreeView : public QTreeWidget, public CView {
    Q_OBJECT
public:
    CFaceDBTreeView();
    QWidget* GetWidget() override { return this; }
    void OnInitialUpdate() override;

    void SetPanes(CFaceDBView* form, CFaceDBPicView* grid);
    void FillTree();

    // The context menu for an item (null for empty space): what a right click shows.
    QMenu* MakeContextMenu(QTreeWidgetItem* item);

    void OnClickTree(QTreeWidgetItem* item);
    void OnRenamePerson();
    void OnModifyPerson();
    void OnAddPerson();
    void OnDeletePerson();

    CString m_strPerson;
    CString m_strOldLabel;
    QTreeWidgetItem* m_hMenuItem = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnEndLabelEdit(QTreeWidgetItem* item);
    void SetLabel(QTreeWidgetItem* item, const CString& text);

    CFaceDBView* m_pForm = nullptr;
    CFaceDBPicView* m_pGrid = nullptr;
    bool m_bEditing = false;
};
