// The real scanner helper and a driver of the tests' own that sends more
// lines than it announced, sends nothing at all, or starts a process of its
// own that holds the helper's descriptors: each scan ends with the page or
// on time with its reason, the next scan works, and no process is left.
#include "platform/scan/scanner.h"

#include "tests/platform/scan/scantestdevice.h"
#include "tests/platform/scan/scantestprocesses.h"
#include "tests/support/testtempdir.h"

#include <sane/sane.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* const kNoAnswer = "扫描仪驱动没有响应，已被停止";
const char* const kGone = "扫描仪驱动意外退出";
const char* const kKeptSending = "The scanner kept sending past the end of the page";

class ScanDriverTest : public ScannerFixture {
protected:
    void SetUp() override
    {
        UseOwnTestDriver(m_childFile);
        StartScanner();
    }
    void TearDown() override
    {
        ScannerFixture::TearDown();
        // A failed test leaves no process behind either.
        for (pid_t child : m_children)
            if (!ProcessEnded(child))
                kill(child, SIGKILL);
    }

    // Opens the device and scans a page; the scan's end (status -1 when
    // none came in time).
    ScanEvent Scan(const char* device, std::chrono::seconds limit = 60s)
    {
        scanner->Open(device);
        EXPECT_TRUE(log.Next(ScanEvent::Opened)) << device;
        scanner->Scan({});
        std::optional<ScanEvent> end = log.Next(ScanEvent::ScanEnded, limit);
        if (end)
            return *end;
        ScanEvent none;
        none.status = -1;
        none.text = "no end";
        return none;
    }
    // The process the driver started last; -1 when it started none.
    pid_t DriverChild()
    {
        std::ifstream in(m_childFile);
        pid_t pid = -1;
        if (!(in >> pid))
            return -1;
        std::filesystem::remove(m_childFile);
        m_children.push_back(pid);
        return pid;
    }
    // A well-behaved scan: its 50 lines.
    void ExpectTheNextScanWorks()
    {
        CScanHelperProcess::SetCommand({ScanHelperProgram()});
        const int pages = log.Count(ScanEvent::Page);
        const ScanEvent next = Scan("orvtest:page");
        EXPECT_EQ(next.status, 0) << next.text;
        EXPECT_EQ(log.Count(ScanEvent::Page), pages + 1);
    }

private:
    const std::string m_childFile = TestTempDir() + "/orvtest-child";
    std::vector<pid_t> m_children;
};

// The driver's page: 64 x 50 grey, line y of value 4 * y.
::testing::AssertionResult IsTheAnnouncedPage(const std::optional<ScanEvent>& page)
{
    if (!page || !page->picture)
        return ::testing::AssertionFailure() << "no page";
    const CFaceImage& p = *page->picture;
    if (p.GetWidth() != 64 || p.GetHeight() != 50 || p.GetBpp() != 8)
        return ::testing::AssertionFailure() << p.GetWidth() << " x " << p.GetHeight() << " x " << p.GetBpp();
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 64; ++x)
            if (p.GetPixelColor(x, 49 - y, false).rgbRed != 4 * y)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    return ::testing::AssertionSuccess();
}
}  // namespace

TEST_F(ScanDriverTest, AFrameThatRunsPastItsLinesGivesThePageOfTheAnnouncedOnes)
{
    struct Case {
        const char* device;
        bool ends;  // the driver ends the frame by itself
    };
    const Case cases[] = {{"orvtest:extra53", true}, {"orvtest:extra150", true}, {"orvtest:endless", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const auto asked = Clock::now();
        const ScanEvent end = Scan(c.device);
        if (c.ends) {
            EXPECT_EQ(end.status, 0) << end.text;
        } else {
            // Stopped a few seconds after its page; the bound leaves margin
            // for a loaded machine.
            EXPECT_LT(Clock::now() - asked, 30s);
            EXPECT_EQ(end.status, SANE_STATUS_IO_ERROR);
            EXPECT_EQ(end.text, kKeptSending);
        }
        EXPECT_EQ(end.page, 1);
        EXPECT_TRUE(IsTheAnnouncedPage(log.Next(ScanEvent::Page, 0s)));
        ExpectTheNextScanWorks();
        EXPECT_TRUE(IsTheAnnouncedPage(log.Next(ScanEvent::Page, 0s)));
        EXPECT_EQ(RunningHelpers().size(), 1u);
    }
}

TEST_F(ScanDriverTest, ADeviceThatIdlesAfterItsLastLineEndsItsPageWell)
{
    struct Case {
        const char* device;
        int pages;  // a feeder goes on to its next sheet
    };
    const Case cases[] = {{"orvtest:idle", 1}, {"orvtest:idle-feeder", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const int before = log.Count(ScanEvent::Page);
        const ScanEvent end = Scan(c.device);
        EXPECT_EQ(end.status, 0) << end.text;
        EXPECT_EQ(end.page, c.pages);
        for (int i = 0; i < c.pages; ++i)
            EXPECT_TRUE(IsTheAnnouncedPage(log.Next(ScanEvent::Page, 0s))) << "page " << i + 1;
        EXPECT_EQ(log.Count(ScanEvent::Page), before + c.pages);
        EXPECT_EQ(RunningHelpers().size(), 1u);
    }
    ExpectTheNextScanWorks();
}

TEST_F(ScanDriverTest, ReadsThatBringNothingAreSilence)
{
    // The silence limit is a minute; shortened here to spare the wait.
    StartScanner(8s);

    // Meanwhile the helper takes little processor time, and answers a cancel.
    scanner->Open("orvtest:empty");
    ASSERT_TRUE(log.Next(ScanEvent::Opened));
    scanner->Scan({});
    ASSERT_TRUE(log.Next(ScanEvent::PageStarted));
    const std::vector<pid_t> helpers = RunningHelpers();
    ASSERT_EQ(helpers.size(), 1u);
    const double before = ProcessorSeconds(helpers[0]);
    std::this_thread::sleep_for(2s);
    EXPECT_LT(ProcessorSeconds(helpers[0]) - before, 0.5) << "the helper spins";
    scanner->Cancel();
    std::optional<ScanEvent> cancelled = log.Next(ScanEvent::ScanEnded);
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(cancelled->cancelled);
    EXPECT_NE(cancelled->text, kNoAnswer) << "the helper did not answer";

    struct Case {
        const char* device;
        const char* fault;  // of the stand-in helper; none: the real one
    };
    const Case cases[] = {
        {"orvtest:empty", nullptr},
        // A helper that sends empty data has no more said it is alive.
        {"orvtest:page", "empty-data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault ? c.fault : c.device);
        CScanHelperProcess::SetCommand(c.fault ? FaultyScanHelper(c.fault)
                                               : std::vector<std::string>{ScanHelperProgram()});
        const auto asked = Clock::now();
        const ScanEvent end = Scan(c.device, 30s);
        EXPECT_EQ(end.status, SANE_STATUS_IO_ERROR);
        EXPECT_EQ(end.text, kNoAnswer);
        EXPECT_GE(Clock::now() - asked, 8s);
        EXPECT_EQ(log.Count(ScanEvent::Page), 0);
    }
    ExpectTheNextScanWorks();
}

TEST_F(ScanDriverTest, AHelperThatDiesMidScanEndsItAtOnceThoughADriversProcessHoldsItsSocket)
{
    const auto asked = Clock::now();
    const ScanEvent end = Scan("orvtest:fork-crash", 30s);
    // Not the minute of silence the socket alone would take.
    EXPECT_LT(Clock::now() - asked, 20s);
    EXPECT_EQ(end.status, SANE_STATUS_IO_ERROR);
    EXPECT_EQ(end.text, kGone);
    EXPECT_EQ(log.Count(ScanEvent::Page), 0);
    const pid_t child = DriverChild();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(EndsWithin(child, 10s));
    ExpectTheNextScanWorks();
}

TEST_F(ScanDriverTest, NoProcessADriverStartsOutlivesItsHelper)
{
    // A cancelled scan retires its helper.
    scanner->Open("orvtest:fork-block");
    ASSERT_TRUE(log.Next(ScanEvent::Opened));
    scanner->Scan({});
    ASSERT_TRUE(log.Next(ScanEvent::PageStarted));
    scanner->Cancel();
    std::optional<ScanEvent> cancelled = log.Next(ScanEvent::ScanEnded);
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(cancelled->cancelled);
    const pid_t blocked = DriverChild();
    ASSERT_GT(blocked, 0);
    EXPECT_TRUE(EndsWithin(blocked, 10s));

    // A helper killed between scans: the next scan does not wait for it.
    ASSERT_EQ(Scan("orvtest:fork-page").status, 0);
    const pid_t left = DriverChild();
    ASSERT_GT(left, 0);
    const std::vector<pid_t> helpers = RunningHelpers();
    ASSERT_EQ(helpers.size(), 1u);
    ASSERT_EQ(kill(helpers[0], SIGKILL), 0);
    const auto killed = Clock::now();
    while (ChildOf(helpers[0]) != Child::Ended && Clock::now() - killed < 10s)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(ChildOf(helpers[0]), Child::Ended);
    const ScanEvent next = Scan("orvtest:page", 30s);
    EXPECT_EQ(next.status, 0) << next.text;
    EXPECT_LT(Clock::now() - killed, 20s);
    EXPECT_TRUE(EndsWithin(left, 10s));

    // Shutting the scanner down.
    ASSERT_EQ(Scan("orvtest:fork-page").status, 0);
    const pid_t atQuit = DriverChild();
    ASSERT_GT(atQuit, 0);
    EndScanner();
    EXPECT_TRUE(EndsWithin(atQuit, 10s));
}

TEST_F(ScanDriverTest, AHelperWhoseProgramHasGoneEndsTheProcessesItsDriversStarted)
{
    struct Case {
        const char* device;
        bool pageEnds;  // else the driver never lets go and the helper's own limit ends it
    };
    const Case cases[] = {{"orvtest:fork-page", true}, {"orvtest:fork-hang", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // The stand-in plays the program that starts the helper, and dies.
        CScanHelperProcess::SetCommand(FaultyScanHelper("none"));
        scanner->Open(c.device);
        ASSERT_TRUE(log.Next(ScanEvent::Opened));
        scanner->Scan({});
        ASSERT_TRUE(log.Next(ScanEvent::PageStarted));
        if (c.pageEnds) {
            std::optional<ScanEvent> end = log.Next(ScanEvent::ScanEnded);
            ASSERT_TRUE(end);
            ASSERT_EQ(end->status, 0) << end->text;
        }
        const pid_t child = DriverChild();
        ASSERT_GT(child, 0);
        const pid_t helper = getpgid(child);
        const std::vector<pid_t> program = RunningChildren("faulty_scanhelper");
        ASSERT_EQ(program.size(), 1u);
        ASSERT_EQ(kill(program[0], SIGKILL), 0);
        EXPECT_TRUE(EndsWithin(helper, 15s));
        EXPECT_TRUE(EndsWithin(child, 15s));
        if (!c.pageEnds) {
            std::optional<ScanEvent> end = log.Next(ScanEvent::ScanEnded);
            ASSERT_TRUE(end);
            EXPECT_EQ(end->text, kGone);
        }
    }
    ExpectTheNextScanWorks();
}
