#include "platform/scan/scanner.h"

#include "platform/scan/scanhelperprocess.h"
#include "platform/scan/scanmessages.h"
#include "platform/scan/scanpagebuilder.h"

#include <sane/sane.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a closing scanner thread is waited for before it is left behind.
// It never waits on a driver, only on the deadlines below.
constexpr auto kShutdownWait = 5s;
// A cancel the helper has not confirmed in this time is not coming, nor a
// device closed after this time.
constexpr auto kCancelWait = 2000ms;
constexpr auto kCloseWait = 5000ms;
// A helper asked to quit that has not ended in this time is killed.
constexpr auto kQuitGrace = 1000ms;
// How often a wait for the helper looks for a cancel or a shutdown.
constexpr auto kPollStep = 50ms;
constexpr int kMaxStatus = 1000;
constexpr int kMaxDpi = 1000000;

const char* const kStartFailed = "无法启动扫描程序：";
const char* const kNoAnswer = "扫描仪驱动没有响应，已被停止";
const char* const kGone = "扫描仪驱动意外退出";
const char* const kMalformed = "扫描仪驱动发来了无效的数据，已被停止";

std::chrono::milliseconds Left(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return std::clamp(left, 0ms, kPollStep);
}
}  // namespace

// The state the scanner thread works on. It is shared with the thread, so a
// thread that outlives its scanner never touches freed memory.
class CScanner::Thread {
public:
    Thread(Listener listener, std::chrono::milliseconds answerWait)
        : m_listener(std::move(listener)), m_answerWait(answerWait)
    {
    }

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
    void Transfer(ScanEvent& end);
    void DoClose();
    void Report(ScanEvent event);

    bool EnsureHelper(std::string& error);
    // A helper that died or left while idle is reaped, so the request
    // starts a fresh one instead of failing on the dead one.
    void ForgetGoneHelper();
    // Sends a request and waits for its answer; on any failure the helper
    // is killed and error says why.
    bool Ask(const CScanMessage& request, std::uint32_t answerType, CScanMessage& answer, std::string& error,
             std::chrono::milliseconds wait);
    int OpenInHelper(const std::string& device, std::vector<ScanOption>& options, std::string& text);
    bool ReadStatus(CScanMessage& answer, int& status, std::string& text);
    // Kills the helper; the text the user sees for why.
    std::string Failed(CScanChannel::Result result);

    std::mutex m_listenerLock;
    Listener m_listener;
    // The longest the helper may stay silent while it answers a request or
    // sends a page: listing network scanners or warming a lamp takes a while.
    const std::chrono::milliseconds m_answerWait;
    CScanHelperProcess m_helper;
    bool m_helperHasDevice = false;  // the running helper has m_device open
    std::string m_device;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Request> m_queue;
    bool m_shutdown = false;
    bool m_ended = false;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_leaving{false};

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
    std::lock_guard<std::mutex> lock(m_lock);
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [](const Request& r) { return r.kind == Request::Scan; }),
                  m_queue.end());
    m_cancel.store(true);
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
        m_leaving.store(true);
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
        ForgetGoneHelper();
        switch (r.kind) {
        case Request::List: DoList(); break;
        case Request::Open: DoOpen(r.device); break;
        case Request::Scan: DoScan(r.settings); break;
        case Request::Close: DoClose(); break;
        case Request::Shutdown: {
            m_helper.Quit(kQuitGrace);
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

bool CScanner::Thread::EnsureHelper(std::string& error)
{
    if (m_helper.IsRunning())
        return true;
    m_helperHasDevice = false;
    if (m_helper.Start(error))
        return true;
    error = kStartFailed + error;
    return false;
}

void CScanner::Thread::ForgetGoneHelper()
{
    if (!m_helper.IsRunning() || !m_helper.HungUp())
        return;
    m_helper.Kill();
    m_helperHasDevice = false;
}

std::string CScanner::Thread::Failed(CScanChannel::Result result)
{
    m_helper.Kill();
    m_helperHasDevice = false;
    switch (result) {
    case CScanChannel::Timeout: return kNoAnswer;
    case CScanChannel::Malformed: return kMalformed;
    default: return kGone;
    }
}

bool CScanner::Thread::Ask(const CScanMessage& request, std::uint32_t answerType, CScanMessage& answer,
                           std::string& error, std::chrono::milliseconds wait)
{
    if (!EnsureHelper(error))
        return false;
    if (!m_helper.Send(request)) {
        error = Failed(CScanChannel::Gone);
        return false;
    }
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        CScanChannel::Result r = m_leaving.load() ? CScanChannel::Gone : m_helper.Receive(answer, Left(deadline));
        if (r == CScanChannel::Got && answer.Type() != answerType)
            r = CScanChannel::Malformed;
        if (r == CScanChannel::Got)
            return true;
        if (r != CScanChannel::Timeout || Clock::now() >= deadline) {
            error = Failed(r);
            return false;
        }
    }
}

bool CScanner::Thread::ReadStatus(CScanMessage& answer, int& status, std::string& text)
{
    if (answer.GetInt(status, 0, kMaxStatus) && answer.GetText(text))
        return true;
    status = SANE_STATUS_IO_ERROR;
    text = Failed(CScanChannel::Malformed);
    return false;
}

void CScanner::Thread::DoList()
{
    ScanEvent e;
    e.kind = ScanEvent::Devices;
    CScanMessage answer;
    if (!Ask(CScanMessage(ScanProtocol::List), ScanProtocol::Devices, answer, e.text, m_answerWait)) {
        e.status = SANE_STATUS_IO_ERROR;
    } else if (ReadStatus(answer, e.status, e.text) && (!GetDevices(answer, e.devices) || !answer.AtEnd())) {
        e.devices.clear();
        e.status = SANE_STATUS_IO_ERROR;
        e.text = Failed(CScanChannel::Malformed);
    }
    Report(std::move(e));
}

int CScanner::Thread::OpenInHelper(const std::string& device, std::vector<ScanOption>& options, std::string& text)
{
    m_helperHasDevice = false;
    CScanMessage answer;
    int status = SANE_STATUS_IO_ERROR;
    if (!Ask(CScanMessage(ScanProtocol::Open).PutText(device), ScanProtocol::Opened, answer, text, m_answerWait) ||
        !ReadStatus(answer, status, text))
        return status;
    if (!GetOptions(answer, options) || !answer.AtEnd()) {
        options.clear();
        text = Failed(CScanChannel::Malformed);
        return SANE_STATUS_IO_ERROR;
    }
    m_helperHasDevice = status == SANE_STATUS_GOOD;
    return status;
}

void CScanner::Thread::DoOpen(const std::string& device)
{
    ScanEvent e;
    e.device = device;
    e.status = OpenInHelper(device, e.options, e.text);
    if (e.status != SANE_STATUS_GOOD) {
        m_device.clear();
        e.kind = ScanEvent::OpenFailed;
        e.options.clear();
    } else {
        m_device = device;
        e.kind = ScanEvent::Opened;
    }
    Report(std::move(e));
}

void CScanner::Thread::DoClose()
{
    if (m_helper.IsRunning() && m_helperHasDevice) {
        CScanMessage answer;
        std::string error;
        Ask(CScanMessage(ScanProtocol::Close), ScanProtocol::Closed, answer, error, kCloseWait);
    }
    m_helperHasDevice = false;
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
    if (m_device.empty()) {
        end.status = SANE_STATUS_INVAL;
        end.text = "No scanner is open";
        Report(std::move(end));
        return;
    }
    m_scanning.store(true);
    std::vector<ScanOption> options;
    // A helper started since the device was opened opens it again.
    end.status = m_helperHasDevice ? SANE_STATUS_GOOD : OpenInHelper(m_device, options, end.text);
    if (end.status == SANE_STATUS_GOOD) {
        CScanMessage request(ScanProtocol::Scan);
        PutSettings(request, settings);
        if (m_helper.Send(request)) {
            Transfer(end);
        } else {
            end.status = SANE_STATUS_IO_ERROR;
            end.text = Failed(CScanChannel::Gone);
        }
    }
    // A helper killed because it did not confirm the cancel still ends a
    // cancelled scan.
    if (end.cancelled)
        end.status = SANE_STATUS_CANCELLED;
    m_scanning.store(false);
    const bool retire = end.status != SANE_STATUS_GOOD;
    Report(std::move(end));
    // A scan that stopped short can leave a driver's threads in a state that
    // hangs the next one in the same process: a fresh helper serves the next
    // request.
    if (retire) {
        m_helper.Quit(kQuitGrace);
        m_helperHasDevice = false;
    }
}

// The pages of the scan the helper was asked for, until it ends; end gets
// the outcome and the pages delivered. A cancel asked for meanwhile, or a
// page the program refuses, is passed on as a cancel; a helper that does
// not confirm it in time, stops answering or breaks the protocol is killed.
// Frames come only within a page, data only within a frame's announced
// lines, and a scan ends well only with its page complete; empty data renews
// nothing. So a helper cannot keep a scan going with data nobody takes.
void CScanner::Thread::Transfer(ScanEvent& end)
{
    std::unique_ptr<CScanPageBuilder> builder;
    bool inPage = false, inFrame = false, lastFrame = false, stopping = false, unreachable = false;
    int dpi = 0, shown = -1;
    std::string refused;  // why the program stopped the scan itself
    Clock::time_point deadline = Clock::now() + m_answerWait;
    // The page on its way is dropped, once the cancel is on its way (freeing
    // a large page takes a while); what the helper still sends of it is
    // read and ignored.
    auto stop = [&] {
        if (!stopping) {
            stopping = true;
            unreachable = !m_helper.Send(CScanMessage(ScanProtocol::Cancel));
            deadline = Clock::now() + kCancelWait;
        }
        builder.reset();
    };
    auto refuse = [&](const std::string& why) {
        if (refused.empty())
            refused = why;
        stop();
    };
    for (;;) {
        if (m_leaving.load()) {
            end.status = SANE_STATUS_CANCELLED;
            return;
        }
        if (m_cancel.load() && !end.cancelled) {
            end.cancelled = refused.empty();
            stop();
        }
        // The deadline holds however much arrives: a helper that keeps
        // sending after a cancel is stopped on time all the same. One the
        // cancel could not reach has gone.
        CScanMessage m;
        CScanChannel::Result r = unreachable               ? CScanChannel::Gone
                                 : Clock::now() < deadline ? m_helper.Receive(m, Left(deadline))
                                                           : CScanChannel::Timeout;
        if (r == CScanChannel::Timeout && Clock::now() < deadline)
            continue;
        if (r != CScanChannel::Got) {
            end.status = SANE_STATUS_IO_ERROR;
            end.text = Failed(r);
            // The helper ignored the cancel of a page the program refused:
            // the refusal says why the scan ended.
            if (r == CScanChannel::Timeout && !refused.empty()) {
                end.status = SANE_STATUS_INVAL;
                end.text = refused;
            }
            return;
        }
        // Empty data is no sign of life: a device whose every read brings
        // nothing is silent.
        bool renew = true;
        bool good = false;
        switch (m.Type()) {
        case ScanProtocol::ScanEnded: {
            int pages;
            good = ReadStatus(m, end.status, end.text) && m.GetInt(pages, 0, INT_MAX) && m.AtEnd() &&
                   !(inPage && end.status == SANE_STATUS_GOOD);  // a page left unfinished
            if (!good)
                break;
            if (!refused.empty()) {
                end.status = SANE_STATUS_INVAL;
                end.text = refused;
            }
            return;
        }
        case ScanProtocol::PageStarted: {
            int page;
            good = !inPage && m.GetInt(page, 1, INT_MAX) && m.GetInt(dpi, 0, kMaxDpi) && m.AtEnd();
            inPage = good;
            if (good && !stopping) {
                builder = std::make_unique<CScanPageBuilder>();
                ScanEvent started;
                started.kind = ScanEvent::PageStarted;
                started.device = m_device;
                started.page = end.page + 1;
                Report(std::move(started));
            }
            break;
        }
        case ScanProtocol::Frame: {
            ScanFrame frame;
            good = inPage && !inFrame && GetFrame(m, frame) && m.AtEnd();
            inFrame = good;
            lastFrame = frame.lastFrame;
            shown = -1;
            if (good && builder && !builder->BeginFrame(frame))
                refuse(builder->GetError());
            break;
        }
        case ScanProtocol::Data: {
            std::vector<std::uint8_t> data;
            good = inFrame && m.GetBytes(data, ScanProtocol::kMaxData) && m.AtEnd() &&
                   (!builder || builder->FitsFrame(data.size()));
            renew = !data.empty();
            if (!good || !builder)
                break;
            if (!builder->Feed(data.data(), data.size())) {
                refuse(builder->GetError());
            } else if (builder->LinesAnnounced() > 0) {
                const int percent = static_cast<int>(
                    std::min<long long>(100, 100LL * builder->LinesDone() / builder->LinesAnnounced()));
                if (percent != shown) {
                    ScanEvent progress;
                    progress.kind = ScanEvent::Progress;
                    progress.percent = shown = percent;
                    Report(std::move(progress));
                }
            }
            break;
        }
        case ScanProtocol::FrameEnd: {
            good = inFrame && m.AtEnd();
            inFrame = false;
            inPage = inPage && !lastFrame;
            if (!good || !builder)
                break;
            if (!builder->EndFrame()) {
                refuse(builder->GetError());
            } else if (lastFrame) {
                ScanEvent page;
                page.kind = ScanEvent::Page;
                page.device = m_device;
                page.page = ++end.page;
                page.picture = builder->TakePicture();
                builder.reset();
                if (!page.picture) {
                    refuse("The scanner sent an incomplete page");
                    break;
                }
                if (dpi >= 1) {
                    page.picture->SetXDPI(dpi);
                    page.picture->SetYDPI(dpi);
                }
                Report(std::move(page));
            }
            break;
        }
        default: break;
        }
        if (!good) {
            end.status = SANE_STATUS_IO_ERROR;
            end.text = Failed(CScanChannel::Malformed);
            return;
        }
        if (renew && !stopping)
            deadline = Clock::now() + m_answerWait;
    }
}

CScanner::CScanner(Listener listener, std::chrono::milliseconds answerWait)
    : m_thread(std::make_shared<Thread>(std::move(listener), answerWait))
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
