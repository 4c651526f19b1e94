// CScanner: the scanner interface. The scanner library and its drivers run
// in a helper process (orvane-scanhelper) that the scanner's thread starts
// on the first request, talks to with a deadline on every wait, and kills
// when it hangs, dies or breaks the protocol; the next request starts a
// fresh one. The caller posts requests, which never wait for the device, and
// hears back through the listener, which the scanner thread calls (a user
// interface posts the event on to its thread). A helper's failure ends the
// request with its text, as a device's failure does.
//
// One CScanner at a time uses the devices: a new one starts its helper only
// after the last one's thread has ended.
#pragma once

#include "platform/scan/scantypes.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CScanner {
public:
    using Listener = std::function<void(ScanEvent)>;

    // answerWait: the longest the helper may stay silent while it answers a
    // request or sends a page, a minute unless a test shortens it.
    explicit CScanner(Listener listener, std::chrono::milliseconds answerWait = std::chrono::minutes(1));
    CScanner(const CScanner&) = delete;
    CScanner& operator=(const CScanner&) = delete;
    // Shuts down without waiting: the helper closes the device and ends, or
    // is killed after a second; the thread reports nothing more and ends.
    ~CScanner();

    // A call that waits, at most a while, for this scanner's thread to end
    // once it is shut down: for a worker that keeps the program from
    // exiting before its helper is gone.
    std::function<void()> EndWaiter() const;

    // Requests, carried out in order.
    void ListDevices();
    void Open(const std::string& device);
    // Sets the values, then scans one page, or every page a document feeder
    // holds; each page is reported as it comes.
    void Scan(std::vector<ScanSetting> settings);
    void Close();
    // Stops the scan in progress or waiting at once; the page on its way is
    // dropped, and a helper that does not confirm soon is killed.
    void Cancel();
    // Cancels, and ends the helper and then the thread; later requests are
    // ignored.
    void Shutdown();

    bool IsScanning() const;

private:
    class Thread;
    std::shared_ptr<Thread> m_thread;
};
