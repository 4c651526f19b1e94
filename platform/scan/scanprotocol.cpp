/*
 * Frames the messages between program and helper. CScanMessage appends fields as raw machine-order
 * bytes: integers and numbers as 8 bytes, text and byte strings as an 8-byte length followed by
 * the bytes. It reads them back in the same order through the m_read cursor. CScanChannel sends
 * each message as an 8-byte header of type and payload length followed by the payload. Received
 * bytes collect in m_in until Complete can cut one whole message off the front. Socket calls are
 * non-blocking and fall back on poll through Wait, so a deadline bounds every pause.
 */
#include "platform/scan/scanprotocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {
// Two 32-bit words: the message type, then the payload length.
constexpr std::size_t kHeader = 8;

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline for poll; -1 without one.
int Remaining(bool bounded, Clock::time_point deadline)
{
    if (!bounded)
        return -1;
    // A deadline already passed gives a negative count, which is clamped to 0 so poll returns at
    // once instead of waiting forever; the upper clamp of one hour keeps the value within int.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60 * 60 * 1000));
}

// Waits for events on fd, or for endFd to turn readable: 1 when either
// came, 0 when the time ran out, -1 when the wait failed.
int Wait(int fd, short events, bool bounded, Clock::time_point deadline, int endFd = -1)
{
    for (;;) {
        // poll skips a negative descriptor.
        pollfd p[2] = {{fd, events, 0}, {endFd, POLLIN, 0}};
        // After EINTR the loop polls again with the time recomputed from the same deadline, so
        // interruptions do not lengthen the total wait.
        int n = poll(p, 2, Remaining(bounded, deadline));
        if (n > 0)
            return 1;
        if (n == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}
}  // namespace

CScanMessage& CScanMessage::PutInt(std::int64_t v)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    m_payload.insert(m_payload.end(), p, p + sizeof v);
    return *this;
}

CScanMessage& CScanMessage::PutNumber(double v)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    m_payload.insert(m_payload.end(), p, p + sizeof v);
    return *this;
}

CScanMessage& CScanMessage::PutText(const std::string& text)
{
    // Longer text is cut, for example 5000 bytes to 4096, so the receiver's GetText, bounded by
    // kMaxText, accepts whatever this writes.
    const std::size_t n = std::min(text.size(), ScanProtocol::kMaxText);
    return PutBytes(reinterpret_cast<const std::uint8_t*>(text.data()), n);
}

CScanMessage& CScanMessage::PutBytes(const std::uint8_t* data, std::size_t size)
{
    PutInt(static_cast<std::int64_t>(size));
    m_payload.insert(m_payload.end(), data, data + size);
    return *this;
}

bool CScanMessage::Take(void* out, std::size_t size)
{
    // Written as a subtraction so that a huge size cannot overflow; m_read never passes the
    // payload size, since it only advances after this check or the one in GetBytes.
    if (m_payload.size() - m_read < size)
        return false;
    std::memcpy(out, m_payload.data() + m_read, size);
    m_read += size;
    return true;
}

bool CScanMessage::GetInt(std::int64_t& v, std::int64_t min, std::int64_t max)
{
    std::int64_t read;
    if (!Take(&read, sizeof read) || read < min || read > max)
        return false;
    v = read;
    return true;
}

bool CScanMessage::GetInt(int& v, int min, int max)
{
    std::int64_t read;
    if (!GetInt(read, min, max))
        return false;
    v = static_cast<int>(read);
    return true;
}

bool CScanMessage::GetNumber(double& v)
{
    double read;
    if (!Take(&read, sizeof read) || !std::isfinite(read))
        return false;
    v = read;
    return true;
}

bool CScanMessage::GetBytes(std::vector<std::uint8_t>& data, std::size_t max)
{
    std::int64_t size;
    // The length is range-checked as a signed integer first, so a negative or oversize length
    // fails before the cast to size_t; it must then also fit the bytes left.
    if (!GetInt(size, 0, static_cast<std::int64_t>(max)) || m_payload.size() - m_read < static_cast<std::size_t>(size))
        return false;
    data.assign(m_payload.begin() + static_cast<std::ptrdiff_t>(m_read),
                m_payload.begin() + static_cast<std::ptrdiff_t>(m_read + static_cast<std::size_t>(size)));
    m_read += static_cast<std::size_t>(size);
    return true;
}

bool CScanMessage::GetText(std::string& text)
{
    std::vector<std::uint8_t> bytes;
    if (!GetBytes(bytes, ScanProtocol::kMaxText))
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

void CScanChannel::Reset(int fd)
{
    Close();
    m_fd = fd;
}

void CScanChannel::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_in.clear();
}

bool CScanChannel::HungUp() const
{
    if (m_fd < 0)
        return true;
    pollfd p{m_fd, 0, 0};
    // An empty events mask still reports hang-up and error conditions, and a zero timeout makes
    // this a check that never waits.
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool CScanChannel::Send(const CScanMessage& message, std::chrono::milliseconds timeout)
{
    if (m_fd < 0 || message.Payload().size() > ScanProtocol::kMaxPayload)
        return false;
    // The whole message sits in one buffer so a partial send can resume at any offset.
    std::vector<std::uint8_t> out(kHeader + message.Payload().size());
    const std::uint32_t header[2] = {message.Type(), static_cast<std::uint32_t>(message.Payload().size())};
    std::memcpy(out.data(), header, kHeader);
    std::copy(message.Payload().begin(), message.Payload().end(), out.begin() + kHeader);
    const bool bounded = timeout.count() >= 0;
    // With a negative timeout, bounded is false and the deadline is never consulted; max keeps the
    // sum from moving backwards.
    const Clock::time_point deadline = Clock::now() + std::max(timeout, std::chrono::milliseconds(0));
    std::size_t sent = 0;
    while (sent < out.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; MSG_DONTWAIT makes a
        // full buffer report EAGAIN, so the wait goes through poll and the deadline.
        ssize_t n = ::send(m_fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (Wait(m_fd, POLLOUT, bounded, deadline) <= 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool CScanChannel::Complete(CScanMessage& message, bool& malformed)
{
    if (m_in.size() < kHeader)
        return false;
    std::uint32_t header[2];
    std::memcpy(header, m_in.data(), kHeader);
    // An oversize length is refused from the header alone, before any of its payload is awaited.
    if (header[1] > ScanProtocol::kMaxPayload) {
        malformed = true;
        return false;
    }
    if (m_in.size() - kHeader < header[1])
        return false;
    auto begin = m_in.begin() + kHeader, end = begin + header[1];
    message = CScanMessage(header[0], std::vector<std::uint8_t>(begin, end));
    // Only this message's bytes are removed; any following message already received stays for the
    // next call.
    m_in.erase(m_in.begin(), end);
    return true;
}

CScanChannel::Result CScanChannel::Receive(CScanMessage& message, std::chrono::milliseconds timeout, int endFd)
{
    if (m_fd < 0)
        return Gone;
    const bool bounded = timeout.count() >= 0;
    const Clock::time_point deadline = Clock::now() + std::max(timeout, std::chrono::milliseconds(0));
    std::uint8_t buffer[16 * 1024];
    for (;;) {
        bool malformed = false;
        // The buffer is checked before reading, so a message that arrived together with an earlier
        // one is returned without touching the socket.
        if (Complete(message, malformed))
            return Got;
        if (malformed)
            return Malformed;
        ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            m_in.insert(m_in.end(), buffer, buffer + n);
        } else if (n == 0) {
            return Gone;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A zero-time check of endFd: once the other process has ended and nothing is waiting
            // on the socket, the result is Gone even though the socket stays open.
            if (endFd >= 0 && Wait(endFd, POLLIN, true, Clock::now()) > 0)
                return Gone;
            // If endFd turns readable, Wait returns 1; the next recv then either drains the data
            // still waiting or reaches the check above.
            const int ready = Wait(m_fd, POLLIN, bounded, deadline, endFd);
            if (ready <= 0)
                return ready == 0 ? Timeout : Gone;
        } else {
            return Gone;
        }
    }
}
