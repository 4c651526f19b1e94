// "下载图像" against a loopback server: what becomes a document, every way a
// transfer fails and the one message it shows, aborting a slow transfer, a
// multi-frame picture, and addresses taken as they stand.
#include "tests/app/acquire/acquiretestsupport.h"

#include "app/acquire/urldownloaddlg.h"
#include "platform/image/faceimagegif.h"
#include "platform/image/imagefile.h"
#include "tests/support/httptestserver.h"

#include <QLineEdit>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;
using Framing = HttpTestResponse::Framing;

// Encodes the picture into an in-memory file in the given format and copies its bytes into a
// string that can serve as a response body. A failed encode fails the test through EXPECT_TRUE,
// but the bytes are still returned.
std::string Encoded(CFaceImage& picture, int type)
{
    CImageMemFile file;
    file.Open();
    EXPECT_TRUE(picture.Encode(&file, type));
    return std::string(reinterpret_cast<const char*>(file.GetBuffer(false)), static_cast<size_t>(file.Size()));
}

// Builds a five-frame GIF of 16×12 8-bit frames, with frame i cleared to i*40 (0, 40, 80, 120,
// 160). AnAnimationAsksAndOpensEveryFrame tells each opened frame apart by the red of its pixel
// (0, 0).
std::string FiveFrameGif()
{
    CFaceImage frames[5];
    // pages points into frames, so both arrays must stay alive until Encode has returned.
    CFaceImage* pages[5];
    for (int i = 0; i < 5; ++i) {
        frames[i].Create(16, 12, 8);
        frames[i].Clear(static_cast<std::uint8_t>(i * 40));
        pages[i] = &frames[i];
    }
    CImageMemFile file;
    file.Open();
    CFaceImageGIF writer;
    EXPECT_TRUE(writer.Encode(&file, pages, 5));
    return std::string(reinterpret_cast<const char*>(file.GetBuffer(false)), static_cast<size_t>(file.Size()));
}

// Short limits, so failures come within a test's patience.
FetchLimits TestLimits()
{
    FetchLimits limits;
    limits.connectTimeout = 2s;
    limits.stallTimeout = 1s;
    // With a 100 bytes-a-second floor, the drip case (1 byte every 50 ms, 20 bytes a second) fails
    // as too slow. The trickling case (200 bytes every 50 ms, 4000 bytes a second) stays above the
    // floor.
    limits.minBytesPerSecond = 100;
    limits.rateWindow = 1500ms;  // longer than the stall limit, so silence stays a stall
    return limits;
}

// answer stays -1 unless the modal hook ran; otherwise it is IDOK or IDCANCEL as the dialog ended.
// documents and messages hold only what appeared during one Download call.
struct Outcome {
    int answer = -1;
    std::vector<CDocument*> documents;  // made by the command
    std::vector<std::string> messages;
};

class DownloadTest : public ::testing::Test {
protected:
    // "下载图像" with the address typed and "下载" pressed; during() acts
    // while the transfer runs.
    Outcome Download(const std::string& url, FetchLimits limits = TestLimits(),
                     const std::function<void(CUrlDownloadDlg&)>& during = {})
    {
        Outcome out;
        // The hook stands in for the dialog's modal run. It applies the limits, types the address,
        // presses the button, lets during() act, then waits up to 30 s for the dialog to be idle.
        // So SendCommand returns only after the transfer has ended, and the earlier hook is put
        // back straight after.
        auto previous = CUrlDownloadDlg::SetModalHook([&](CUrlDownloadDlg& dialog) {
            dialog.m_limits = limits;
            dialog.UrlEdit()->setText(QString::fromStdString(url));
            dialog.DownloadButton()->click();
            if (during)
                during(dialog);
            WaitUntil([&] { return dialog.IsIdle(); }, 30000);
            // The assignment records the answer in out and also hands it back to the command as
            // the dialog's result.
            return out.answer = dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
        // Both counts are taken before the command, so the slices below keep only the documents
        // and messages this download produced.
        const size_t before = world.Documents().size();
        const size_t messages = world.messages.size();
        world.Frame()->SendCommand(ID_DOWNLOAD_FROM_URL);
        CUrlDownloadDlg::SetModalHook(previous);
        Pump();
        const std::vector<CDocument*> docs = world.Documents();
        // The offsets are cast to a signed type because iterator arithmetic uses the vector's
        // signed difference type.
        out.documents.assign(docs.begin() + static_cast<long>(before), docs.end());
        out.messages.assign(world.messages.begin() + static_cast<long>(messages), world.messages.end());
        return out;
    }
    // Returns nullptr when i is past the end or the document is not a CDemoDoc. Callers therefore
    // assert on the count before dereferencing.
    CDemoDoc* Doc(const Outcome& o, size_t i = 0) const
    {
        return i < o.documents.size() ? dynamic_cast<CDemoDoc*>(o.documents[i]) : nullptr;
    }

    AcquireWorld world;
    CHttpTestServer server;
};

// rfind starting at position 0 can only match at the start, so this is a prefix test. An empty
// prefix always matches.
bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.rfind(prefix, 0) == 0;
}
}  // namespace

TEST_F(DownloadTest, APictureBecomesADocumentTitledWithItsAddress)
{
    std::unique_ptr<CFaceImage> source = Gradient(40, 30);
    const std::string png = Encoded(*source, FORMAT_PNG);
    struct Case {
        const char* path;
        HttpTestResponse response;
    };
    // The cases are the three ways the server can frame a body (announced length, closed
    // connection, chunked), a redirect, and names with no extension or the wrong one. Each must
    // give the same pixels, titled with the address typed rather than the redirect's target.
    const Case cases[] = {
        {"/length.png", HttpTestResponse::Ok(png, Framing::Length)},
        {"/close.png", HttpTestResponse::Ok(png, Framing::Close)},
        {"/chunked.png", HttpTestResponse::Ok(png, Framing::Chunked)},
        {"/moved.png", HttpTestResponse::Redirect(server.Url("/length.png"))},
        {"/noextension", HttpTestResponse::Ok(png)},  // the kit recognises it
        {"/wrong.jpg", HttpTestResponse::Ok(png)},    // likewise, despite the name
    };
    // Every path is served before any download, because /moved.png redirects to /length.png.
    for (const Case& c : cases)
        server.Serve(c.path, c.response);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string url = server.Url(c.path);
        Outcome o = Download(url);
        EXPECT_EQ(o.answer, IDOK);
        EXPECT_TRUE(o.messages.empty());
        ASSERT_EQ(o.documents.size(), 1u);
        ASSERT_TRUE(Doc(o)->HasPicture());
        EXPECT_TRUE(SamePixels(*Doc(o)->GetPicture(), *source));
        EXPECT_EQ(Doc(o)->GetTitle(), url);
    }

    // No dot anywhere in the address: still recognised from the content.
    const std::string dotless = "http://localhost:" + std::to_string(server.Port()) + "/noextension";
    Outcome o = Download(dotless);
    ASSERT_EQ(o.documents.size(), 1u);
    EXPECT_TRUE(Doc(o)->HasPicture());
    EXPECT_EQ(Doc(o)->GetTitle(), dotless);

    // Bytes the kit cannot read: a document without a picture.
    server.Serve("/text.png", HttpTestResponse::Ok("not a picture at all"));
    // Undecodable bytes still make exactly one document; it simply has no picture.
    o = Download(server.Url("/text.png"));
    ASSERT_EQ(o.documents.size(), 1u);
    EXPECT_FALSE(Doc(o)->HasPicture());
}

TEST_F(DownloadTest, EveryFailureShowsOneMessageAndMakesNothing)
{
    CFaceImage small;
    small.Create(8, 8, 24);
    const std::string png = Encoded(small, FORMAT_PNG);
    // A 4 MiB body (4 << 20 = 4,194,304 bytes) cannot finish before the limits strike. At one byte
    // per 50 ms, the drip would take about 58 hours.
    const std::string big(4 << 20, 'x');
    HttpTestResponse stallFirst = HttpTestResponse::Ok(png);
    stallFirst.stallBeforeResponse = true;
    HttpTestResponse stallMidway = HttpTestResponse::Ok(big);
    stallMidway.stallAfterBytes = 1000;
    server.Serve("/missing.png", HttpTestResponse::Status(404, png));
    server.Serve("/toftp.png", HttpTestResponse::Redirect("ftp://127.0.0.1/picture.png"));
    server.Serve("/tofile.png", HttpTestResponse::Redirect("file:///etc/hostname"));
    server.Serve("/stall.png", stallFirst);
    server.Serve("/stallmidway.png", stallMidway);
    HttpTestResponse drip = HttpTestResponse::Ok(big);
    drip.trickleBytes = 1;
    drip.trickleInterval = 50ms;
    server.Serve("/drip.png", drip);
    // A 100 Continue that repeats every 50 ms never reaches a final status. The case list expects
    // the same "bytes a second" reason as the drip, so endless interim headers count as a body
    // arriving too slowly.
    HttpTestResponse interim = HttpTestResponse::Raw("HTTP/1.1 100 Continue\r\n\r\n");
    interim.repeatRaw = true;
    interim.trickleInterval = 50ms;
    server.Serve("/continue.png", interim);
    // PNG bytes with no status line or headers before them.
    server.Serve("/http09.png", HttpTestResponse::Raw(png));
    server.Serve("/status2000.png", HttpTestResponse::Raw("HTTP/1.1 2000 OK\r\nContent-Length: 3\r\n\r\nabc"));
    // A single header line of 10 MiB (10 << 20) comes before the body.
    server.Serve("/hugeheader.png", HttpTestResponse::Raw("HTTP/1.1 200 OK\r\nX-Filler: " + std::string(10 << 20, 'a') +
                                                          "\r\n\r\n" + png));

    const char* const kDownload = "An error occurred while downloading the file\n";
    const char* const kConnect = "cannot connect to remote server\n";
    const char* const kTooSlow = "bytes a second";
    struct Case {
        std::string url;
        const char* message;
        // An empty reason is found at position 0 of any message, so the check on reason passes for
        // cases that name none.
        const char* reason = "";
    };
    // A redirect to ftp or file gives the download message. An ftp address typed directly, or a
    // port with no listener, gives the connect message instead.
    const Case cases[] = {
        {server.Url("/drip.png"), kDownload, kTooSlow},
        {server.Url("/continue.png"), kDownload, kTooSlow},
        {server.Url("/http09.png"), kDownload},
        {server.Url("/status2000.png"), kDownload},
        {server.Url("/hugeheader.png"), kDownload},
        {server.Url("/missing.png"), kDownload},
        {server.Url("/toftp.png"), kDownload},
        {server.Url("/tofile.png"), kDownload},
        {server.Url("/stall.png"), kDownload},
        {server.Url("/stallmidway.png"), kDownload},
        {"ftp://127.0.0.1/picture.png", kConnect},
        {"http://127.0.0.1:1/picture.png", kConnect},  // nothing listens there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto started = std::chrono::steady_clock::now();
        Outcome o = Download(c.url);
        // Every failure must end within 10 s. That is well above the test limits of 2 s to
        // connect, 1 s of silence and a 1.5 s rate window.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
        EXPECT_EQ(o.answer, IDCANCEL);
        EXPECT_TRUE(o.documents.empty());
        ASSERT_EQ(o.messages.size(), 1u);
        EXPECT_TRUE(StartsWith(o.messages[0], c.message)) << o.messages[0];
        // The message must be longer than its fixed opening, so some reason text follows it.
        EXPECT_GT(o.messages[0].size(), std::string(c.message).size()) << "the reason follows";
        EXPECT_NE(o.messages[0].find(c.reason), std::string::npos) << o.messages[0];
    }
}

TEST_F(DownloadTest, TheSizeCapHoldsForAnnouncedAndUnannouncedBodies)
{
    FetchLimits capped = TestLimits();
    // A 64 KiB cap set against an 8 MiB body (8 << 20); the same cap must hold whether or not the
    // length is announced.
    capped.maxBytes = 64 * 1024;
    const std::string big(8 << 20, 'x');
    server.Serve("/announced.png", HttpTestResponse::Ok(big, Framing::Length));
    server.Serve("/unannounced.png", HttpTestResponse::Ok(big, Framing::Close));
    for (const char* path : {"/announced.png", "/unannounced.png"}) {
        SCOPED_TRACE(path);
        Outcome o = Download(server.Url(path), capped);
        EXPECT_TRUE(o.documents.empty());
        ASSERT_EQ(o.messages.size(), 1u);
        EXPECT_TRUE(StartsWith(o.messages[0], "An error occurred while downloading the file\n"));
        // The server must go idle before its count is read. The 4 MiB bound is half the body,
        // which leaves room for socket buffering beyond the 64 KiB cap.
        server.WaitIdle(5s);
        // The transfer stopped at the cap, give or take the sockets' buffers.
        EXPECT_LT(server.BodyBytesSent(path), 4 << 20);
    }
}

TEST_F(DownloadTest, ATricklingTransferShowsProgressAndClosingAbortsIt)
{
    // 40000 bytes at 200 bytes per 50 ms makes 200 chunks, the ten seconds of sending that the
    // comment below relies on.
    HttpTestResponse slow = HttpTestResponse::Ok(std::string(40000, 'x'));
    slow.trickleBytes = 200;
    slow.trickleInterval = 50ms;
    server.Serve("/slow.png", slow);
    QStringList statuses;
    std::chrono::steady_clock::duration aborting{};
    Outcome o = Download(server.Url("/slow.png"), TestLimits(), [&](CUrlDownloadDlg& dialog) {
        // Each distinct status is recorded as it changes, and the wait ends once four have been
        // seen. By then the transfer is past connecting and into progress updates.
        WaitUntil([&] {
            if (statuses.isEmpty() || statuses.back() != dialog.GetStatus())
                statuses << dialog.GetStatus();
            return statuses.size() >= 4;
        });
        // Responsive meanwhile: the window's close is taken at once.
        dialog.close();
        // close() takes effect at once: the status reads "Aborting transfer..." and Cancel is
        // disabled before the dialog goes idle.
        EXPECT_EQ(dialog.GetStatus(), "Aborting transfer...");
        EXPECT_FALSE(dialog.CancelButton()->isEnabled());
        const auto asked = std::chrono::steady_clock::now();
        WaitUntil([&] { return dialog.IsIdle(); });
        aborting = std::chrono::steady_clock::now() - asked;
    });
    ASSERT_GE(statuses.size(), 4);
    EXPECT_EQ(statuses[0], "Connecting to site...");
    // Progress statuses end with the total, here the announced 40000.
    EXPECT_TRUE(statuses.back().endsWith("/40000")) << statuses.back().toStdString();
    // The abort is taken at the transfer's next turn, not at its end: the
    // server, whose trickle takes ten seconds whatever the machine's load,
    // was cut off midway. Tens of milliseconds unloaded; the time bound
    // leaves room for a loaded machine and still ends before the body would.
    EXPECT_TRUE(server.WaitIdle(5s));
    EXPECT_LT(server.BodyBytesSent("/slow.png"), 40000);
    EXPECT_LT(aborting, 5s);
    EXPECT_EQ(o.answer, IDCANCEL);
    EXPECT_TRUE(o.documents.empty());
    EXPECT_TRUE(o.messages.empty());

    // "取消" aborts too; a server that announces no length shows a total of 0.
    HttpTestResponse unannounced = slow;
    unannounced.framing = Framing::Close;
    server.Serve("/slowclose.png", unannounced);
    QString shown;
    o = Download(server.Url("/slowclose.png"), TestLimits(), [&](CUrlDownloadDlg& dialog) {
        // The wait is for a status whose total is 0 but whose received count is not 0. That way
        // Cancel is clicked in the middle of the transfer.
        WaitUntil([&] { return dialog.GetStatus().endsWith("/0") && !dialog.GetStatus().startsWith("0/"); });
        shown = dialog.GetStatus();
        dialog.CancelButton()->click();
    });
    EXPECT_TRUE(shown.endsWith("/0")) << shown.toStdString();
    EXPECT_EQ(o.answer, IDCANCEL);
    EXPECT_TRUE(o.messages.empty());
}

TEST_F(DownloadTest, AnAnimationAsksAndOpensEveryFrame)
{
    server.Serve("/five.gif", HttpTestResponse::Ok(FiveFrameGif()));
    const std::string url = server.Url("/five.gif");
    // The "Read all?" box is answered with boxAnswer. IDOK opens every frame, and the later
    // IDCANCEL leaves only the first.
    world.boxAnswer = IDOK;
    Outcome o = Download(url);
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_EQ(o.messages[0], "File with 5 images. Read all?");
    ASSERT_EQ(o.documents.size(), 5u);
    EXPECT_EQ(Doc(o)->GetTitle(), url);
    for (size_t i = 1; i < 5; ++i) {
        // Frames after the first get their 1-based number appended: the fifth frame (i = 4) is
        // titled url + " (5)".
        EXPECT_EQ(Doc(o, i)->GetTitle(), url + " (" + std::to_string(i + 1) + ")");
        ASSERT_TRUE(Doc(o, i)->HasPicture());
        // The red of pixel (0, 0) must equal the i*40 that FiveFrameGif cleared frame i to.
        EXPECT_EQ(Doc(o, i)->GetPicture()->GetPixelColor(0, 0, false).rgbRed, i * 40) << "frame " << i;
    }

    world.boxAnswer = IDCANCEL;
    o = Download(url);
    EXPECT_EQ(o.documents.size(), 1u);
}

TEST_F(DownloadTest, AnAddressIsTakenAsItStands)
{
    CFaceImage small;
    small.Create(8, 8, 24);
    const std::string png = Encoded(small, FORMAT_PNG);
    // The path contains printf-style conversions. The download must succeed and the title must
    // equal the address exactly as typed.
    server.Serve("/a%s%n%d.png", HttpTestResponse::Ok(png));
    const std::string url = server.Url("/a%s%n%d.png");
    Outcome o = Download(url);
    ASSERT_EQ(o.documents.size(), 1u) << (o.messages.empty() ? "" : o.messages[0]);
    EXPECT_EQ(Doc(o)->GetTitle(), url);

    // An empty address: "下载" does nothing and the dialog stays.
    bool stayed = false;
    // This hook presses Download with nothing typed. It checks that the dialog is still idle with
    // an empty status and an enabled button, then cancels the dialog itself.
    auto previous = CUrlDownloadDlg::SetModalHook([&](CUrlDownloadDlg& dialog) {
        dialog.DownloadButton()->click();
        stayed = dialog.IsIdle() && dialog.GetStatus().isEmpty() && dialog.DownloadButton()->isEnabled();
        dialog.CancelButton()->click();
        return dialog.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    const size_t before = world.Documents().size();
    world.Frame()->SendCommand(ID_DOWNLOAD_FROM_URL);
    CUrlDownloadDlg::SetModalHook(previous);
    EXPECT_TRUE(stayed);
    // The cancelled dialog adds no document.
    EXPECT_EQ(world.Documents().size(), before);
}
