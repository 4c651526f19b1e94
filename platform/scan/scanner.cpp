#include "platform/scan/scanner.h"

#include "platform/scan/sanesession.h"

#include <sane/sane.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {
// How long a closing scanner thread is waited for before it is left behind.
constexpr auto kShutdownWait = std::chrono::seconds(10);
// SANE's test backend (and drivers built like it) stop their reader thread
// with an asynchronous cancel right after closing the pipe it writes to. A
// reader cancelled inside the allocator, or woken by the closed pipe into
// strerror and the C library's locale lock, dies holding that lock, and the
// cancel, later scans or the program's exit wait on it for ever. So a page
// that failed at once is cancelled only after its reader has had time to
// start and, when the page fits the pipe, to send it and end: until data
// waits (when the device offers a descriptor to wait on, at most
// kReaderStartLimit), then kReaderStart more.
constexpr auto kReaderStart = std::chrono::milliseconds(100);
constexpr auto kReaderStartLimit = std::chrono::milliseconds(2000);
}  // namespace

// The state the scanner thread works on. It is shared with the thread, so a
// thread left behind in a hung driver never touches freed memory.
class CScanner::Thread {
public:
    explicit Thread(Listener listener) : m_listener(std::move(listener)) {}

    struct Request {
        enum Kind { List, Open, Scan, Close, Shutdown } kind;
        std::string device;
        std::vector<ScanSetting> settings;
    };

    void Post(Request request);
    void Cancel();
    void Shutdown();
    // Waits for the thread to end; false when it did not in time, and then
    // it reports nothing more.
    bool WaitEnded();
    // Reports nothing more; waits only for a report being made.
    void Silence();
    // Records thread as the newest and returns the one before it.
    static std::shared_ptr<Thread> Follow(const std::shared_ptr<Thread>& thread);
    void Run();

    std::atomic<bool> m_scanning{false};

private:
    void DoList();
    void DoOpen(const std::string& device);
    void DoScan(const std::vector<ScanSetting>& settings);
    void DoClose();
    void Report(ScanEvent event);

    std::mutex m_listenerLock;
    Listener m_listener;
    CSaneSession m_session;
    std::string m_device;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Request> m_queue;
    bool m_shutdown = false;
    bool m_ended = false;
    std::atomic<bool> m_cancel{false};

    static std::mutex s_lastLock;
    static std::weak_ptr<Thread> s_last;
};

std::mutex CScanner::Thread::s_lastLock;
std::weak_ptr<CScanner::Thread> CScanner::Thread::s_last;

std::shared_ptr<CScanner::Thread> CScanner::Thread::Follow(const std::shared_ptr<Thread>& thread)
{
    std::lock_guard<std::mutex> lock(s_lastLock);
    std::shared_ptr<Thread> previous = s_last.lock();
    s_last = thread;
    return previous;
}

void CScanner::Thread::Post(Request request)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_shutdown)
            return;
        m_queue.push_back(std::move(request));
    }
    m_wake.notify_all();
}

void CScanner::Thread::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                     [](const Request& r) { return r.kind == Request::Scan; }),
                      m_queue.end());
        m_cancel.store(true);
    }
    if (m_scanning.load())
        m_session.Cancel();
}

void CScanner::Thread::Shutdown()
{
    Cancel();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_shutdown)
            return;
        m_queue.clear();
        m_queue.push_back({Request::Shutdown, {}, {}});
        m_shutdown = true;
    }
    m_wake.notify_all();
}

bool CScanner::Thread::WaitEnded()
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_wake.wait_for(lock, kShutdownWait, [this] { return m_ended; }))
        return true;
    lock.unlock();
    Silence();
    return false;
}

void CScanner::Thread::Silence()
{
    std::lock_guard<std::mutex> lock(m_listenerLock);
    m_listener = nullptr;
}

void CScanner::Thread::Run()
{
    for (;;) {
        Request r;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            r = std::move(m_queue.front());
            m_queue.pop_front();
            // A cancel before this point removed the request; one after it
            // stops this scan.
            if (r.kind == Request::Scan)
                m_cancel.store(false);
        }
        switch (r.kind) {
        case Request::List: DoList(); break;
        case Request::Open: DoOpen(r.device); break;
        case Request::Scan: DoScan(r.settings); break;
        case Request::Close: DoClose(); break;
        case Request::Shutdown: {
            m_session.Exit();
            std::lock_guard<std::mutex> lock(m_lock);
            m_ended = true;
            m_wake.notify_all();
            return;
        }
        }
    }
}

void CScanner::Thread::Report(ScanEvent event)
{
    std::lock_guard<std::mutex> lock(m_listenerLock);
    if (m_listener)
        m_listener(std::move(event));
}

void CScanner::Thread::DoList()
{
    ScanEvent e;
    e.kind = ScanEvent::Devices;
    e.status = m_session.Init();
    if (e.status == SANE_STATUS_GOOD)
        e.status = m_session.GetDevices(e.devices);
    if (e.status != SANE_STATUS_GOOD)
        e.text = CSaneSession::Text(e.status);
    Report(std::move(e));
}

void CScanner::Thread::DoOpen(const std::string& device)
{
    ScanEvent e;
    e.device = device;
    e.status = m_session.Init();
    if (e.status == SANE_STATUS_GOOD)
        e.status = m_session.Open(device);
    if (e.status != SANE_STATUS_GOOD) {
        m_device.clear();
        e.kind = ScanEvent::OpenFailed;
        e.text = CSaneSession::Text(e.status);
    } else {
        m_device = device;
        e.kind = ScanEvent::Opened;
        e.options = m_session.Options();
    }
    Report(std::move(e));
}

void CScanner::Thread::DoClose()
{
    m_session.Close();
    ScanEvent e;
    e.kind = ScanEvent::Closed;
    e.device = m_device;
    m_device.clear();
    Report(std::move(e));
}

void CScanner::Thread::DoScan(const std::vector<ScanSetting>& settings)
{
    ScanEvent end;
    end.kind = ScanEvent::ScanEnded;
    end.device = m_device;
    if (!m_session.IsOpen()) {
        end.status = SANE_STATUS_INVAL;
        end.text = "No scanner is open";
        Report(std::move(end));
        return;
    }
    m_scanning.store(true);
    std::string error;
    int st = m_session.Apply(settings, error);
    const bool feeder = st == SANE_STATUS_GOOD && m_session.IsFeeder();
    const long dpi = std::lround(m_session.Resolution());
    int pages = 0;
    while (st == SANE_STATUS_GOOD) {
        st = m_cancel.load() ? SANE_STATUS_CANCELLED : m_session.StartPage();
        if (m_cancel.load())
            st = SANE_STATUS_CANCELLED;
        if (st == SANE_STATUS_NO_DOCS && pages > 0) {
            st = SANE_STATUS_GOOD;  // the feeder is empty
            break;
        }
        if (st != SANE_STATUS_GOOD)
            break;
        ScanEvent started;
        started.kind = ScanEvent::PageStarted;
        started.device = m_device;
        started.page = pages + 1;
        Report(std::move(started));

        CScanPageBuilder builder;
        auto progress = [this](int percent) {
            ScanEvent e;
            e.kind = ScanEvent::Progress;
            e.percent = percent;
            Report(std::move(e));
        };
        st = m_session.ReadPage(builder, m_cancel, progress, error);
        if (st != SANE_STATUS_GOOD) {
            if (st != SANE_STATUS_CANCELLED) {
                m_session.WaitForData(kReaderStartLimit);
                std::this_thread::sleep_for(kReaderStart);
            }
            break;
        }
        ScanEvent page;
        page.kind = ScanEvent::Page;
        page.device = m_device;
        page.page = ++pages;
        page.picture = builder.TakePicture();
        if (dpi >= 1) {
            page.picture->SetXDPI(dpi);
            page.picture->SetYDPI(dpi);
        }
        Report(std::move(page));
        if (!feeder)
            break;
    }
    m_session.EndScan();
    m_scanning.store(false);
    end.status = st;
    end.page = pages;
    end.cancelled = st == SANE_STATUS_CANCELLED;
    if (st != SANE_STATUS_GOOD)
        end.text = error.empty() ? CSaneSession::Text(st) : error;
    Report(std::move(end));
}

CScanner::CScanner(Listener listener) : m_thread(std::make_shared<Thread>(std::move(listener)))
{
    std::thread([state = m_thread, previous = Thread::Follow(m_thread)]() mutable {
        if (previous) {
            previous->WaitEnded();
            previous.reset();
        }
        state->Run();
    }).detach();
}

CScanner::~CScanner()
{
    m_thread->Shutdown();
    m_thread->Silence();
}

std::function<void()> CScanner::EndWaiter() const
{
    return [state = m_thread] { state->WaitEnded(); };
}

void CScanner::ListDevices()
{
    m_thread->Post({Thread::Request::List, {}, {}});
}

void CScanner::Open(const std::string& device)
{
    m_thread->Post({Thread::Request::Open, device, {}});
}

void CScanner::Scan(std::vector<ScanSetting> settings)
{
    m_thread->Post({Thread::Request::Scan, {}, std::move(settings)});
}

void CScanner::Close()
{
    m_thread->Post({Thread::Request::Close, {}, {}});
}

void CScanner::Cancel()
{
    m_thread->Cancel();
}

void CScanner::Shutdown()
{
    m_thread->Shutdown();
}

bool CScanner::IsScanning() const
{
    return m_thread->m_scanning.load();
}
