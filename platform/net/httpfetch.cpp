/*
 * HttpFetch makes one GET of an http or https address through libcurl's multi interface. It
 * returns the status, the body (in the result or through a sink) and an error kind with a reason.
 * Transfer receives libcurl's header and body callbacks, tracks the status and length of each
 * response, enforces the size limit and records the first reason to stop; a callback returning a
 * short count then makes libcurl end the transfer. Between waits of at most kPollMs, the loop
 * checks the abort flag, the stall clock and RateFloor. Afterwards, Transfer's own stop takes
 * precedence over libcurl's code, which ErrorOfCode maps to an error kind.
 */
#include "platform/net/httpfetch.h"

#include <curl/curl.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// Longest wait between two looks at the abort flag and the stall clock.
constexpr int kPollMs = 100;

void InitCurlOnce()
{
    // call_once runs curl_global_init at most once per process, even when fetches start on several
    // threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // Text shorter than the prefix never matches; the comparison ignores ASCII case.
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool HasAllowedScheme(const CString& url)
{
    return StartsWithNoCase(url.view(), "http://") || StartsWithNoCase(url.view(), "https://");
}

std::string_view TrimLine(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Strips CR, LF, spaces and tabs from the end, but only spaces and tabs from the start.
    return s;
}

// Reads a non-negative decimal number; -1 when the text is not one.
std::int64_t ParseLength(std::string_view s)
{
    // At most 18 digits keeps value * 10 + digit within int64. Empty text, signs and spaces all
    // give -1.
    if (s.empty() || s.size() > 18) return -1;
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The code of a status line ("HTTP/1.1 200 OK"): exactly three digits after
// the version; -1 for anything else, such as "HTTP/1.1 2000".
std::int64_t StatusCode(std::string_view line)
{
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return -1;
    // "HTTP/2 404" leaves rest "404", which parses as 404; "HTTP/1.1 200OK" fails because the
    // fourth character is not a space.
    const std::string_view rest = TrimLine(line.substr(space + 1));
    const std::string_view code = rest.substr(0, 3);
    if (code.size() != 3 || (rest.size() > 3 && rest[3] != ' ')) return -1;
    return ParseLength(code);
}

// Body bytes over the last window, from samples taken as the fetch runs; the
// window's start is found within an eighth of it.
class RateFloor {
public:
    RateFloor(const FetchLimits& limits, Clock::time_point start)
        : m_minPerSecond(limits.minBytesPerSecond), m_window(limits.rateWindow), m_start(start)
    {
        // The first sample is the start with 0 bytes, so a baseline exists from the outset.
        m_samples.push_back({start, 0});
    }

    bool TooSlow(Clock::time_point now, std::int64_t received)
    {
        if (m_minPerSecond <= 0 || m_window.count() <= 0) return false;
        // A new sample is taken only once the last one is an eighth of a window old, which keeps
        // the deque short.
        if (now - m_samples.back().time >= m_window / 8) m_samples.push_back({now, received});
        // Nothing is judged during the first window, so a slow start is not cut off.
        if (now - m_start < m_window) return false;
        // The newest sample at least a window old is the baseline; older ones go.
        while (m_samples.size() > 1 && now - m_samples[1].time >= m_window) m_samples.pop_front();
        const Sample& base = m_samples.front();
        const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(now - base.time).count();
        // Compared in integers, as bytes · 1000 against the rate times milliseconds. With a rate
        // of 1000 B/s, 5000 bytes over 8000 ms gives 5,000,000 < 8,000,000, so the transfer is too
        // slow.
        return (received - base.received) * 1000 < m_minPerSecond * span;
    }

private:
    struct Sample {
        Clock::time_point time;
        std::int64_t received;
    };
    std::int64_t m_minPerSecond;
    Clock::duration m_window;
    Clock::time_point m_start;
    std::deque<Sample> m_samples;
};

// Shared by the header and body callbacks of one transfer; it writes its findings straight into
// the caller's FetchResult.
class Transfer {
public:
    Transfer(const FetchRequest& request, FetchResult& result) : m_request(request), m_result(result) {}

    // State of the response whose headers are arriving; redirects and interim
    // responses each start a new one.
    void OnHeaderLine(std::string_view line)
    {
        m_lastActivity = Clock::now();
        // A status line resets the length and chunked state because each response (a redirect or
        // an interim answer) brings its own headers. A malformed code reads as -1 and stops the
        // transfer.
        if (line.starts_with("HTTP/")) {
            m_status = StatusCode(line);
            m_announced = -1;
            m_chunked = false;
            if (m_status < 100) Stop(FetchError::BadResponse, "the server's status line is malformed");
            return;
        }
        const std::string_view trimmed = TrimLine(line);
        // A blank line ends a block of headers.
        if (trimmed.empty()) {
            OnHeadersEnd();
            return;
        }
        const size_t colon = trimmed.find(':');
        if (colon == std::string_view::npos) return;
        const std::string_view name = trimmed.substr(0, colon);
        const std::string_view value = TrimLine(trimmed.substr(colon + 1));
        // The length check plus the prefix test make an exact match that ignores case. A value
        // that is not a number leaves -1, meaning unknown.
        if (name.size() == 14 && StartsWithNoCase(name, "content-length")) m_announced = ParseLength(value);
        if (name.size() == 17 && StartsWithNoCase(name, "transfer-encoding") && StartsWithNoCase(value, "chunked"))
            m_chunked = true;
    }

    bool OnBody(const char* data, size_t size)
    {
        m_lastActivity = Clock::now();
        // Any body that arrives while the current status is not 2xx stops the transfer, with the
        // status as the reason.
        if (!IsSuccess()) return Stop(FetchError::HttpStatus, StatusReason());
        // The check comes before storing, so a chunk that would pass the limit is dropped whole.
        // With a limit of 1000, 900 bytes received and a 200-byte chunk, the transfer stops.
        if (m_result.received + static_cast<std::int64_t>(size) > m_request.limits.maxBytes) {
            CString reason;
            reason.Format("the body grew past the limit of %lld bytes", static_cast<long long>(m_request.limits.maxBytes));
            return Stop(FetchError::TooLarge, reason);
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
        // With a sink, the bytes go to it and not to result.bytes; a sink returning false stops
        // the transfer.
        if (m_request.sink) {
            if (!m_request.sink(bytes, size)) return Stop(FetchError::Sink, "the received data could not be stored");
        } else {
            m_result.bytes.insert(m_result.bytes.end(), bytes, bytes + size);
        }
        m_result.received += static_cast<std::int64_t>(size);
        // The announced size is -1 when no length was sent or the body is chunked.
        if (m_request.progress) m_request.progress(m_result.received, m_result.announced);
        return true;
    }

    // Measured from the last header or body callback, or from when the Transfer was built if none
    // has come.
    bool Stalled() const { return Clock::now() - m_lastActivity > m_request.limits.stallTimeout; }
    bool Stop(FetchError error, const CString& reason)
    {
        // The first reason wins and later stops keep it. The function always returns false, so a
        // callback can pass it straight on to libcurl as a failure.
        if (m_stop == FetchError::None) {
            m_stop = error;
            m_stopReason = reason;
        }
        return false;
    }
    FetchError StopError() const { return m_stop; }
    const CString& StopReason() const { return m_stopReason; }
    bool IsSuccess() const { return m_status >= 200 && m_status < 300; }
    long Status() const { return static_cast<long>(m_status); }
    CString StatusReason() const
    {
        CString reason;
        reason.Format("the server answered with status %ld", Status());
        return reason;
    }

private:
    void OnHeadersEnd()
    {
        // An interim 1xx response leaves the result untouched.
        if (m_status >= 100 && m_status < 200) return;  // interim response; the real one follows
        m_result.status = Status();
        // A chunked body ignores any Content-Length.
        m_result.announced = m_chunked ? -1 : m_announced;
        // A 3xx is recorded but not stopped; if libcurl does not follow it, HttpFetch reports it
        // after the transfer.
        if (m_status >= 300 && m_status < 400) return;  // followed, or reported after the transfer
        if (!IsSuccess()) {
            Stop(FetchError::HttpStatus, StatusReason());
            return;
        }
        // An unknown length (-1) never exceeds the limit here; OnBody still counts the bytes as
        // they arrive.
        if (m_result.announced > m_request.limits.maxBytes) {
            CString reason;
            reason.Format("the server announced %lld bytes, more than the limit of %lld",
                          static_cast<long long>(m_result.announced), static_cast<long long>(m_request.limits.maxBytes));
            Stop(FetchError::TooLarge, reason);
        }
    }

    const FetchRequest& m_request;
    FetchResult& m_result;
    Clock::time_point m_lastActivity = Clock::now();
    std::int64_t m_status = 0;
    std::int64_t m_announced = -1;
    bool m_chunked = false;
    FetchError m_stop = FetchError::None;
    CString m_stopReason;
};

size_t HeaderCallback(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    transfer->OnHeaderLine(std::string_view(data, size * count));
    // Returning a count other than the one given makes libcurl abort the transfer; the stop reason
    // recorded by Transfer is what gets reported.
    return transfer->StopError() == FetchError::None ? size * count : 0;
}

size_t WriteCallback(char* data, size_t size, size_t count, void* user)
{
    return static_cast<Transfer*>(user)->OnBody(data, size * count) ? size * count : 0;
}

// redirecting: the failure is a redirect's to a scheme not allowed.
// answered: the request went out, so what failed came from the server.
FetchError ErrorOfCode(CURLcode code, bool redirecting, bool answered)
{
    // Maps libcurl's final code to the caller's error kinds; codes without a case are reported as
    // a general transfer failure.
    switch (code) {
    case CURLE_OK: return FetchError::None;
    // The first address was checked before, so an unsupported scheme is a
    // redirect's; libcurl says the same of an HTTP/0.9 answer.
    case CURLE_UNSUPPORTED_PROTOCOL: return redirecting ? FetchError::RefusedRedirect : FetchError::BadResponse;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
#if LIBCURL_VERSION_NUM >= 0x080600
    // This code exists only in newer libcurl, hence the version guard.
    case CURLE_TOO_LARGE:
#endif
        return FetchError::BadResponse;
    case CURLE_URL_MALFORMAT: return FetchError::BadUrl;
    case CURLE_TOO_MANY_REDIRECTS: return FetchError::TooManyRedirects;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return FetchError::Resolve;
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT: return FetchError::Connect;  // no overall timeout is set: only the connect one
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return FetchError::Tls;
    case CURLE_FILESIZE_EXCEEDED: return FetchError::TooLarge;
    // Older libcurl reports a header line past its limit as out of memory.
    case CURLE_OUT_OF_MEMORY: return answered ? FetchError::BadResponse : FetchError::Internal;
    case CURLE_FAILED_INIT: return FetchError::Internal;
    default: return FetchError::Transfer;
    }
}

// Holds the libcurl handles for one fetch. Either handle may be null if creation failed. The
// destructor detaches the easy handle from the multi handle before cleaning both up, and frees the
// header list.
struct CurlHandles {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    ~CurlHandles()
    {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }
};

// The result is taken by value, so the status and any bytes already received are kept alongside
// the error.
FetchResult Fail(FetchResult result, FetchError error, const CString& reason)
{
    result.error = error;
    result.reason = reason;
    return result;
}

}  // namespace

// Short text for each error kind; a value outside the enum gives "unknown".
const char* FetchErrorName(FetchError error)
{
    switch (error) {
    case FetchError::None: return "none";
    case FetchError::BadUrl: return "bad URL";
    case FetchError::RefusedRedirect: return "refused redirect";
    case FetchError::TooManyRedirects: return "too many redirects";
    case FetchError::Resolve: return "unknown host";
    case FetchError::Connect: return "cannot connect";
    case FetchError::Tls: return "TLS failure";
    case FetchError::Stall: return "stalled";
    case FetchError::TooSlow: return "too slow";
    case FetchError::BadResponse: return "malformed answer";
    case FetchError::TooLarge: return "too large";
    case FetchError::HttpStatus: return "HTTP status";
    case FetchError::Transfer: return "transfer failed";
    case FetchError::Sink: return "cannot store";
    case FetchError::Aborted: return "aborted";
    case FetchError::Internal: return "internal";
    }
    return "unknown";
}

FetchResult HttpFetch(const FetchRequest& request)
{
    FetchResult result;
    // An embedded NUL would make libcurl see a shorter address than the one checked, so such an
    // address is refused.
    if (!HasAllowedScheme(request.url) || std::strlen(request.url) != request.url.str().size())
        return Fail(std::move(result), FetchError::BadUrl, "only http and https addresses can be fetched: " + request.url);

    InitCurlOnce();
    CurlHandles curl;
    if (!curl.easy || !curl.multi) return Fail(std::move(result), FetchError::Internal, "libcurl could not be set up");

    Transfer transfer(request, result);
    char errorText[CURL_ERROR_SIZE] = {};
    // The header list lives in CurlHandles, so it is freed only after the easy handle is cleaned
    // up.
    curl.headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    CURL* easy = curl.easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.GetString());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Protocols are limited both for the first address and for redirect targets. A redirect
    // elsewhere ends as an unsupported-protocol code that ErrorOfCode turns into a refused
    // redirect.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(request.limits.maxRedirects));
    // Only connecting has a libcurl timeout; the rest of the transfer is bounded by the stall and
    // rate checks in the loop below.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.limits.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.GetString());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, curl.headers);
    // libcurl writes its own message here, which becomes the reported detail when it is not empty.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    if (curl_multi_add_handle(curl.multi, easy) != CURLM_OK)
        return Fail(std::move(result), FetchError::Internal, "libcurl could not be set up");

    // The multi interface lets the loop look at the abort flag and the stall
    // clock between waits instead of sitting inside one blocking call.
    RateFloor rate(request.limits, Clock::now());
    // Starts at 1 so that the loop runs perform at least once.
    int running = 1;
    while (running) {
        if (curl_multi_perform(curl.multi, &running) != CURLM_OK) {
            transfer.Stop(FetchError::Internal, "libcurl failed");
            break;
        }
        // A transfer that has just finished is not then turned into an abort or a stall by the
        // checks below.
        if (!running) break;
        if (request.abort && request.abort->load()) {
            transfer.Stop(FetchError::Aborted, "the transfer was aborted");
            break;
        }
        if (transfer.Stalled()) {
            CString reason;
            reason.Format("no data arrived for %lld ms", static_cast<long long>(request.limits.stallTimeout.count()));
            transfer.Stop(FetchError::Stall, reason);
            break;
        }
        if (rate.TooSlow(Clock::now(), result.received)) {
            CString reason;
            reason.Format("less than %lld bytes a second arrived over %lld s",
                          static_cast<long long>(request.limits.minBytesPerSecond),
                          static_cast<long long>(std::chrono::ceil<std::chrono::seconds>(request.limits.rateWindow).count()));
            transfer.Stop(FetchError::TooSlow, reason);
            break;
        }
        // Waits up to kPollMs, or less when a socket becomes ready.
        curl_multi_poll(curl.multi, nullptr, 0, kPollMs, nullptr);
    }

    CURLcode code = CURLE_OK;
    int pending = 0;
    // Drains every message and keeps the result of the last finished transfer. After an early
    // break there is none, and the code stays CURLE_OK.
    while (CURLMsg* message = curl_multi_info_read(curl.multi, &pending))
        if (message->msg == CURLMSG_DONE) code = message->data.result;

    // A stop raised by a callback also surfaces in libcurl as a write error, so the recorded
    // reason is checked first.
    if (transfer.StopError() != FetchError::None)
        return Fail(std::move(result), transfer.StopError(), transfer.StopReason());
    if (code != CURLE_OK) {
        const CString detail = errorText[0] ? CString(errorText) : CString(curl_easy_strerror(code));
        long requestSize = 0;
        // A request size above 0 means the request went out, so a failure after that is put down
        // to the server.
        const bool answered = curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestSize) == CURLE_OK && requestSize > 0;
        // A refused redirect leaves its own address as the current one.
        const char* current = nullptr;
        const bool redirecting = curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current) == CURLE_OK && current &&
                                 !HasAllowedScheme(CString(current));
        return Fail(std::move(result), ErrorOfCode(code, redirecting, answered), detail);
    }
    // Catches a final status outside 2xx that no callback stopped, such as a 3xx that libcurl did
    // not follow.
    if (!transfer.IsSuccess()) return Fail(std::move(result), FetchError::HttpStatus, transfer.StatusReason());
    result.error = FetchError::None;
    return result;
}
