// A stand-in scanner helper for the tests: it starts the real helper and
// relays every message both ways, then fails as the fault argument says:
//   none                it only relays (and the test may kill it)
//   hang-on-cancel      at the first cancel it stops answering for good
//   crash-mid-page      after the first block of page data it dies
//   flood-after-cancel  at the first cancel it stops relaying and sends
//                       small blocks of page data without a pause or an end
//   data-past-frame     instead of the end of the first frame, it sends more
//                       data than the frame announced, without end
//   frame-without-page  it answers the first scan with a frame and its data,
//                       without end, and no page started
//   frame-after-page    instead of the end of the first scan, a frame and its
//                       data without end, after the page has ended
//   no-last-frame       every frame is announced as not its page's last
//   empty-data          after the first block of page data, empty blocks of
//                       data without end
//   refused-frame-hang-on-cancel
//                       the first frame announces a depth no page has (7),
//                       and at the first cancel it stops answering for good
//   deaf-after-data     from the first block of page data on it takes
//                       nothing from the program, as if it had gone (its end
//                       of the socket shut for reading), and relays on
// Arguments: the real helper, the fault, the socket's descriptor.
#include "platform/scan/scanhelperprocess.h"
#include "platform/scan/scanmessages.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;

// Both threads send to the program; whoever takes over the stream for good
// keeps this.
std::mutex s_sendLock;

[[noreturn]] void HangForGood()
{
    for (;;)
        pause();
}

// Stops the relay and answers nothing more.
[[noreturn]] void Silence()
{
    s_sendLock.lock();
    HangForGood();
}

// Appends a message as the socket carries it: type, length, payload.
void Append(std::vector<std::uint8_t>& out, const CScanMessage& m)
{
    const std::uint32_t header[2] = {m.Type(), static_cast<std::uint32_t>(m.Payload().size())};
    const auto* h = reinterpret_cast<const std::uint8_t*>(header);
    out.insert(out.end(), h, h + sizeof header);
    out.insert(out.end(), m.Payload().begin(), m.Payload().end());
}

// Sends the bytes, looking for room every 0.1 ms: a writer that waits for
// the socket to wake it is woken only once the program has read most of
// what waits, and the program may find the socket empty meanwhile.
void SendAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            std::this_thread::sleep_for(100us);
        else
            _exit(0);
    }
}

// Stops the relay and sends the messages, then small blocks of page data
// (blockSize bytes, none at all for 0), several in each write, with a pause after each write, until the program
// has gone. Without a pause the socket holds as much as the system allows,
// so the program keeps finding data even while this process waits for a
// processor.
[[noreturn]] void SendForever(const CScanChannel& program, const std::vector<CScanMessage>& first, int blocks,
                              std::chrono::milliseconds pause, std::size_t blockSize = 16)
{
    s_sendLock.lock();
    if (pause.count() == 0) {
        const int size = 8 << 20;
        setsockopt(program.Fd(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
    std::vector<std::uint8_t> bytes;
    for (const CScanMessage& m : first)
        Append(bytes, m);
    SendAll(program.Fd(), bytes);
    const std::vector<std::uint8_t> block(blockSize);
    const CScanMessage data = CScanMessage(ScanProtocol::Data).PutBytes(block.data(), block.size());
    bytes.clear();
    for (int i = 0; i < blocks; ++i)
        Append(bytes, data);
    for (;;) {
        SendAll(program.Fd(), bytes);
        std::this_thread::sleep_for(pause);
    }
}

// A frame of a small grey page.
CScanMessage Frame()
{
    CScanMessage frame(ScanProtocol::Frame);
    PutFrame(frame, ScanFrame{ScanFrame::Gray, true, 100, 100, 100, 8});
    return frame;
}

// The frame message m, changed as told.
CScanMessage Changed(CScanMessage m, void (*change)(ScanFrame&))
{
    ScanFrame frame;
    if (!GetFrame(m, frame))
        _exit(1);
    change(frame);
    CScanMessage changed(ScanProtocol::Frame);
    PutFrame(changed, frame);
    return changed;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    signal(SIGPIPE, SIG_IGN);
    const std::string fault = argv[2];
    CScanChannel program(std::atoi(argv[3]));
    CScanHelperProcess::SetCommand({argv[1]});
    CScanHelperProcess helper;
    std::string error;
    if (!helper.Start(error))
        return 1;

    std::thread([&] {
        bool changedFrame = false;
        for (;;) {
            CScanMessage m;
            if (helper.Receive(m, std::chrono::hours(1)) != CScanChannel::Got)
                _exit(0);
            if (fault == "data-past-frame" && m.Type() == ScanProtocol::FrameEnd)
                SendForever(program, {}, 1, 20ms);
            if (fault == "frame-after-page" && m.Type() == ScanProtocol::ScanEnded)
                SendForever(program, {Frame()}, 1, 20ms);
            if (fault == "no-last-frame" && m.Type() == ScanProtocol::Frame)
                m = Changed(m, [](ScanFrame& f) { f.lastFrame = false; });
            if (fault == "refused-frame-hang-on-cancel" && m.Type() == ScanProtocol::Frame && !changedFrame) {
                m = Changed(m, [](ScanFrame& f) { f.depth = 7; });
                changedFrame = true;
            }
            if (fault == "deaf-after-data" && m.Type() == ScanProtocol::Data)
                shutdown(program.Fd(), SHUT_RD);
            {
                std::lock_guard<std::mutex> lock(s_sendLock);
                program.Send(m);
            }
            if (fault == "crash-mid-page" && m.Type() == ScanProtocol::Data)
                kill(getpid(), SIGKILL);
            if (fault == "empty-data" && m.Type() == ScanProtocol::Data)
                SendForever(program, {}, 1, 20ms, 0);
        }
    }).detach();

    for (;;) {
        CScanMessage m;
        if (program.Receive(m) != CScanChannel::Got) {
            if (fault == "deaf-after-data")
                HangForGood();
            _exit(0);
        }
        if (m.Type() == ScanProtocol::Cancel &&
            (fault == "hang-on-cancel" || fault == "refused-frame-hang-on-cancel"))
            Silence();
        if (m.Type() == ScanProtocol::Cancel && fault == "flood-after-cancel")
            SendForever(program, {}, 2048, 0ms);
        if (m.Type() == ScanProtocol::Scan && fault == "frame-without-page")
            SendForever(program, {Frame()}, 1, 20ms);
        helper.Send(m);
    }
}
