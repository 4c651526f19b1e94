// The helper's messages as outside input: a length, count or number out of
// bounds and a message cut short are refused, never trusted.
#include "platform/scan/scanmessages.h"
#include "platform/scan/scanprotocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;

struct SocketPair {
    // A connected local stream pair. Each channel owns one end through Reset, and the descriptors
    // are not inherited by started processes.
    SocketPair()
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        a.Reset(fds[0]);
        b.Reset(fds[1]);
    }
    // Writes bytes straight to b's descriptor, bypassing message framing, so the tests can send
    // hand-made headers.
    void Raw(const void* data, std::size_t size) { ASSERT_EQ(write(b.Fd(), data, size), static_cast<ssize_t>(size)); }
    CScanChannel a, b;
};
}  // namespace

TEST(ScanProtocol, OptionsAndFramesCrossTheSocketWhole)
{
    SocketPair pair;
    std::vector<ScanOption> options(2);
    options[0] = {"mode", "Scan mode", false, {"Gray", "Color"}, 0, 0, 0, "Gray"};
    // An option with no choices, a range up to 1200 and a fractional step of 0.5 must arrive
    // unchanged.
    options[1] = {"resolution", "Scan resolution", true, {}, 1, 1200, 0.5, "100"};
    CScanMessage sent(ScanProtocol::Opened);
    PutOptions(sent, options);
    // An unknown height of -1 and a frame that is not last must survive the trip.
    ScanFrame frame{ScanFrame::Rgb, false, 942, 314, -1, 16};
    PutFrame(sent, frame);
    ASSERT_TRUE(pair.b.Send(sent, 1s));

    CScanMessage got;
    ASSERT_EQ(pair.a.Receive(got, 1s), CScanChannel::Got);
    EXPECT_EQ(got.Type(), ScanProtocol::Opened);
    std::vector<ScanOption> read;
    ScanFrame f;
    ASSERT_TRUE(GetOptions(got, read));
    ASSERT_TRUE(GetFrame(got, f));
    // Options and then the frame are read in the order they were put, and together they use the
    // whole payload.
    EXPECT_TRUE(got.AtEnd());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].choices, options[0].choices);
    EXPECT_EQ(read[1].max, 1200);
    EXPECT_EQ(read[1].step, 0.5);
    EXPECT_EQ(f.bytesPerLine, 942);
    EXPECT_EQ(f.lines, -1);
    EXPECT_FALSE(f.lastFrame);

    // Nothing more: a bounded wait ends in time.
    EXPECT_EQ(pair.a.Receive(got, 50ms), CScanChannel::Timeout);
    pair.b.Close();
    EXPECT_EQ(pair.a.Receive(got, 1s), CScanChannel::Gone);
}

TEST(ScanProtocol, FieldsOutOfBoundsAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        CScanMessage message;
    };
    std::vector<Case> cases;
    // Each message starts with a device count followed by texts; each case breaks one rule of that
    // layout.
    cases.push_back({"device count beyond the bound", CScanMessage(1).PutInt(ScanProtocol::kMaxCount + 1)});
    cases.push_back({"negative count", CScanMessage(1).PutInt(-1)});
    cases.push_back({"count larger than what follows", CScanMessage(1).PutInt(3).PutText("a").PutText("b")});
    // The second int is taken as a text length of 1000 with no bytes behind it.
    cases.push_back({"text longer than the message", CScanMessage(1).PutInt(1).PutInt(1000)});
    cases.push_back({"text beyond the bound", CScanMessage(1).PutInt(1).PutInt(ScanProtocol::kMaxText + 1)});
    // Four texts for one device, the first of them empty.
    cases.push_back({"device without a name",
                     CScanMessage(1).PutInt(1).PutText("").PutText("v").PutText("m").PutText("t")});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScanDevice> devices;
        EXPECT_FALSE(GetDevices(c.message, devices));
    }

    CScanMessage numbers(1);
    numbers.PutInt(1).PutText("resolution").PutText("R").PutInt(1).PutInt(0).PutNumber(nan).PutNumber(1).PutNumber(
        0).PutText("1");
    std::vector<ScanOption> options;
    EXPECT_FALSE(GetOptions(numbers, options)) << "a number that is not finite";
    CScanMessage reversed(1);
    reversed.PutInt(1).PutText("resolution").PutText("R").PutInt(1).PutInt(0).PutNumber(5).PutNumber(1).PutNumber(
        0).PutText("1");
    EXPECT_FALSE(GetOptions(reversed, options)) << "a range whose end lies before its start";
    CScanMessage frame(1);
    // The third field, bytes per line, is 2^40.
    frame.PutInt(0).PutInt(1).PutInt(1LL << 40).PutInt(1).PutInt(1).PutInt(8);
    ScanFrame f;
    EXPECT_FALSE(GetFrame(frame, f)) << "a line length beyond int";
}

TEST(ScanProtocol, AnAnnouncedLengthBeyondTheBoundIsMalformed)
{
    SocketPair pair;
    // A header is two 32-bit words, the type and then the payload length; one byte over
    // kMaxPayload must be answered as Malformed.
    const std::uint32_t header[2] = {ScanProtocol::Data, static_cast<std::uint32_t>(ScanProtocol::kMaxPayload + 1)};
    pair.Raw(header, sizeof header);
    CScanMessage got;
    EXPECT_EQ(pair.a.Receive(got, 1s), CScanChannel::Malformed);

    // Half a message, then silence: a bounded wait, not a hang.
    SocketPair half;
    // The header announces 100 payload bytes but none follow, so the 100 ms wait ends as Timeout.
    const std::uint32_t partial[2] = {ScanProtocol::Data, 100};
    half.Raw(partial, sizeof partial);
    EXPECT_EQ(half.a.Receive(got, 100ms), CScanChannel::Timeout);
}
