// A loopback HTTP/1.1 server for tests: 127.0.0.1 on a free port, one thread
// per connection, one request per connection. Responses are scripted per path
// (status, headers, framing, stalls, trickling) or read from a folder at
// request time; every request is recorded with the body bytes sent for it.
// Starting a server drops this process's proxy variables, so fetches go to it
// directly.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpTestResponse {
    enum class Framing {
        Length,   // Content-Length (announcedLength, or the body's size)
        Close,    // no length: the body ends when the connection closes
        Chunked,  // Transfer-Encoding: chunked, in chunks of chunkBytes
    };

    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Framing framing = Framing::Length;
    std::int64_t announcedLength = -1;  // sent as Content-Length instead of the body's size
    size_t chunkBytes = 4096;
    // Read the request and answer nothing, holding the connection open.
    bool stallBeforeResponse = false;
    // Send this many body bytes, then nothing more while holding the connection.
    size_t stallAfterBytes = std::string::npos;
    // Send the body trickleBytes at a time, one piece every trickleInterval.
    size_t trickleBytes = 0;
    std::chrono::milliseconds trickleInterval{0};
    // Bytes sent at once before the trickle starts.
    size_t trickleAfter = 0;
    // Sent as it stands instead of a composed response (head and body, well
    // formed or not), trickled like a body; counted as body bytes.
    std::string raw;
    // Send raw again and again, trickleInterval apart, until the client leaves.
    bool repeatRaw = false;

    static HttpTestResponse Ok(std::string body, Framing framing = Framing::Length);
    static HttpTestResponse Status(int status, std::string body);
    static HttpTestResponse Redirect(std::string location, int status = 302);
    static HttpTestResponse Raw(std::string raw);
};

struct HttpTestRequest {
    std::string method;
    std::string target;                                        // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;  // as sent
    std::int64_t bodyBytesSent = 0;                            // accepted by the socket
    bool finished = false;                                     // the response was sent, or the connection ended
};

class CHttpTestServer {
public:
    CHttpTestServer();
    ~CHttpTestServer();
    CHttpTestServer(const CHttpTestServer&) = delete;
    CHttpTestServer& operator=(const CHttpTestServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT" + path.
    std::string Url(const std::string& path) const;

    // Answers requests for exactly this target (path and query).
    void Serve(const std::string& target, HttpTestResponse response);
    // Answers targets under prefix with the file of that name in folder (%XX
    // escapes decoded), read when the request arrives, or 404.
    void ServeFolder(const std::string& prefix, const std::string& folder);

    std::vector<HttpTestRequest> Requests() const;
    // Requests whose target is target.
    int RequestCount(const std::string& target) const;
    std::int64_t BodyBytesSent(const std::string& target) const;
    // Waits until at least bytes body bytes were sent for target; false after timeout.
    bool WaitForBodyBytes(const std::string& target, std::int64_t bytes, std::chrono::milliseconds timeout) const;
    // Waits until every request received so far is finished; false after timeout.
    bool WaitIdle(std::chrono::milliseconds timeout) const;

private:
    void AcceptLoop();
    void HandleConnection(int fd);
    HttpTestResponse Lookup(const std::string& target) const;
    // True when the whole response was sent.
    bool Respond(int fd, size_t index, const HttpTestResponse& response);
    bool SendPieces(int fd, size_t index, const std::string& data, size_t limit, const HttpTestResponse& response);
    bool SendAll(int fd, const char* data, size_t size, size_t index, bool body);
    bool Hold(int fd, std::chrono::milliseconds timeout);
    void Finish(size_t index);

    int m_listen = -1;
    int m_port = 0;
    int m_stopPipe[2] = {-1, -1};
    std::thread m_acceptThread;
    std::vector<std::thread> m_connections;
    std::mutex m_threadsMutex;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::string, HttpTestResponse> m_responses;
    std::vector<std::pair<std::string, std::string>> m_folders;
    std::vector<HttpTestRequest> m_requests;
};
