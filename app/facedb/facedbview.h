// CFaceDBView: the record form of the face database window: name, note and
// the five buttons that browse, add, modify, delete and apply a person.
#pragma once

#include "platform/base/cstring.h"
#include "platform/ui/view.h"

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;
class CFaceDBPicView;
class CFaceDBTreeView;

class CFaceDBView : public QWidget, public CView {
    Q_OBJECT
public:
    CFaceDBView();
    QWidget* GetWidget() override { return this; }
    void OnInitialUpdate() override;

    // The other two panes of the window (the frame sets them).
    void SetPanes(CFaceDBTreeView* tree, CFaceDBPicView* grid);

    void ShowPerson(const CString& name);
    void ShowFirstRecord();
    void UpdateControls();

    void OnModify();
    void OnDelete();
    void OnAdd();
    void OnApply();
    void OnUndo();

    // Every delete ends alike: tree refilled, the first person shown in browse mode.
    void AfterDelete();

    QPushButton* Button(unsigned id) const;
    QLineEdit* NameEdit() const { return m_editName; }
    QLineEdit* NoteEdit() const { return m_editNote; }
    QGroupBox* Group() const { return m_wndGroup; }

    CString m_strName;
    CString m_strNote;
    int m_nMode = 0;

private:
    void UpdateData(bool save);

    QGroupBox* m_wndGroup;
    QLineEdit* m_editName;
    QLineEdit* m_editNote;
    QPushButton* m_buttons[5];
    CFaceDBTreeView* m_pTree = nullptr;
    CFaceDBPicView* m_pGrid = nullptr;
};

// Deletes a person after asking; false when the user said no or it failed.
bool ConfirmAndDeletePerson(const CView& view, const CString& name);
