#include "app/acquire/listdlg.h"

#include "platform/ui/iconbutton.h"

#include <QHBoxLayout>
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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new CIconButton("确定", this);
    m_ok->SetButtonIcons(QIcon(":/icons/check.png"), CIconButton::IconLeft);
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    auto* cancel = new CIconButton("取消", this);
    cancel->SetButtonIcons(QIcon(":/icons/cross.png"), CIconButton::IconLeft);
    for (CIconButton* b : {m_ok, cancel}) {
        b->setMinimumSize(80, 26);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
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
