// CListDlg: a dialog that offers one choice from a list, with "确定" and
// "取消" as icon buttons. OK needs a selected item; a double click is OK.
#pragma once

#include <QDialog>

class QListWidget;
class QVBoxLayout;
class CIconButton;

class CListDlg : public QDialog {
    Q_OBJECT
public:
    CListDlg(const QString& title, QWidget* parent = nullptr);

    int GetCount() const;
    QString GetItemText(int i) const;
    int GetCurSel() const;
    void SetCurSel(int i);

protected:
    void AddItem(const QString& text);
    void ClearItems();
    // Between the list and the buttons.
    QVBoxLayout* Layout() const { return m_layout; }

private:
    QVBoxLayout* m_layout;
    QListWidget* m_list;
    CIconButton* m_ok;
};
