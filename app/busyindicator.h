// The busy bar's sweep over status pane 0 while detection (id 1),
// recognition (2) or training (3) runs. The three ids share one position;
// the bar stays visible while any of them still runs.
#pragma once

#include <QObject>

#include <map>

class QTimer;
class CBandProgressCtrl;

class CBusyIndicator : public QObject {
    Q_OBJECT
public:
    explicit CBusyIndicator(CBandProgressCtrl* bar, QObject* parent = nullptr);

    // UI thread only (CMainFrame posts the workers' calls here).
    void Show(unsigned id);
    void Hide(unsigned id);
    bool IsRunning(unsigned id) const;
    // One timer tick: the position moves one unit towards the end it heads
    // for and turns at 0 and at the bar's upper bound.
    void Tick();

    int Position() const { return m_nBusyPos; }
    bool GoingUp() const { return m_bBusyUp; }
    // Timer period of an id: 15 ms for recognition and training, else 55 ms.
    static int Period(unsigned id) { return id == 2 || id == 3 ? 15 : 55; }

private:
    CBandProgressCtrl* m_bar;
    std::map<unsigned, QTimer*> m_timers;
    int m_nBusyPos = 0;
    bool m_bBusyUp = true;
};
