/*
 * Sweeps one shared position back and forth over the band bar with a timer per id: Show starts
 * that id's timer and shows the bar, each timeout calls Tick, and Hide resets and hides only when
 * no timer is still active.
 */
#include "app/busyindicator.h"

#include "platform/ui/bandprogressctrl.h"

#include <QTimer>

#include <algorithm>

CBusyIndicator::CBusyIndicator(CBandProgressCtrl* bar, QObject* parent) : QObject(parent), m_bar(bar)
{
}

void CBusyIndicator::Show(unsigned id)
{
    // operator[] makes a null slot for a new id, so each id gets one timer, which later calls
    // reuse.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &CBusyIndicator::Tick);
    }
    timer->start(Period(id));
    m_bar->show();
}

void CBusyIndicator::Hide(unsigned id)
{
    auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second->stop();
    if (std::any_of(m_timers.begin(), m_timers.end(), [](const auto& t) { return t.second->isActive(); }))
        return;
    m_nBusyPos = 0;
    m_bBusyUp = true;
    m_bar->hide();
}

bool CBusyIndicator::IsRunning(unsigned id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

void CBusyIndicator::Tick()
{
    int lower, upper;
    m_bar->GetRange(lower, upper);
    // Pulls back a position left beyond a range that shrank.
    if (m_nBusyPos > upper)
        m_nBusyPos = upper;
    if (m_nBusyPos == upper)
        m_bBusyUp = false;
    else if (m_nBusyPos == 0)
        m_bBusyUp = true;
    m_nBusyPos += m_bBusyUp ? 1 : -1;
    m_bar->SetPos(m_nBusyPos);
}
