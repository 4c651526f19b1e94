/*
 * Drives HttpFetch against a local CHttpTestServer and checks how each fetch ends. A parameterized
 * table sends one scripted response per case and compares the error, the status and, on success,
 * the body and byte counts. Separate tests cover refused schemes, a closed port, the size cap, the
 * headers of the GET, the sink and progress callbacks, the abort flag, and the stall and rate
 * limits. Every request is built by Request from ShortLimits, so limits differ only where a test
 * changes them. Some tests read the server's record of requests and body bytes sent, after
 * WaitIdle.
 */
#include "platform/net/httpfetch.h"

#include "tests/support/httptestserver.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Framing = HttpTestResponse::Framing;

namespace {

std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    // The i / 251 term shifts the sequence so it does not repeat every 256 bytes, as i * 131 alone
    // would; for example i = 1 gives 131 and i = 251 gives (32881 + 1) & 0xFF = 114.
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return s;
}

std::string Text(const FetchResult& r) { return std::string(r.bytes.begin(), r.bytes.end()); }

FetchLimits ShortLimits()
{
    FetchLimits limits;
    // A 64 KiB cap, which the 200 KiB kBig cases overrun on purpose.
    limits.maxBytes = 64 * 1024;
    limits.connectTimeout = 2000ms;
    limits.stallTimeout = 5000ms;  // loaded test machines pause threads for long
    // A finite redirect count is what lets the self-redirecting /loop end with TooManyRedirects.
    limits.maxRedirects = 3;
    return limits;
}

FetchRequest Request(const std::string& url, FetchLimits limits = ShortLimits())
{
    FetchRequest request;
    request.url = CString(url);
    request.limits = limits;
    return request;
}

// A port on which nobody listens.
int ClosedPort()
{
    // Binding with port 0, from the zeroed address, lets the system pick a free loopback port;
    // getsockname reads it back and close frees it, so nothing listens there when the fetch
    // connects.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

struct FetchCase {
    const char* name;
    HttpTestResponse response;
    FetchError error;
    long status;
    std::string body;            // expected bytes on success
    // Compared with the result's announced length on success; -1 is what a response without a
    // length, such as NoLength or Chunked, must report.
    std::int64_t announced = -1;
    // Defaults to the same stall limit as ShortLimits; the stall cases shorten it to end quickly.
    std::chrono::milliseconds stall = 5000ms;
};

// Lets gtest print a failing case by its name instead of dumping its fields.
void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

class FetchTable : public ::testing::TestWithParam<FetchCase> {};

TEST_P(FetchTable, EndsAsExpected)
{
    const FetchCase& c = GetParam();
    CHttpTestServer server;
    // Every case gets the same server, so the redirect cases can point at /ok, /loop or /http09.
    server.Serve("/file", c.response);
    server.Serve("/ok", HttpTestResponse::Ok("the target"));
    server.Serve("/loop", HttpTestResponse::Redirect("/loop"));
    server.Serve("/http09", HttpTestResponse::Raw("no status line\n"));

    FetchLimits limits = ShortLimits();
    limits.stallTimeout = c.stall;
    const FetchResult r = HttpFetch(Request(server.Url("/file"), limits));

    EXPECT_EQ(r.error, c.error) << FetchErrorName(r.error) << ": " << r.reason.GetString();
    EXPECT_EQ(r.status, c.status);
    // The reason must be empty exactly when the fetch succeeded.
    EXPECT_EQ(r.Ok(), r.reason.IsEmpty());
    // Body and byte counts are only checked on success, so the body of a failing case is never
    // compared.
    if (c.error == FetchError::None) {
        EXPECT_EQ(Text(r), c.body);
        EXPECT_EQ(r.received, static_cast<std::int64_t>(c.body.size()));
        EXPECT_EQ(r.announced, c.announced);
    }
}

// Takes the response by value and edits the copy; captureless lambdas convert to the function
// pointer.
HttpTestResponse With(HttpTestResponse r, void (*change)(HttpTestResponse&))
{
    change(r);
    return r;
}

const std::string kBig = Pattern(200 * 1024);
// 10 << 20 is 10485760 filler bytes in one header line, far past the 64 KiB cap.
const std::string kHugeHeaderLine = "HTTP/1.1 200 OK\r\nX-Filler: " + std::string(10 << 20, 'a') + "\r\n\r\nbody";

// RedirectFollowed announces 10, the length of "the target" served by /ok. Chunked sends 10000
// bytes in 777-byte chunks, 12 full ones and a last of 676. The 404 case carries a body that looks
// like a picture, and the expected empty body is never compared because a failed fetch skips the
// body check. Test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(
    Responses, FetchTable,
    ::testing::Values(
        FetchCase{"Length", HttpTestResponse::Ok("hello"), FetchError::None, 200, "hello", 5},
        FetchCase{"NoLength", HttpTestResponse::Ok("until close", Framing::Close), FetchError::None, 200, "until close"},
        FetchCase{"Chunked", With(HttpTestResponse::Ok(Pattern(10000), Framing::Chunked), [](HttpTestResponse& r) { r.chunkBytes = 777; }),
                  FetchError::None, 200, Pattern(10000)},
        FetchCase{"EmptyBody", HttpTestResponse::Status(204, ""), FetchError::None, 204, "", 0},
        FetchCase{"NotFoundBodyNotTaken", HttpTestResponse::Status(404, "\x89PNG not a picture"), FetchError::HttpStatus, 404, ""},
        FetchCase{"ServerError", HttpTestResponse::Status(500, "oops"), FetchError::HttpStatus, 500, ""},
        FetchCase{"RedirectFollowed", HttpTestResponse::Redirect("/ok"), FetchError::None, 200, "the target", 10},
        FetchCase{"RedirectLoop", HttpTestResponse::Redirect("/loop"), FetchError::TooManyRedirects, 302, ""},
        FetchCase{"RedirectToFtp", HttpTestResponse::Redirect("ftp://127.0.0.1/x"), FetchError::RefusedRedirect, 302, ""},
        FetchCase{"RedirectToFile", HttpTestResponse::Redirect("file:///etc/passwd"), FetchError::RefusedRedirect, 302, ""},
        FetchCase{"RedirectWithoutLocation", HttpTestResponse::Status(302, "nowhere"), FetchError::HttpStatus, 302, ""},
        FetchCase{"AnnouncedTooLarge", HttpTestResponse::Ok(kBig), FetchError::TooLarge, 200, ""},
        FetchCase{"UnannouncedTooLarge", HttpTestResponse::Ok(kBig, Framing::Close), FetchError::TooLarge, 200, ""},
        FetchCase{"ChunkedTooLarge", HttpTestResponse::Ok(kBig, Framing::Chunked), FetchError::TooLarge, 200, ""},
        FetchCase{"ShorterThanAnnounced", With(HttpTestResponse::Ok("short"), [](HttpTestResponse& r) { r.announcedLength = 50; }),
                  FetchError::Transfer, 200, ""},
        FetchCase{"StallBeforeResponse", With(HttpTestResponse::Ok("never"), [](HttpTestResponse& r) { r.stallBeforeResponse = true; }),
                  FetchError::Stall, 0, "", -1, 300ms},
        FetchCase{"StallMidBody", With(HttpTestResponse::Ok(Pattern(5000)), [](HttpTestResponse& r) { r.stallAfterBytes = 1000; }),
                  FetchError::Stall, 200, "", -1, 1500ms},  // long enough for the head on a loaded machine
        // Answers that are not HTTP: none of them is a redirect or our own failure.
        FetchCase{"Http09", HttpTestResponse::Raw("no status line, just bytes\n"), FetchError::BadResponse, 0, ""},
        FetchCase{"StatusOf2000", HttpTestResponse::Raw("HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\nhi"),
                  FetchError::BadResponse, 0, ""},
        FetchCase{"StatusOf20", HttpTestResponse::Raw("HTTP/1.1 20 OK\r\nContent-Length: 2\r\n\r\nhi"),
                  FetchError::BadResponse, 0, ""},
        FetchCase{"RedirectToHttp09", HttpTestResponse::Redirect("/http09"), FetchError::BadResponse, 302, ""},
        FetchCase{"HeaderLineOf10MB", HttpTestResponse::Raw(kHugeHeaderLine), FetchError::BadResponse, 0, ""}),
    [](const ::testing::TestParamInfo<FetchCase>& info) { return std::string(info.param.name); });

TEST(HttpFetch, RefusesOtherSchemesWithoutConnecting)
{
    // The list includes a URL with no scheme and an empty one; every one must fail as BadUrl with
    // a reason.
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://x", "127.0.0.1/x", ""}) {
        const FetchResult r = HttpFetch(Request(url));
        EXPECT_EQ(r.error, FetchError::BadUrl) << url;
        EXPECT_FALSE(r.reason.IsEmpty());
    }
}

TEST(HttpFetch, ClosedPortIsAConnectFailure)
{
    const FetchResult r = HttpFetch(Request("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x"));
    EXPECT_EQ(r.error, FetchError::Connect) << r.reason.GetString();
}

TEST(HttpFetch, SizeCapBoundsWhatTheServerSends)
{
    CHttpTestServer server;
    // 8 MiB, 128 times the cap, so any reading past the cap would show in the server's byte
    // counts.
    const std::string body = Pattern(8 * 1024 * 1024);
    server.Serve("/announced", HttpTestResponse::Ok(body));
    server.Serve("/unannounced", HttpTestResponse::Ok(body, Framing::Close));
    FetchLimits limits = ShortLimits();

    const FetchResult announced = HttpFetch(Request(server.Url("/announced"), limits));
    const FetchResult unannounced = HttpFetch(Request(server.Url("/unannounced"), limits));

    EXPECT_EQ(announced.error, FetchError::TooLarge);
    EXPECT_EQ(announced.received, 0);  // refused on the header, before the body
    EXPECT_EQ(announced.announced, static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(unannounced.error, FetchError::TooLarge);
    // Without a length the cap is only found while reading, so some body arrives, but never more
    // than maxBytes.
    EXPECT_LE(unannounced.received, limits.maxBytes);
    // Waits until the server is done with both connections, so BodyBytesSent is final before it is
    // read.
    ASSERT_TRUE(server.WaitIdle(5s));
    // Whatever the socket buffers on both sides took, far less than the body.
    EXPECT_LT(server.BodyBytesSent("/announced"), 4 * 1024 * 1024);
    EXPECT_LT(server.BodyBytesSent("/unannounced"), 4 * 1024 * 1024);
}

TEST(HttpFetch, SendsOneGetWithTheAgentAndNoCache)
{
    CHttpTestServer server;
    server.Serve("/a", HttpTestResponse::Ok("x"));
    FetchRequest request = Request(server.Url("/a"));
    request.userAgent = "AutoUpdateAgent";
    ASSERT_TRUE(HttpFetch(request).Ok());

    const std::vector<HttpTestRequest> requests = server.Requests();
    // Exactly one request must reach the server for one fetch.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/a");
    // operator[] yields an empty string for a missing header, so the two comparisons fail cleanly
    // when a header was not sent.
    std::map<std::string, std::string> headers(requests[0].headers.begin(), requests[0].headers.end());
    EXPECT_EQ(headers["User-Agent"], "AutoUpdateAgent");
    EXPECT_EQ(headers["Cache-Control"], "no-cache");
    EXPECT_EQ(headers.count("Accept-Encoding"), 0u);  // byte counts must be the body's own
}

TEST(HttpFetch, ProgressAndSinkSeeEveryBlockInOrder)
{
    CHttpTestServer server;
    const std::string body = Pattern(300 * 1024);
    server.Serve("/big", HttpTestResponse::Ok(body));
    FetchLimits limits = ShortLimits();
    limits.maxBytes = body.size();  // the cap is inclusive
    FetchRequest request = Request(server.Url("/big"), limits);
    std::string sunk;
    std::vector<std::int64_t> seen;
    // Returning true lets the fetch go on after each block.
    request.sink = [&](const std::uint8_t* data, size_t size) {
        sunk.append(reinterpret_cast<const char*>(data), size);
        return true;
    };
    request.progress = [&](std::int64_t received, std::int64_t total) {
        // The total handed to progress is the announced length, 300 KiB here.
        EXPECT_EQ(total, static_cast<std::int64_t>(body.size()));
        seen.push_back(received);
    };

    const FetchResult r = HttpFetch(request);

    ASSERT_TRUE(r.Ok()) << r.reason.GetString();
    // With a sink the result keeps no bytes of its own.
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_EQ(sunk, body);
    ASSERT_FALSE(seen.empty());
    // Received counts may repeat but never go down, and the last must equal the whole body.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), static_cast<std::int64_t>(body.size()));
}

TEST(HttpFetch, RefusingSinkEndsTheFetch)
{
    CHttpTestServer server;
    server.Serve("/a", HttpTestResponse::Ok(Pattern(50000)));
    FetchRequest request = Request(server.Url("/a"));
    // The first block is refused, so the fetch ends with Sink and counts none of the refused bytes
    // as received.
    request.sink = [](const std::uint8_t*, size_t) { return false; };
    const FetchResult r = HttpFetch(request);
    EXPECT_EQ(r.error, FetchError::Sink);
    EXPECT_EQ(r.received, 0);
}

TEST(HttpFetch, AbortFlagStopsATricklingTransfer)
{
    CHttpTestServer server;
    HttpTestResponse slow = HttpTestResponse::Ok(Pattern(1000));
    slow.trickleBytes = 10;
    slow.trickleInterval = 50ms;  // 5 s in all
    server.Serve("/slow", slow);
    // Atomic because HttpFetch reads the flag through the pointer while the progress callback sets
    // it.
    std::atomic<bool> abort{false};
    FetchRequest request = Request(server.Url("/slow"));
    request.abort = &abort;
    std::atomic<int> calls{0};
    request.progress = [&](std::int64_t, std::int64_t) {
        // The third progress call raises the flag; the test expects at least 30 bytes by then,
        // three blocks of 10, and well short of the 1000.
        if (++calls == 3) abort = true;
    };

    const FetchResult r = HttpFetch(request);

    EXPECT_EQ(r.error, FetchError::Aborted);
    EXPECT_GE(r.received, 30);
    EXPECT_LT(r.received, 1000);
    EXPECT_TRUE(server.WaitIdle(5s));  // the connection was dropped, not left open
}

TEST(HttpFetch, TrickleSlowerThanStallLimitOverallStillCompletes)
{
    // The stall limit is about silence, not speed: a slow but steady body arrives.
    CHttpTestServer server;
    HttpTestResponse slow = HttpTestResponse::Ok(Pattern(200));
    slow.trickleBytes = 40;
    slow.trickleInterval = 400ms;  // 2 s in all, longer than the stall limit
    server.Serve("/slow", slow);
    FetchLimits limits = ShortLimits();
    // 1500 ms of allowed silence is longer than the 400 ms gap between blocks but shorter than the
    // 2 s the whole body takes.
    limits.stallTimeout = 1500ms;
    const FetchResult r = HttpFetch(Request(server.Url("/slow"), limits));
    ASSERT_TRUE(r.Ok()) << r.reason.GetString();
    EXPECT_EQ(Text(r), Pattern(200));
}

// A server that sends a little now and then never goes silent for the stall
// limit; the rate floor ends it within about a window.
TEST(HttpFetch, DrippingServersEndWithTheRateReason)
{
    CHttpTestServer server;
    HttpTestResponse body = HttpTestResponse::Ok(Pattern(100000));
    body.trickleBytes = 1;
    body.trickleInterval = 50ms;
    HttpTestResponse fastThenDrip = body;  // a good start does not buy a long drip
    // The first 60000 bytes go at full speed and the rest drips, so the rate must be judged over
    // the window rather than from the start.
    fastThenDrip.trickleAfter = 60000;
    std::string lines = "HTTP/1.1 200 OK\r\n";
    // 10000 header lines sent one byte every 50 ms, 20 bytes a second, so the head itself is too
    // slow to finish.
    for (int i = 0; i < 10000; ++i) lines += "X-Line: " + std::to_string(i) + "\r\n";
    HttpTestResponse head = HttpTestResponse::Raw(lines);
    head.trickleBytes = 1;
    head.trickleInterval = 50ms;
    // An interim 100 response repeated every 50 ms keeps bytes coming while the real head never
    // arrives.
    HttpTestResponse interim = HttpTestResponse::Raw("HTTP/1.1 100 Continue\r\n\r\n");
    interim.repeatRaw = true;
    interim.trickleInterval = 50ms;
    server.Serve("/body", body);
    server.Serve("/fastthendrip", fastThenDrip);
    server.Serve("/head", head);
    server.Serve("/continue", interim);

    FetchLimits limits = ShortLimits();
    // Raised to 1 MiB so the 100000-byte bodies cannot end as TooLarge before the rate floor is
    // reached.
    limits.maxBytes = 1 << 20;
    // A floor of 1000 bytes a second measured over a one-second window; every path here sends far
    // less than that.
    limits.minBytesPerSecond = 1000;
    limits.rateWindow = 1000ms;
    for (const char* path : {"/body", "/fastthendrip", "/head", "/continue"}) {
        SCOPED_TRACE(path);
        const auto started = std::chrono::steady_clock::now();
        const FetchResult r = HttpFetch(Request(server.Url(path), limits));
        EXPECT_EQ(r.error, FetchError::TooSlow) << FetchErrorName(r.error) << ": " << r.reason.GetString();
        // The reason text must name the floor as a number of bytes a second.
        EXPECT_NE(r.reason.Find("1000 bytes a second"), -1) << r.reason.GetString();
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);  // a second or two unloaded
    }
    EXPECT_TRUE(server.WaitIdle(5s));  // every connection was dropped
}

TEST(HttpFetch, ASteadyTransferAboveTheFloorCompletes)
{
    CHttpTestServer server;
    HttpTestResponse steady = HttpTestResponse::Ok(Pattern(60000));
    steady.trickleBytes = 2000;
    // 20000 bytes a second is twenty times the floor, and 60000 bytes stay under the 64 KiB cap.
    steady.trickleInterval = 100ms;  // 20000 bytes a second for 3 s
    server.Serve("/steady", steady);
    FetchLimits limits = ShortLimits();
    limits.minBytesPerSecond = 1000;
    limits.rateWindow = 1000ms;
    const FetchResult r = HttpFetch(Request(server.Url("/steady"), limits));
    ASSERT_TRUE(r.Ok()) << r.reason.GetString();
    EXPECT_EQ(Text(r), Pattern(60000));
}

}  // namespace
