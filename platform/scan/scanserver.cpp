#include "platform/scan/scanserver.h"

#include "platform/scan/scanmessages.h"

#include <sane/sane.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <optional>
#include <thread>

namespace {
using namespace std::chrono_literals;
using ScanProtocol::kMaxData;

// A page that failed at once is cancelled only after the backend's reader
// has had time to start and, when the page fits the pipe, to send it and
// end: drivers that stop their reader with an asynchronous thread cancel can
// leave the process hung when it is cancelled mid-write. Until data waits
// (at most kReaderStartLimit), then kReaderStart more.
constexpr auto kReaderStart = 100ms;
constexpr auto kReaderStartLimit = 2000ms;
// Seconds the main thread may take to close the device once the program has
// gone or asked to quit; a driver that hangs then does not keep the helper
// alive.
constexpr unsigned kLeaveLimit = 3;
// Drivers may send more lines than they announced; the page keeps the
// announced ones, as scanning frontends do. One still sending this long after
// its first bytes past them is stopped.
constexpr auto kOverrunLimit = 5s;
// After a read that brought nothing the helper pauses, doubling the pause up
// to the limit while reads stay empty: a stuck device does not spin, and a
// cancel is seen between the reads.
constexpr auto kEmptyReadPause = 1ms;
constexpr auto kEmptyReadPauseLimit = 50ms;

// Ends the helper, and with it the processes drivers started: the program
// starts the helper as the leader of a process group of its own, which they
// join. A signal handler too, so only calls safe there.
[[noreturn]] void EndProcess(int)
{
    if (getpgrp() == getpid())
        kill(0, SIGKILL);
    _exit(0);
}

// Whole lines in a frame's bytes, for a frame that announced no height.
int LinesIn(std::uint64_t bytes, int bytesPerLine)
{
    if (bytesPerLine <= 0)
        return 0;
    return static_cast<int>(std::min<std::uint64_t>(bytes / static_cast<std::uint64_t>(bytesPerLine), INT_MAX));
}
}  // namespace

void CScanServer::Run()
{
    std::thread([this] { ReadRequests(); }).detach();
    for (;;) {
        CScanMessage request;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            request = std::move(m_queue.front());
            m_queue.pop_front();
        }
        switch (request.Type()) {
        case ScanProtocol::List: DoList(); break;
        case ScanProtocol::Open: DoOpen(request); break;
        case ScanProtocol::Scan: DoScan(request); break;
        case ScanProtocol::Close: DoClose(); break;
        default: Leave();
        }
    }
}

void CScanServer::ReadRequests()
{
    for (;;) {
        CScanMessage request;
        if (m_channel.Receive(request) != CScanChannel::Got || request.Type() == ScanProtocol::Quit)
            break;
        if (request.Type() == ScanProtocol::Cancel) {
            m_cancel.store(true);
            if (m_scanning.load())
                m_session.Cancel();
            continue;
        }
        // The program cancels a scan only after asking for it, and asks for
        // the next only once it has ended: a cancel before this is done with.
        if (request.Type() == ScanProtocol::Scan)
            m_cancel.store(false);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_queue.push_back(std::move(request));
        }
        m_wake.notify_all();
    }
    // The program quits or has gone: the main thread closes the device, and
    // the alarm ends the process if the driver does not let go.
    std::signal(SIGALRM, EndProcess);
    alarm(kLeaveLimit);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_cancel.store(true);
        m_queue.clear();
        m_queue.emplace_back(ScanProtocol::Quit);
    }
    m_wake.notify_all();
    if (m_scanning.load())
        m_session.Cancel();
    for (;;)
        pause();
}

void CScanServer::Leave()
{
    m_session.Exit();
    EndProcess(0);
}

void CScanServer::Send(const CScanMessage& message)
{
    // A program that has gone is noticed by the reader thread.
    std::lock_guard<std::mutex> lock(m_sendLock);
    m_channel.Send(message);
}

void CScanServer::DoList()
{
    std::vector<ScanDevice> devices;
    int st = m_session.Init();
    if (st == SANE_STATUS_GOOD)
        st = m_session.GetDevices(devices);
    CScanMessage answer(ScanProtocol::Devices);
    answer.PutInt(st).PutText(st == SANE_STATUS_GOOD ? std::string() : CSaneSession::Text(st));
    PutDevices(answer, devices);
    Send(answer);
}

void CScanServer::DoOpen(CScanMessage& request)
{
    std::string device;
    int st = request.GetText(device) ? m_session.Init() : SANE_STATUS_INVAL;
    if (st == SANE_STATUS_GOOD)
        st = m_session.Open(device);
    CScanMessage answer(ScanProtocol::Opened);
    answer.PutInt(st).PutText(st == SANE_STATUS_GOOD ? std::string() : CSaneSession::Text(st));
    PutOptions(answer, st == SANE_STATUS_GOOD ? m_session.Options() : std::vector<ScanOption>());
    Send(answer);
}

void CScanServer::DoClose()
{
    m_session.Close();
    Send(CScanMessage(ScanProtocol::Closed));
}

void CScanServer::DoScan(CScanMessage& request)
{
    std::vector<ScanSetting> settings;
    std::string error;
    int st = SANE_STATUS_GOOD;
    if (!GetSettings(request, settings)) {
        st = SANE_STATUS_INVAL;
    } else if (!m_session.IsOpen()) {
        st = SANE_STATUS_INVAL;
        error = "No scanner is open";
    }
    m_scanning.store(true);
    if (st == SANE_STATUS_GOOD)
        st = m_session.Apply(settings, error);
    const bool feeder = st == SANE_STATUS_GOOD && m_session.IsFeeder();
    const long dpi = st == SANE_STATUS_GOOD ? std::lround(m_session.Resolution()) : 0;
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
        Send(CScanMessage(ScanProtocol::PageStarted).PutInt(pages + 1).PutInt(dpi));
        bool complete = false;
        st = SendPage(error, complete);
        if (complete)
            ++pages;
        if (st != SANE_STATUS_GOOD) {
            if (st != SANE_STATUS_CANCELLED && !complete) {
                m_session.WaitForData(kReaderStartLimit);
                std::this_thread::sleep_for(kReaderStart);
            }
            break;
        }
        if (!feeder)
            break;
    }
    if (m_session.IsOpen())
        m_session.EndScan();
    m_scanning.store(false);
    if (st != SANE_STATUS_GOOD && error.empty())
        error = CSaneSession::Text(st);
    Send(CScanMessage(ScanProtocol::ScanEnded).PutInt(st).PutText(error).PutInt(pages));
}

// One page, frame by frame; complete once its last frame has been sent,
// also when the driver was then stopped for sending on past it.
int CScanServer::SendPage(std::string& error, bool& complete)
{
    complete = false;
    m_buffer.resize(kMaxData);
    int pageLines = 0;  // of the first frame
    for (;;) {
        ScanFrame frame;
        int st = m_session.GetParameters(frame);
        if (st != SANE_STATUS_GOOD)
            return st;
        CScanMessage shape(ScanProtocol::Frame);
        PutFrame(shape, frame);
        Send(shape);
        std::uint64_t received = 0;
        bool overran = false;
        st = SendFrameData(AnnouncedBytes(frame, pageLines), received, overran, error);
        if (st != SANE_STATUS_GOOD && !overran)
            return st;
        Send(CScanMessage(ScanProtocol::FrameEnd));
        complete = frame.lastFrame;
        if (overran || frame.lastFrame)
            return st;
        if (pageLines == 0)
            pageLines = frame.lines > 0 ? frame.lines : LinesIn(received, frame.bytesPerLine);
        st = m_session.StartPage();
        if (m_cancel.load())
            return SANE_STATUS_CANCELLED;
        if (st != SANE_STATUS_GOOD)
            return st;
    }
}

// Reads a frame until the driver ends it and passes on at most its announced
// bytes (0: not known); received counts every byte read. A driver that keeps
// sending past them is cancelled: overran, with the frame's data all sent.
int CScanServer::SendFrameData(std::uint64_t announced, std::uint64_t& received, bool& overran, std::string& error)
{
    auto pause = kEmptyReadPause;
    std::optional<std::chrono::steady_clock::time_point> overrunSince;  // first bytes past the page
    for (;;) {
        int length = 0;
        const int st = m_session.Read(m_buffer.data(), static_cast<int>(m_buffer.size()), length);
        // A cancelled device may still answer with data or a plain end.
        if (m_cancel.load())
            return SANE_STATUS_CANCELLED;
        if (st == SANE_STATUS_EOF)
            return SANE_STATUS_GOOD;
        if (st != SANE_STATUS_GOOD)
            return st;
        if (length < 0 || static_cast<std::size_t>(length) > m_buffer.size()) {
            error = "The scanner sent a bad length";
            return SANE_STATUS_INVAL;
        }
        std::uint64_t pass = static_cast<std::uint64_t>(length);
        if (announced > 0)
            pass = std::min(pass, announced - std::min(received, announced));
        received += static_cast<std::uint64_t>(length);
        // Empty data would tell the program the device is alive.
        if (pass > 0)
            Send(CScanMessage(ScanProtocol::Data).PutBytes(m_buffer.data(), static_cast<std::size_t>(pass)));
        // Only bytes past the page run the clock: a device that idles after
        // its last line (a head returning, a sheet ejected) is silent, under
        // the program's rule for silence.
        if (pass < static_cast<std::uint64_t>(length)) {
            const auto now = std::chrono::steady_clock::now();
            if (!overrunSince)
                overrunSince = now;
            if (now - *overrunSince > kOverrunLimit) {
                m_session.Cancel();
                overran = true;
                error = "The scanner kept sending past the end of the page";
                return SANE_STATUS_IO_ERROR;
            }
        }
        if (length > 0) {
            pause = kEmptyReadPause;
        } else {
            std::this_thread::sleep_for(pause);
            pause = std::min(2 * pause, kEmptyReadPauseLimit);
        }
    }
}
