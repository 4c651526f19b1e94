// CScanServer: the scanner helper's side of the protocol. The helper's main
// thread carries out the program's requests in order on the scanner library;
// a reader thread takes them off the socket, so a cancel reaches the device
// while a page is being read.
#pragma once

#include "platform/scan/sanesession.h"
#include "platform/scan/scanprotocol.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class CScanServer {
public:
    explicit CScanServer(int fd) : m_channel(fd) {}
    // Serves until the program asks it to quit or goes away; the process
    // then ends (without exit handlers: the drivers are gone by then).
    [[noreturn]] void Run();

private:
    void ReadRequests();
    void DoList();
    void DoOpen(CScanMessage& request);
    void DoScan(CScanMessage& request);
    int SendPage(std::string& error, bool& complete);
    int SendFrameData(std::uint64_t announced, std::uint64_t& received, bool& overran, std::string& error);
    void DoClose();
    void Send(const CScanMessage& message);
    [[noreturn]] void Leave();

    CScanChannel m_channel;
    CSaneSession m_session;
    std::mutex m_sendLock;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<CScanMessage> m_queue;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_scanning{false};
    std::vector<unsigned char> m_buffer;
};
