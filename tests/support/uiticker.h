// Counts the UI loop's timer ticks and the longest gap between two: a loop
// that keeps ticking while work runs elsewhere is not blocked by it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class Ticker {
public:
    Ticker()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
            ++m_ticks;
        });
        m_timer.start(5);
    }
    int Ticks() const { return m_ticks; }
    qint64 Longest() const { return m_longest; }
    void Stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_ticks = 0;
    qint64 m_longest = 0;
};
