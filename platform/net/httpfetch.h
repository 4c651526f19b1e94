// One HTTP(S) GET over libcurl, bounded on every side: only http and https
// (also for redirects), a size cap checked on the announced length and while
// receiving, a connect timeout, a stall limit, a floor on the rate, an abort
// flag. Downloads are outside input; a fetch never waits longer or takes more
// than it was told.
#pragma once

#include "platform/base/cstring.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

struct FetchLimits {
    // Largest body accepted; a larger announced length is refused before the
    // body, a body that grows past it is cut off.
    std::int64_t maxBytes = 100 * 1024 * 1024;
    std::chrono::milliseconds connectTimeout{20000};
    // The fetch ends when no byte arrives for this long (waiting for the
    // response included).
    std::chrono::milliseconds stallTimeout{30000};
    // The fetch ends when fewer than minBytesPerSecond body bytes a second
    // arrived over the last rateWindow; the first window, counted from the
    // start, is the grace period for connecting and the headers. A server that
    // drips a byte now and then never trips the stall limit, but this. The
    // floor is far below any working link (a 9600 bit/s modem gives 1200).
    std::int64_t minBytesPerSecond = 1024;
    std::chrono::milliseconds rateWindow{60000};
    int maxRedirects = 5;
};

enum class FetchError {
    None,
    BadUrl,            // malformed, or a scheme other than http and https
    RefusedRedirect,   // a redirect to another scheme
    TooManyRedirects,
    Resolve,           // unknown host
    Connect,           // refused, unreachable, or the connect timeout passed
    Tls,               // handshake or certificate
    Stall,             // no byte for the stall limit
    TooSlow,           // the body arrived slower than the rate floor
    BadResponse,       // not an HTTP answer: no or a malformed status line, a header too long
    TooLarge,          // announced or received more than maxBytes
    HttpStatus,        // the final status is not 2xx; its body is not read
    Transfer,          // connection broken, body shorter than announced, bad framing
    Sink,              // the sink refused a block
    Aborted,           // the abort flag was raised
    Internal,          // libcurl could not be set up
};

struct FetchRequest {
    CString url;
    FetchLimits limits;
    CString userAgent = "Orvane";
    // Called on the fetching thread after each received block; total is the
    // announced length, -1 when none was announced.
    std::function<void(std::int64_t received, std::int64_t total)> progress;
    // When set, the body goes here block by block instead of into
    // FetchResult::bytes; returning false ends the fetch with FetchError::Sink.
    std::function<bool(const std::uint8_t* data, std::size_t size)> sink;
    // Polled at least every 100 ms; raising it ends the fetch with Aborted.
    const std::atomic<bool>* abort = nullptr;
};

struct FetchResult {
    FetchError error = FetchError::Internal;
    long status = 0;                 // final HTTP status, 0 when none arrived
    std::int64_t announced = -1;     // Content-Length of the final response, -1 when none
    std::int64_t received = 0;       // body bytes taken
    std::vector<std::uint8_t> bytes; // the body, when no sink was given
    CString reason;                  // readable reason of a failure, empty on success

    bool Ok() const { return error == FetchError::None; }
};

// Fetches request.url on the calling thread. Blocks until the body is complete
// or the fetch fails; thread-safe, any number may run at once.
FetchResult HttpFetch(const FetchRequest& request);

// Short English name of an error kind, for logs and reasons.
const char* FetchErrorName(FetchError error);
