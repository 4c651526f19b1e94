#include "statusbar.h"

#include "uithread.h"

#include <QLabel>

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

void CStatusBar::SetIndicators(const StatusPane* panes, int count)
{
    for (QLabel* l : m_panes)
        delete l;
    m_panes.clear();
    m_ids.clear();
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        if (panes[i].id == 0) {
            addWidget(label, 1);
        } else {
            int w = label->fontMetrics().horizontalAdvance(QString::fromUtf8(panes[i].sizingText));
            label->setMinimumWidth(w + 2 * label->frameWidth() + 4);
            addPermanentWidget(label);
        }
        m_panes.push_back(label);
        m_ids.push_back(panes[i].id);
    }
}

int CStatusBar::CommandToIndex(unsigned id) const
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id)
            return static_cast<int>(i);
    return -1;
}

void CStatusBar::SetPaneText(int index, const CString& text, bool update)
{
    if (!IsUiThread()) {
        PostToUi(this, [this, index, text, update] { SetPaneText(index, text, update); });
        return;
    }
    if (QLabel* l = Pane(index)) {
        l->setText(QString::fromUtf8(text.GetString()));
        if (update)
            l->repaint();
    }
}

CString CStatusBar::GetPaneText(int index) const
{
    QLabel* l = Pane(index);
    return l ? CString(l->text().toStdString()) : CString();
}

QRect CStatusBar::GetItemRect(int index) const
{
    QLabel* l = Pane(index);
    return l ? l->geometry() : QRect();
}

QLabel* CStatusBar::Pane(int index) const
{
    return index >= 0 && index < static_cast<int>(m_panes.size()) ? m_panes[index] : nullptr;
}
