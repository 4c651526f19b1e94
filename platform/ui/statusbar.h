// CStatusBar: a row of panes. Pane 0 stretches and carries messages; the
// others are sized by a text of blanks and hold what the program writes.
// A command's prompt takes pane 0's place while the pointer is on the
// command's button or menu item; the pane's own text comes back after.
// Panes with the caps, num and scroll lock indicator ids show their sizing
// text ("CAP", "NUM", "SCRL") while that lock is on and nothing otherwise.
#pragma once

#include "platform/base/cstring.h"
#include "platform/ui/keylockstate.h"

#include <QStatusBar>

#include <functional>
#include <vector>

class QLabel;
class QTimer;

struct StatusPane {
    unsigned id;             // indicator id, 0 for the stretching pane
    const char* sizingText;  // the pane is as wide as this text
};

class CStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* parent = nullptr);

    void SetIndicators(const StatusPane* panes, int count);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int CommandToIndex(unsigned id) const;
    // Any thread: a write from a worker is posted to the UI thread.
    void SetPaneText(int index, const CString& text, bool update = true);
    // What the program wrote; for pane 0 also while a prompt shows instead.
    CString GetPaneText(int index) const;
    // Shown in pane 0 in place of its text; empty shows the text again.
    // One label shows either, so the two are never drawn at once (the
    // toolkit's own messages are drawn over the bar beside its panes).
    void SetPrompt(const QString& prompt);
    // The pane's rectangle in the status bar's coordinates.
    QRect GetItemRect(int index) const;
    QLabel* Pane(int index) const;

    // Where the lock states come from; ReadKeyLockState unless replaced.
    void SetKeyLockReader(std::function<KeyLockState()> reader);
    // Reads the lock states and writes the indicator panes; also runs on a
    // short timer so a lock changed in another window shows up too.
    void UpdateKeyIndicators();

private:
    std::vector<QLabel*> m_panes;
    std::vector<unsigned> m_ids;
    std::vector<QString> m_sizingTexts;
    QString m_messageText;  // pane 0's own text
    QString m_prompt;
    std::function<KeyLockState()> m_readKeyLocks = ReadKeyLockState;
    QTimer* m_keyTimer = nullptr;
};
