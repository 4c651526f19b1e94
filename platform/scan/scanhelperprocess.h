// CScanHelperProcess: the program's end of one scanner helper process. It
// starts the helper in a process group of its own, talks to it with a
// deadline on every wait, notices its end from the process itself (a driver's
// child may hold its socket open), and kills it when it must go: SIGKILL to
// the whole group, drivers' processes included, then it reaps the helper.
// Used only by the scanner thread.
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
    // The helper has died or left: its process has ended or it has closed its
    // end of the socket.
    bool HungUp() const { return m_channel.HungUp() || Ended(); }

    bool Send(const CScanMessage& message);
    CScanChannel::Result Receive(CScanMessage& message, std::chrono::milliseconds timeout);

    // Asks the helper to quit, reads what it still sends, and kills it when
    // it has not ended within grace.
    void Quit(std::chrono::milliseconds grace);
    void Kill();

private:
    // The helper's process has ended (it may not be reaped yet).
    bool Ended() const;
    bool Reaped(std::chrono::milliseconds wait);

    pid_t m_pid = -1;  // also the id of its process group
    int m_pidfd = -1;  // readable once the helper has ended; -1 without
    CScanChannel m_channel;
};
