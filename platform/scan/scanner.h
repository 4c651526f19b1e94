// CScanner: the scanner interface. Every call into the scanner library runs
// on one scanner thread of its own: the caller posts requests, which never
// wait for the device, and hears back through the listener, which the
// scanner thread calls (a user interface posts the event on to its thread).
//
// The scanner library is process-wide: one CScanner at a time; a new one
// takes over the library only after the last one's thread has left it.
#pragma once

#include "platform/scan/scantypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CScanner {
public:
    using Listener = std::function<void(ScanEvent)>;

    explicit CScanner(Listener listener);
    CScanner(const CScanner&) = delete;
    CScanner& operator=(const CScanner&) = delete;
    // Shuts down without waiting: the device closes on the scanner thread,
    // which reports nothing more. The next scanner's thread starts once this
    // one has ended, or a while later if a driver hangs.
    ~CScanner();

    // A call that waits, at most a while, for this scanner's thread to end
    // once it is shut down: for a worker that keeps the program from
    // exiting under the driver.
    std::function<void()> EndWaiter() const;

    // Requests, carried out in order.
    void ListDevices();
    void Open(const std::string& device);
    // Sets the values, then scans one page, or every page a document feeder
    // holds; each page is reported as it comes.
    void Scan(std::vector<ScanSetting> settings);
    void Close();
    // Stops the scan in progress or waiting at once; the device stops the
    // page it sends and the page is dropped.
    void Cancel();
    // Cancels, closes the device and leaves the scanner library; the thread
    // then ends and later requests are ignored.
    void Shutdown();

    bool IsScanning() const;

private:
    class Thread;
    std::shared_ptr<Thread> m_thread;
};
