/*
 * A status bar of label panes built from a StatusPane table, where m_panes, m_ids and
 * m_sizingTexts run index for index. Panes with id 0 stretch in the normal area, and the others
 * are permanent and sized from their sizing text. The Caps, Num and Scroll indicators are polled
 * every 250 ms through a reader function and show their sizing text while their lock is on. Pane
 * 0's text is kept in m_messageText, and a prompt set with SetPrompt covers it until the prompt is
 * cleared.
 */
#include "platform/ui/statusbar.h"

#include "platform/ui/stdcmdids.h"
#include "platform/ui/uithread.h"

#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace {
// Often enough to feel immediate, seldom enough to cost nothing.
constexpr int kKeyPollMs = 250;

bool IsKeyIndicator(unsigned id)
{
    return id == ID_INDICATOR_CAPS || id == ID_INDICATOR_NUM || id == ID_INDICATOR_SCRL;
}
}  // namespace

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    m_keyTimer = new QTimer(this);
    m_keyTimer->setInterval(kKeyPollMs);
    // The timer is not started here; SetIndicators starts it. Ticks are ignored while the bar is
    // hidden.
    connect(m_keyTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            UpdateKeyIndicators();
    });
}

void CStatusBar::SetIndicators(const StatusPane* panes, int count)
{
    // A rebuild deletes the old labels, which takes them out of the bar, and clears the message
    // and the prompt.
    for (QLabel* l : m_panes)
        delete l;
    m_panes.clear();
    m_ids.clear();
    m_sizingTexts.clear();
    m_messageText.clear();
    m_prompt.clear();
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        if (panes[i].id == 0) {
            addWidget(label, 1);
        } else {
            int w = label->fontMetrics().horizontalAdvance(QString::fromUtf8(panes[i].sizingText));
            // Minimum width is the sizing text's width plus both frame edges plus 4 pixels.
            label->setMinimumWidth(w + 2 * label->frameWidth() + 4);
            addPermanentWidget(label);
        }
        m_panes.push_back(label);
        m_ids.push_back(panes[i].id);
        m_sizingTexts.push_back(QString::fromUtf8(panes[i].sizingText));
        if (IsKeyIndicator(panes[i].id)) {
            // Fixed at the width of its text so the row does not shift as a lock toggles.
            label->setText(m_sizingTexts.back());
            // The width is fixed from the size hint with the text shown, then the text is cleared;
            // UpdateKeyIndicators fills it in.
            label->setFixedWidth(label->sizeHint().width());
            label->clear();
        }
    }
    // The poll runs only while some pane is a key indicator.
    if (std::any_of(m_ids.begin(), m_ids.end(), IsKeyIndicator)) {
        UpdateKeyIndicators();
        m_keyTimer->start();
    } else {
        m_keyTimer->stop();
    }
}

void CStatusBar::SetKeyLockReader(std::function<KeyLockState()> reader)
{
    m_readKeyLocks = std::move(reader);
    // The refresh is immediate, so the new reader's answer shows without waiting for a tick.
    UpdateKeyIndicators();
}

void CStatusBar::UpdateKeyIndicators()
{
    KeyLockState state = m_readKeyLocks ? m_readKeyLocks() : KeyLockState();
    for (size_t i = 0; i < m_ids.size(); ++i) {
        bool on;
        switch (m_ids[i]) {
        case ID_INDICATOR_CAPS: on = state.caps; break;
        case ID_INDICATOR_NUM: on = state.num; break;
        case ID_INDICATOR_SCRL: on = state.scroll; break;
        // Panes that are not key indicators are skipped.
        default: continue;
        }
        const QString& text = on ? m_sizingTexts[i] : QString();
        // Text is set only on a change, so an unchanged tick does not repaint.
        if (m_panes[i]->text() != text)
            m_panes[i]->setText(text);
    }
}

int CStatusBar::CommandToIndex(unsigned id) const
{
    // With duplicate ids the first pane wins; an unknown id gives −1.
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id)
            return static_cast<int>(i);
    return -1;
}

void CStatusBar::SetPaneText(int index, const CString& text, bool update)
{
    if (!IsUiThread()) {
        // A call from another thread re-posts itself to the UI thread and returns at once, so a
        // read right after may not see the new text yet.
        PostToUi(this, [this, index, text, update] { SetPaneText(index, text, update); });
        return;
    }
    QLabel* l = Pane(index);
    if (!l)
        return;
    const QString s = QString::fromUtf8(text.GetString());
    // Pane 0's text is always remembered. While a prompt is showing, the label keeps the prompt,
    // and the text appears when the prompt is cleared.
    if (index == 0) {
        m_messageText = s;
        if (!m_prompt.isEmpty())
            return;
    }
    l->setText(s);
    // repaint draws at once, unlike a deferred update.
    if (update)
        l->repaint();
}

CString CStatusBar::GetPaneText(int index) const
{
    // For pane 0 this returns the stored message even while a prompt covers it.
    if (index == 0 && Pane(0))
        return CString(m_messageText.toStdString());
    QLabel* l = Pane(index);
    return l ? CString(l->text().toStdString()) : CString();
}

void CStatusBar::SetPrompt(const QString& prompt)
{
    // An empty prompt puts the stored message back.
    m_prompt = prompt;
    if (QLabel* l = Pane(0))
        l->setText(m_prompt.isEmpty() ? m_messageText : m_prompt);
}

QRect CStatusBar::GetItemRect(int index) const
{
    QLabel* l = Pane(index);
    return l ? l->geometry() : QRect();
}

QLabel* CStatusBar::Pane(int index) const
{
    // Null for any index outside the panes.
    return index >= 0 && index < static_cast<int>(m_panes.size()) ? m_panes[index] : nullptr;
}
