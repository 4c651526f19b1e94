/*
 * Implements the loopback test server. The constructor binds a listening socket on a kernel-chosen
 * loopback port and starts an accept thread, which starts one thread per connection running
 * HandleConnection. A connection reads the request head, picks a response by exact target or
 * folder prefix, records the request under m_mutex, then Respond writes it through SendPieces and
 * SendAll, which add body bytes to the record and wake waiters on m_changed. Every blocking poll
 * also watches the read end of m_stopPipe, so a single byte written by the destructor wakes the
 * accept thread and every connection thread before they are joined.
 */
#include "tests/support/httptestserver.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// HandleConnection gives up on a connection once more than this much head arrived without the
// blank line that ends it.
constexpr size_t kMaxRequestHead = 64 * 1024;
// Small socket buffers keep "bytes sent" close to what the client really took.
constexpr int kSendBuffer = 32 * 1024;
// Each send offers at most 16 KiB, so bodyBytesSent grows in steps no larger than this.
constexpr size_t kSendBlock = 16 * 1024;

const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Any other status gets this generic phrase; the status line still carries the number.
    default: return "Status";
    }
}

void ClearProxyEnvironment()
{
    // Both spellings are cleared because libraries differ in which case they read.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
}

// The path as a server on disk reads it: %XX escapes decoded.
std::string DecodePath(const std::string& target)
{
    std::string path;
    for (size_t i = 0; i < target.size(); ++i) {
        // Only a % followed by two hex digits is decoded: "a%20b" gives "a b", while "50%" or
        // "%zz" are copied as they stand.
        if (target[i] == '%' && i + 2 < target.size() && std::isxdigit(static_cast<unsigned char>(target[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(target[i + 2]))) {
            path += static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += target[i];
        }
    }
    return path;
}

bool ReadFile(const std::string& path, std::string& contents)
{
    // Read in binary so file bytes reach the body unchanged; on failure contents is left as it
    // was.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    contents = buffer.str();
    return true;
}

}  // namespace

HttpTestResponse HttpTestResponse::Ok(std::string body, Framing framing)
{
    HttpTestResponse response;
    response.body = std::move(body);
    response.framing = framing;
    return response;
}

HttpTestResponse HttpTestResponse::Status(int status, std::string body)
{
    HttpTestResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// The body is a short fixed text; the status defaults to 302 in the declaration.
HttpTestResponse HttpTestResponse::Redirect(std::string location, int status)
{
    HttpTestResponse response;
    response.status = status;
    response.headers.emplace_back("Location", std::move(location));
    response.body = "moved";
    return response;
}

HttpTestResponse HttpTestResponse::Raw(std::string raw)
{
    HttpTestResponse response;
    response.raw = std::move(raw);
    return response;
}

CHttpTestServer::CHttpTestServer()
{
    ClearProxyEnvironment();
    // Port 0 lets the kernel pick a free port, which getsockname then reads back into m_port; any
    // failed step throws before the accept thread exists.
    if (pipe2(m_stopPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listen, 64) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error(std::string("cannot listen on 127.0.0.1: ") + strerror(errno));
    m_port = ntohs(address.sin_port);
    // Started last, so AcceptLoop sees m_listen, m_port and the stop pipe already set.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

CHttpTestServer::~CHttpTestServer()
{
    // The byte is never read, so the pipe stays readable and every poll that watches it, now or
    // later, returns at once.
    const char stop = 1;
    (void)!write(m_stopPipe[1], &stop, 1);
    // The accept thread is joined first so no new connection thread is added to m_connections
    // while they are joined.
    m_acceptThread.join();
    {
        std::lock_guard lock(m_threadsMutex);
        for (std::thread& t : m_connections) t.join();
    }
    // Descriptors close only after all threads are joined, so no thread polls a closed descriptor.
    close(m_listen);
    close(m_stopPipe[0]);
    close(m_stopPipe[1]);
}

std::string CHttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void CHttpTestServer::Serve(const std::string& target, HttpTestResponse response)
{
    std::lock_guard lock(m_mutex);
    // A later Serve for the same target replaces the earlier one; exact targets win over folders
    // in Lookup.
    m_responses[target] = std::move(response);
}

void CHttpTestServer::ServeFolder(const std::string& prefix, const std::string& folder)
{
    std::lock_guard lock(m_mutex);
    // Folders are tried in the order added; the first prefix whose file can be read answers.
    m_folders.emplace_back(prefix, folder);
}

std::vector<HttpTestRequest> CHttpTestServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    // A copy, so the caller reads a snapshot while connections keep updating the records.
    return m_requests;
}

int CHttpTestServer::RequestCount(const std::string& target) const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const HttpTestRequest& r : m_requests) count += r.target == target;
    return count;
}

std::int64_t CHttpTestServer::BodyBytesSent(const std::string& target) const
{
    std::lock_guard lock(m_mutex);
    std::int64_t sent = 0;
    // Sums over every request for the target: two requests sent 100 and 50 body bytes give 150.
    for (const HttpTestRequest& r : m_requests)
        if (r.target == target) sent += r.bodyBytesSent;
    return sent;
}

bool CHttpTestServer::WaitForBodyBytes(const std::string& target, std::int64_t bytes,
                                       std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // The predicate is rechecked under m_mutex on each notify from SendAll, Finish or a newly
    // recorded request; wait_for returns its last value.
    return m_changed.wait_for(lock, timeout, [&] {
        std::int64_t sent = 0;
        for (const HttpTestRequest& r : m_requests)
            if (r.target == target) sent += r.bodyBytesSent;
        return sent >= bytes;
    });
}

bool CHttpTestServer::WaitIdle(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // True when nothing was recorded; a connection still reading its head is not in m_requests
    // yet, so it is not waited for.
    return m_changed.wait_for(lock, timeout, [&] {
        for (const HttpTestRequest& r : m_requests)
            if (!r.finished) return false;
        return true;
    });
}

void CHttpTestServer::AcceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Stop wins even when a connection is pending at the same time.
        if (fds[1].revents) return;
        // Non-blocking, so recv and send report EAGAIN instead of waiting and the polls decide
        // every wait.
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
        std::lock_guard lock(m_threadsMutex);
        // Threads are kept until the destructor joins them; each closes its own socket when done.
        m_connections.emplace_back([this, fd] {
            HandleConnection(fd);
            close(fd);
        });
    }
}

// Waits for the stop pipe, the client closing (or sending more) or the timeout;
// false when the server stops or the client is gone.
bool CHttpTestServer::Hold(int fd, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        // A negative timeout means wait until the client or the server goes: the deadline check is
        // skipped and poll waits without limit.
        if (timeout.count() >= 0 && left.count() <= 0) return true;
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        const int ready = poll(fds, 2, timeout.count() < 0 ? -1 : static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) return false;
        if (fds[1].revents) return false;
        if (fds[0].revents) {
            char scratch[512];
            const ssize_t n = recv(fd, scratch, sizeof scratch, 0);
            // Data the client sends is discarded; only end of stream or a hard error ends the hold
            // with false.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
        }
    }
}

bool CHttpTestServer::SendAll(int fd, const char* data, size_t size, size_t index, bool body)
{
    while (size > 0) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents) return false;
        // A hang-up or error means the client is gone; MSG_NOSIGNAL keeps writing to a closed
        // socket from raising SIGPIPE.
        if (fds[0].revents & (POLLERR | POLLHUP)) return false;
        const ssize_t n = send(fd, data, std::min(size, kSendBlock), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        // Only body sends are counted, after each accepted piece; an index is used because other
        // connections grow m_requests.
        if (body) {
            std::lock_guard lock(m_mutex);
            m_requests[index].bodyBytesSent += n;
            m_changed.notify_all();
        }
    }
    return true;
}

void CHttpTestServer::Finish(size_t index)
{
    std::lock_guard lock(m_mutex);
    // Called however Respond ended, so WaitIdle is not left waiting on a connection that failed.
    m_requests[index].finished = true;
    m_changed.notify_all();
}

HttpTestResponse CHttpTestServer::Lookup(const std::string& target) const
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_responses.find(target); it != m_responses.end()) return it->second;
    for (const auto& [prefix, folder] : m_folders) {
        if (target.compare(0, prefix.size(), prefix) != 0) continue;
        // The prefix is removed, then the rest decoded: prefix "/f/" and target "/f/a%20b.jpg"
        // read folder + "/a b.jpg". A name containing ".." falls through to the next folder or
        // 404.
        const std::string name = DecodePath(target.substr(prefix.size()));
        std::string contents;
        if (name.find("..") == std::string::npos && ReadFile(folder + "/" + name, contents))
            return HttpTestResponse::Ok(std::move(contents));
    }
    return HttpTestResponse::Status(404, "not found");
}

void CHttpTestServer::HandleConnection(int fd)
{
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
        // Checked before each read, so the head may pass the limit by one buffer before the
        // connection is dropped.
        if (head.size() > kMaxRequestHead) return;
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // The client closed before the head ended: nothing is recorded.
        if (n == 0) return;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return;
        }
        head.append(buffer, static_cast<size_t>(n));
    }

    HttpTestRequest request;
    std::istringstream lines(head.substr(0, head.find("\r\n\r\n")));
    std::string line;
    std::getline(lines, line);
    std::istringstream first(line);
    // Whitespace splits the request line, so method and target are taken and the version is
    // dropped.
    first >> request.method >> request.target;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Leading spaces of a value are removed, trailing ones kept; lines without a colon are
        // skipped.
        const size_t valueStart = line.find_first_not_of(' ', colon + 1);
        request.headers.emplace_back(line.substr(0, colon),
                                     valueStart == std::string::npos ? std::string() : line.substr(valueStart));
    }
    // Chosen before recording, so a request appears in m_requests only once its response is fixed.
    const HttpTestResponse response = Lookup(request.target);
    size_t index;
    {
        std::lock_guard lock(m_mutex);
        index = m_requests.size();
        m_requests.push_back(std::move(request));
        m_changed.notify_all();
    }
    const bool complete = Respond(fd, index, response);
    // Marked finished before the closing hold, so WaitIdle need not wait out the 2 s Hold.
    Finish(index);
    if (complete) {
        // SHUT_WR sends end of stream, which ends a Close-framed body for the client.
        shutdown(fd, SHUT_WR);
        // Lets the client read everything before the socket closes under it.
        Hold(fd, std::chrono::milliseconds(2000));
    }
}

// Sends the first limit bytes of data, in trickle pieces (chunk-framed when
// the response is chunked); false when the client or the server went.
bool CHttpTestServer::SendPieces(int fd, size_t index, const std::string& data, size_t limit,
                                 const HttpTestResponse& response)
{
    const bool chunked = response.raw.empty() && response.framing == HttpTestResponse::Framing::Chunked;
    // Pieces are trickleBytes, else chunkBytes when chunked, else the whole limit. Body 10000,
    // trickleAfter 4000, trickleBytes 1000: a 4000-byte piece, then six of 1000 with a Hold after
    // every piece but the last.
    const size_t piece = response.trickleBytes ? response.trickleBytes : chunked ? response.chunkBytes : limit;
    for (size_t sent = 0; sent < limit;) {
        const size_t n = std::min(sent == 0 && response.trickleAfter ? response.trickleAfter : piece ? piece : limit,
                                  limit - sent);
        if (chunked) {
            char size[32];
            // Chunk sizes go out in hex (4096 gives "1000\r\n"); only the chunk data counts as
            // body bytes.
            const int length = snprintf(size, sizeof size, "%zx\r\n", n);
            if (!SendAll(fd, size, static_cast<size_t>(length), index, false)) return false;
        }
        if (!SendAll(fd, data.data() + sent, n, index, true)) return false;
        if (chunked && !SendAll(fd, "\r\n", 2, index, false)) return false;
        sent += n;
        if (response.trickleBytes && sent < limit && !Hold(fd, response.trickleInterval)) return false;
    }
    return true;
}

bool CHttpTestServer::Respond(int fd, size_t index, const HttpTestResponse& response)
{
    // Waits until the client leaves or the server stops; false keeps HandleConnection from
    // shutting down or holding again.
    if (response.stallBeforeResponse) {
        Hold(fd, std::chrono::milliseconds(-1));
        return false;
    }
    if (!response.raw.empty()) {
        // Raw text is never chunk-framed, since chunked needs raw empty. With repeatRaw the loop
        // ends only when Hold fails, so the result is false; without it one pass returns true.
        do {
            if (!SendPieces(fd, index, response.raw, response.raw.size(), response)) return false;
        } while (response.repeatRaw && Hold(fd, response.trickleInterval));
        return !response.repeatRaw;
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + ReasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    if (response.framing == HttpTestResponse::Framing::Length) {
        // announcedLength may differ from the body; the body is still sent as it stands.
        const std::int64_t length = response.announcedLength >= 0 ? response.announcedLength
                                                                   : static_cast<std::int64_t>(response.body.size());
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    } else if (response.framing == HttpTestResponse::Framing::Chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    }
    // Always close, since each connection serves one request.
    head += "Connection: close\r\n\r\n";
    if (!SendAll(fd, head.data(), head.size(), index, false)) return false;

    // stallAfterBytes defaults to npos, so limit is the body size; a smaller value sends that
    // prefix, then holds and returns false, so no terminating chunk or shutdown follows.
    const size_t limit = std::min(response.stallAfterBytes, response.body.size());
    if (!SendPieces(fd, index, response.body, limit, response)) return false;
    if (response.stallAfterBytes < response.body.size()) {
        Hold(fd, std::chrono::milliseconds(-1));
        return false;
    }
    // Chunked bodies end with the zero-size chunk; other framings are done once the body is sent.
    return response.framing != HttpTestResponse::Framing::Chunked || SendAll(fd, "0\r\n\r\n", 5, index, false);
}
