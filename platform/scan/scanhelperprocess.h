// CScanHelperProcess: the program's end of one scanner helper process. It
// starts the helper, talks to it with a deadline on every wait, and kills
// it (SIGKILL by its pid, then reaps it) when it must go. Used only by the
// scanner thread.
#pragma once

#include "platform/scan/scanprotocol.h"

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class CScanHelperProcess {
public:
    CScanHelperProcess() = default;
    CScanHelperProcess(const CScanHelperProcess&) = delete;
    CScanHelperProcess& operator=(const CScanHelperProcess&) = delete;
    ~CScanHelperProcess() { Kill(); }

    // The helper's program and first arguments, for every helper started
    // from now on; the socket's descriptor is added as the last argument.
    // By default orvane-scanhelper in the program directory.
    static void SetCommand(std::vector<std::string> command);

    bool Start(std::string& error);
    bool IsRunning() const { return m_pid > 0; }
    // The helper has closed its end of the socket: it has died or left.
    bool HungUp() const { return m_channel.HungUp(); }

    bool Send(const CScanMessage& message);
    CScanChannel::Result Receive(CScanMessage& message, std::chrono::milliseconds timeout);

    // Asks the helper to quit, reads what it still sends, and kills it when
    // it has not ended within grace.
    void Quit(std::chrono::milliseconds grace);
    void Kill();

private:
    bool Reaped(std::chrono::milliseconds wait);

    pid_t m_pid = -1;
    CScanChannel m_channel;
};
