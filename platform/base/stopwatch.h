// Elapsed wall time on the steady clock.
#pragma once

#include <chrono>

// Starts timing when built; the steady clock never goes back, so system clock changes do not
// distort the elapsed seconds.
class CStopwatch {
public:
    CStopwatch() : m_start(std::chrono::steady_clock::now()) {}
    void Restart() { m_start = std::chrono::steady_clock::now(); }
    double ElapsedSeconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};
