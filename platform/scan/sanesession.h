// CSaneSession: the calls into the scanner library (libsane) for one open
// device at a time, in the scanner helper. Every operation but Cancel runs on
// the helper's main thread and may block on the device; Cancel may come from
// any thread.
#pragma once

#include "platform/scan/scanframe.h"
#include "platform/scan/scanoptions.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

class CSaneSession {
public:
    CSaneSession() = default;
    CSaneSession(const CSaneSession&) = delete;
    CSaneSession& operator=(const CSaneSession&) = delete;
    ~CSaneSession() { Exit(); }

    // Statuses are the library's (0 good); Text gives a readable one.
    int Init();
    int GetDevices(std::vector<ScanDevice>& devices);
    int Open(const std::string& device);
    bool IsOpen() const { return m_open; }
    void Close();
    void Exit();
    static std::string Text(int status);

    // Mode, resolution and source, those the device offers.
    std::vector<ScanOption> Options();
    // Sets each value in order; error names the setting that failed.
    int Apply(const std::vector<ScanSetting>& settings, std::string& error);
    // The chosen source feeds documents, so a scan runs until it is empty.
    bool IsFeeder();
    double Resolution();

    // A page: starts it (and each further frame of it), tells the frame's
    // shape and reads its bytes until SANE_STATUS_EOF.
    int StartPage();
    int GetParameters(ScanFrame& frame);
    int Read(unsigned char* buffer, int size, int& length);
    // Waits, at most limit, until the device has data waiting for a read;
    // returns at once when it offers no descriptor to wait on.
    void WaitForData(std::chrono::milliseconds limit);
    // Ends the scan, after its last page or when it stopped.
    void EndScan();
    // Any thread: asks the device to stop the page it sends.
    void Cancel();

private:
    int FindOption(const char* name);
    bool ReadOption(int index, ScanOption& option);
    std::string Value(int index);

    bool m_initialised = false;
    bool m_open = false;
    // Cancel reads the handle from another thread; it is swapped under the
    // lock but the device is never called while the lock is held elsewhere.
    std::mutex m_handleLock;
    void* m_handle = nullptr;
};
