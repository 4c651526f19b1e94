// CSelectWindowDlg: "更多窗口..." of the window menu lists every open document
// window, for when the menu's nine entries are not enough.
#pragma once

#include <QDialog>
#include <QPointer>

#include <vector>

class QListWidget;
class QMdiSubWindow;

class CSelectWindowDlg : public QDialog {
    Q_OBJECT
public:
    CSelectWindowDlg(const std::vector<QMdiSubWindow*>& windows, QMdiSubWindow* current, QWidget* parent = nullptr);

    QListWidget* List() const { return m_pList; }
    // The chosen window; null when none is chosen or it has gone meanwhile.
    QMdiSubWindow* Selected() const;

private:
    QListWidget* m_pList;
    std::vector<QPointer<QMdiSubWindow>> m_windows;
};
