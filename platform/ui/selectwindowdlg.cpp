/*
 * Lists the given windows by title, preselects the current one, and reports the window of the
 * chosen row. List rows and m_windows are filled in the same order, so a row is an index into
 * m_windows. QPointer makes a window closed while the dialog is open read back as null.
 */
#include "platform/ui/selectwindowdlg.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QVBoxLayout>

CSelectWindowDlg::CSelectWindowDlg(const std::vector<QMdiSubWindow*>& windows, QMdiSubWindow* current,
                                   QWidget* parent)
    : QDialog(parent), m_pList(new QListWidget(this))
{
    setWindowTitle("选择窗口");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    for (QMdiSubWindow* w : windows) {
        m_windows.emplace_back(w);
        m_pList->addItem(w->windowTitle());
        // If current is not among the windows, no row is preselected, and Selected stays null
        // until the user picks one.
        if (w == current)
            m_pList->setCurrentRow(m_pList->count() - 1);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Activating an item, by double click or Enter, accepts the dialog like OK.
    connect(m_pList, &QListWidget::itemActivated, this, &QDialog::accept);
    resize(360, 320);
}

QMdiSubWindow* CSelectWindowDlg::Selected() const
{
    int row = m_pList->currentRow();
    // A row of −1, meaning no selection, gives null.
    return row >= 0 && size_t(row) < m_windows.size() ? m_windows[size_t(row)].data() : nullptr;
}
