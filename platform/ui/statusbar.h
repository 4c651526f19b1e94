// CStatusBar: a row of panes. Pane 0 stretches and carries messages; the
// others are sized by a text of blanks and hold what the program writes.
#pragma once

#include "cstring.h"

#include <QStatusBar>

#include <vector>

class QLabel;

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
    CString GetPaneText(int index) const;
    // The pane's rectangle in the status bar's coordinates.
    QRect GetItemRect(int index) const;
    QLabel* Pane(int index) const;

private:
    std::vector<QLabel*> m_panes;
    std::vector<unsigned> m_ids;
};
