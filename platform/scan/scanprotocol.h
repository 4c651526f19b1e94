// The messages between the program and its scanner helper, the process that
// alone loads the scanner library. A message is a type and a length (both
// 32-bit, the machine's byte order: both ends are built together) and that
// many bytes of fields. Whatever the helper sends is outside input to the
// program: every length, count and number is read against a bound.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ScanProtocol {
enum Type : std::uint32_t {
    // The program's requests.
    List = 1,  // -> Devices
    Open,      // name -> Opened
    Scan,      // settings -> PageStarted, (Frame, Data..., FrameEnd)..., ScanEnded
    Cancel,    // stops the scan in progress; it ends with ScanEnded
    Close,     // -> Closed
    Quit,      // closes the device and leaves; the helper then exits
    // The helper's answers.
    Devices = 100,
    Opened,
    PageStarted,
    Frame,
    Data,
    FrameEnd,
    ScanEnded,
    Closed,
};

constexpr std::size_t kMaxData = 64 * 1024;  // page bytes in one Data message
constexpr std::size_t kMaxPayload = kMaxData + 1024;
constexpr std::size_t kMaxText = 4096;
constexpr int kMaxCount = 1024;  // devices, options, choices, settings
}  // namespace ScanProtocol

class CScanMessage {
public:
    explicit CScanMessage(std::uint32_t type = 0) : m_type(type) {}
    CScanMessage(std::uint32_t type, std::vector<std::uint8_t> payload) : m_type(type), m_payload(std::move(payload)) {}

    std::uint32_t Type() const { return m_type; }
    const std::vector<std::uint8_t>& Payload() const { return m_payload; }

    CScanMessage& PutInt(std::int64_t v);
    CScanMessage& PutNumber(double v);
    CScanMessage& PutText(const std::string& text);  // cut at kMaxText
    CScanMessage& PutBytes(const std::uint8_t* data, std::size_t size);

    // Each reads the next field; false when it is missing or out of bounds.
    bool GetInt(std::int64_t& v, std::int64_t min, std::int64_t max);
    bool GetInt(int& v, int min, int max);
    bool GetNumber(double& v);  // finite only
    bool GetText(std::string& text);
    bool GetBytes(std::vector<std::uint8_t>& data, std::size_t max);
    // Every field was read.
    bool AtEnd() const { return m_read == m_payload.size(); }

private:
    bool Take(void* out, std::size_t size);

    std::uint32_t m_type;
    std::vector<std::uint8_t> m_payload;
    std::size_t m_read = 0;
};

// One end of the stream socket between program and helper. Sending and
// receiving never raise SIGPIPE and never wait past the timeout given (a
// negative timeout waits as long as it takes: the helper's side).
class CScanChannel {
public:
    explicit CScanChannel(int fd = -1) : m_fd(fd) {}
    CScanChannel(const CScanChannel&) = delete;
    CScanChannel& operator=(const CScanChannel&) = delete;
    ~CScanChannel() { Close(); }

    void Reset(int fd);
    void Close();
    int Fd() const { return m_fd; }
    // The other end has closed (its process ended), or there is no socket.
    bool HungUp() const;

    enum Result { Got, Timeout, Gone, Malformed };
    bool Send(const CScanMessage& message, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));
    // endFd, when given, turns readable once the other end's process has
    // ended (a pidfd): from then on, as soon as nothing waits on the socket,
    // the other end is Gone, even while another process holds it open.
    Result Receive(CScanMessage& message, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1),
                   int endFd = -1);

private:
    bool Complete(CScanMessage& message, bool& malformed);

    int m_fd;
    std::vector<std::uint8_t> m_in;
};
