/*
 * A list dialog whose OK button is enabled only while a row is current. Subclasses fill the list
 * through AddItem and ClearItems and can add widgets to the layout between the list and the
 * buttons. Both OK and a double click go through accept, so a subclass that overrides accept
 * handles both.
 */
#include "app/acquire/listdlg.h"

#include "app/acquire/dialogparts.h"
#include "platform/ui/iconbutton.h"

#include <QListWidget>
#include <QVBoxLayout>

CListDlg::CListDlg(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setMinimumSize(360, 200);
    outer->addWidget(m_list);
    m_layout = new QVBoxLayout;
    outer->addLayout(m_layout);
    m_ok = DialogButton(this, "确定", ":/icons/check.png");
    m_ok->setDefault(true);
    // OK starts disabled because an empty list has no current row; the currentRowChanged
    // connection enables it later.
    m_ok->setEnabled(false);
    auto* cancel = DialogButton(this, "取消", ":/icons/cross.png");
    outer->addLayout(ButtonRow({m_ok, cancel}));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_ok->setEnabled(row >= 0); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

int CListDlg::GetCount() const
{
    return m_list->count();
}

QString CListDlg::GetItemText(int i) const
{
    QListWidgetItem* item = m_list->item(i);
    return item ? item->text() : QString();
}

int CListDlg::GetCurSel() const
{
    return m_list->currentRow();
}

void CListDlg::SetCurSel(int i)
{
    m_list->setCurrentRow(i);
}

void CListDlg::AddItem(const QString& text)
{
    m_list->addItem(text);
}

void CListDlg::ClearItems()
{
    m_list->clear();
}
