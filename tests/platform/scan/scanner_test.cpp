// The scanner interface against the SANE test backend: devices, options,
// the pages of every transfer kind, the feeder, device errors and cancel,
// and helpers that hang, die or send what no scan can take.
#include "platform/scan/scanner.h"

#include "tests/platform/scan/scantestdevice.h"
#include "tests/platform/scan/scantestprocesses.h"

#include <sane/sane.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {
using Settings = std::vector<ScanSetting>;
using namespace std::chrono_literals;

// A page that takes minutes, long enough to cancel it.
const Settings kSlowPage = {{"test-picture", "Grid"}, {"resolution", "600"}, {"read-delay", "1"},
                            {"read-delay-duration", "200000"}};

class ScannerTest : public ScannerFixture {
protected:
    void SetUp() override
    {
        UseTestScanners();
        StartScanner();
    }
    void OpenGrid(const char* device = "test:0")
    {
        scanner->Open(device);
        ASSERT_TRUE(log.Next(ScanEvent::Opened));
    }
    // One scan with the grid drawn; its end event.
    ScanEvent ScanGrid(Settings settings)
    {
        settings.insert(settings.begin(), {"test-picture", "Grid"});
        scanner->Scan(std::move(settings));
        std::optional<ScanEvent> end = log.Next(ScanEvent::ScanEnded, 60s);
        return end ? *end : ScanEvent{};
    }
    // A slow page from the stand-in helper in the given fault mode, cancelled
    // once it is on its way; when the cancel was asked.
    std::chrono::steady_clock::time_point CancelSlowPage(const char* fault)
    {
        CScanHelperProcess::SetCommand(FaultyScanHelper(fault));
        OpenGrid();
        scanner->Scan(kSlowPage);
        EXPECT_TRUE(log.Next(ScanEvent::Progress));
        const auto asked = std::chrono::steady_clock::now();
        scanner->Cancel();
        return asked;
    }
};

const ScanOption* Find(const std::vector<ScanOption>& options, const std::string& name)
{
    auto it = std::find_if(options.begin(), options.end(), [&](const ScanOption& o) { return o.name == name; });
    return it == options.end() ? nullptr : &*it;
}
}  // namespace

TEST_F(ScannerTest, ListsTheTestDevicesAndTheirOptions)
{
    scanner->ListDevices();
    std::optional<ScanEvent> list = log.Next(ScanEvent::Devices);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 0);
    ASSERT_EQ(list->devices.size(), 2u);
    EXPECT_EQ(list->devices[0].name, "test:0");
    EXPECT_EQ(list->devices[1].name, "test:1");
    EXPECT_EQ(list->devices[0].vendor, "Noname");
    EXPECT_EQ(list->devices[0].model, "frontend-tester");

    scanner->Open("test:1");
    std::optional<ScanEvent> opened = log.Next(ScanEvent::Opened);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->device, "test:1");
    const ScanOption* mode = Find(opened->options, "mode");
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->choices, (std::vector<std::string>{"Gray", "Color"}));
    EXPECT_EQ(mode->value, "Gray");
    const ScanOption* resolution = Find(opened->options, "resolution");
    ASSERT_TRUE(resolution);
    EXPECT_TRUE(resolution->numeric);
    EXPECT_EQ(resolution->min, 1);
    EXPECT_EQ(resolution->max, 1200);
    EXPECT_EQ(resolution->value, "100");
    const ScanOption* source = Find(opened->options, "source");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->choices.size(), 2u);
    // Only what a scan dialog offers: no test or geometry options.
    EXPECT_EQ(opened->options.size(), 3u);

    scanner->Open("nosuch:7");
    std::optional<ScanEvent> failed = log.Next(ScanEvent::OpenFailed);
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->status, 0);
    EXPECT_FALSE(failed->text.empty());
}

TEST_F(ScannerTest, GreyGridAtOneHundredDpi)
{
    OpenGrid();
    ScanEvent end = ScanGrid({{"resolution", "100"}});
    EXPECT_EQ(end.status, 0) << end.text;
    EXPECT_EQ(end.page, 1);
    std::optional<ScanEvent> page = log.Next(ScanEvent::Page, 0s);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->picture);
    const CFaceImage& p = *page->picture;
    EXPECT_EQ(p.GetWidth(), 314);
    EXPECT_EQ(p.GetHeight(), 393);
    EXPECT_EQ(p.GetBpp(), 8);
    EXPECT_EQ(p.GetXDPI(), 100);
    EXPECT_TRUE(IsGrid(p, 100));
    EXPECT_EQ(log.Count(ScanEvent::Page), 1);
}

TEST_F(ScannerTest, EveryTransferKindGivesTheReferencePixels)
{
    struct Case {
        const char* name;
        Settings settings;
        int width, bpp;
    };
    const Case cases[] = {
        {"colour", {{"mode", "Color"}}, 314, 24},
        {"16-bit grey", {{"depth", "16"}}, 314, 8},
        {"16-bit colour, bytes swapped", {{"mode", "Color"}, {"depth", "16"}, {"invert-endianess", "1"}}, 314, 24},
        {"1-bit grey", {{"depth", "1"}}, 314, 1},
        {"1-bit colour", {{"mode", "Color"}, {"depth", "1"}}, 314, 24},
        {"three-pass", {{"mode", "Color"}, {"three-pass", "1"}}, 314, 24},
        {"three-pass, blue first", {{"mode", "Color"}, {"three-pass", "1"}, {"three-pass-order", "BGR"}}, 314, 24},
        {"three-pass 1-bit", {{"mode", "Color"}, {"depth", "1"}, {"three-pass", "1"}}, 314, 24},
        {"one byte per read", {{"read-limit", "1"}, {"read-limit-size", "1"}}, 314, 8},
        {"padded lines", {{"ppl-loss", "5"}}, 309, 8},
    };
    OpenGrid();
    ASSERT_EQ(ScanGrid({}).status, 0);
    std::optional<ScanEvent> reference = log.Next(ScanEvent::Page, 0s);
    ASSERT_TRUE(reference && reference->picture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the device's defaults.
        Settings settings = {{"mode", "Gray"}, {"depth", "8"}, {"read-limit", "0"}, {"ppl-loss", "0"}};
        settings.insert(settings.end(), c.settings.begin(), c.settings.end());
        ScanEvent end = ScanGrid(settings);
        ASSERT_EQ(end.status, 0) << end.text;
        std::optional<ScanEvent> page = log.Next(ScanEvent::Page, 0s);
        ASSERT_TRUE(page && page->picture);
        EXPECT_EQ(page->picture->GetWidth(), c.width);
        EXPECT_EQ(page->picture->GetBpp(), c.bpp);
        EXPECT_TRUE(SameGrey(*page->picture, *reference->picture));
    }

    // A hand scanner tells the height only at the end.
    ScanEvent end = ScanGrid({{"ppl-loss", "0"}, {"hand-scanner", "1"}});
    ASSERT_EQ(end.status, 0) << end.text;
    std::optional<ScanEvent> page = log.Next(ScanEvent::Page, 0s);
    ASSERT_TRUE(page && page->picture);
    EXPECT_EQ(page->picture->GetWidth(), 433);
    EXPECT_GT(page->picture->GetHeight(), 393);
    EXPECT_TRUE(IsGrid(*page->picture, 100));
}

TEST_F(ScannerTest, FeederScansUntilItIsEmpty)
{
    OpenGrid();
    ScanEvent end = ScanGrid({{"source", "Automatic Document Feeder"}});
    EXPECT_EQ(end.status, 0) << end.text;
    EXPECT_EQ(end.page, 10);
    for (int i = 1; i <= 10; ++i) {
        std::optional<ScanEvent> page = log.Next(ScanEvent::Page, 0s);
        ASSERT_TRUE(page && page->picture);
        EXPECT_EQ(page->page, i);
    }
    EXPECT_EQ(log.Count(ScanEvent::Page), 10);
}

TEST_F(ScannerTest, DeviceErrorsEndTheScanWithTheirText)
{
    struct Case {
        const char* value;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {"SANE_STATUS_IO_ERROR", SANE_STATUS_IO_ERROR, "Error during device I/O"},
        {"SANE_STATUS_JAMMED", SANE_STATUS_JAMMED, "Document feeder jammed"},
        {"SANE_STATUS_COVER_OPEN", SANE_STATUS_COVER_OPEN, "Scanner cover is open"},
        {"SANE_STATUS_NO_MEM", SANE_STATUS_NO_MEM, "Out of memory"},
        {"SANE_STATUS_NO_DOCS", SANE_STATUS_NO_DOCS, "Document feeder out of documents"},
    };
    OpenGrid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ScanEvent end = ScanGrid({{"resolution", "10"}, {"read-return-value", c.value}});
        EXPECT_EQ(end.status, c.status);
        EXPECT_EQ(end.text, c.text);
        EXPECT_FALSE(end.cancelled);
    }
    // A value the device does not take names the option.
    ScanEvent refused = ScanGrid({{"read-return-value", "Default"}, {"mode", "Sepia"}});
    EXPECT_EQ(refused.status, SANE_STATUS_INVAL);
    EXPECT_EQ(refused.text.rfind("Scan mode: ", 0), 0u) << refused.text;
    EXPECT_EQ(log.Count(ScanEvent::Page), 0);

    // The device is still usable.
    ScanEvent fine = ScanGrid({{"mode", "Gray"}});
    EXPECT_EQ(fine.status, 0) << fine.text;
    EXPECT_EQ(log.Count(ScanEvent::Page), 1);
}

TEST_F(ScannerTest, CancelDropsASlowPageAndTheDeviceScansAgain)
{
    OpenGrid();
    scanner->Scan({{"test-picture", "Grid"},
                   {"resolution", "600"},
                   {"read-delay", "1"},
                   {"read-delay-duration", "200000"}});
    ASSERT_TRUE(log.Next(ScanEvent::PageStarted));
    ASSERT_TRUE(log.Next(ScanEvent::Progress));
    EXPECT_TRUE(scanner->IsScanning());
    const auto asked = std::chrono::steady_clock::now();
    scanner->Cancel();
    std::optional<ScanEvent> end = log.Next(ScanEvent::ScanEnded);
    ASSERT_TRUE(end);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    EXPECT_TRUE(end->cancelled);
    EXPECT_EQ(end->status, SANE_STATUS_CANCELLED);
    EXPECT_EQ(log.Count(ScanEvent::Page), 0);
    EXPECT_FALSE(scanner->IsScanning());

    ScanEvent next = ScanGrid({{"resolution", "100"}, {"read-delay", "0"}});
    EXPECT_EQ(next.status, 0) << next.text;
    EXPECT_EQ(log.Count(ScanEvent::Page), 1);
}

TEST_F(ScannerTest, ShuttingDownStopsARunningScan)
{
    OpenGrid();
    scanner->Scan({{"resolution", "1200"}, {"read-delay", "1"}, {"read-delay-duration", "200000"}});
    ASSERT_TRUE(log.Next(ScanEvent::Progress));
    const auto asked = std::chrono::steady_clock::now();
    std::function<void()> ended = scanner->EndWaiter();
    scanner.reset();
    // Shutting down does not wait; the thread then ends soon: the helper is
    // given a second to quit and two more to be reaped, and the rest is margin
    // for a loaded machine (it took two and a half seconds under the
    // address sanitizer beside other work).
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    ended();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
    EXPECT_EQ(log.Count(ScanEvent::Page), 0);
}

TEST_F(ScannerTest, AHelperThatHangsOnCancelIsKilledAndNeitherTheNextScanNorQuittingWaits)
{
    const auto asked = CancelSlowPage("hang-on-cancel");
    std::optional<ScanEvent> end = log.Next(ScanEvent::ScanEnded);
    ASSERT_TRUE(end);
    // The cancel is given two seconds; the rest is margin for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    EXPECT_TRUE(end->cancelled);
    EXPECT_EQ(log.Count(ScanEvent::Page), 0);

    // A fresh helper opens the device again and scans.
    ScanEvent next = ScanGrid({{"resolution", "100"}, {"read-delay", "0"}});
    EXPECT_EQ(next.status, 0) << next.text;
    EXPECT_EQ(log.Count(ScanEvent::Page), 1);

    // Quitting while the helper hangs does not wait for it.
    scanner->Scan(kSlowPage);
    ASSERT_TRUE(log.Next(ScanEvent::Progress));
    scanner->Cancel();
    const auto quitting = std::chrono::steady_clock::now();
    std::function<void()> ended = scanner->EndWaiter();
    scanner.reset();
    ended();
    EXPECT_LT(std::chrono::steady_clock::now() - quitting, 2s);
}

TEST_F(ScannerTest, AHelperThatCannotStartFailsTheRequestsWithoutAHang)
{
    CScanHelperProcess::SetCommand({ORVANE_TEST_DIR "/no_such_scanhelper"});
    scanner->ListDevices();
    std::optional<ScanEvent> list = log.Next(ScanEvent::Devices);
    ASSERT_TRUE(list);
    EXPECT_NE(list->status, 0);
    EXPECT_TRUE(list->devices.empty());
    EXPECT_NE(list->text.find("no_such_scanhelper"), std::string::npos) << list->text;

    // The next request finds the helper again.
    UseTestScanners();
    scanner->ListDevices();
    list = log.Next(ScanEvent::Devices);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->devices.size(), 2u);
}

TEST_F(ScannerTest, AHelperThatKeepsSendingDataAfterACancelIsKilledOnTime)
{
    const auto asked = CancelSlowPage("flood-after-cancel");
    std::optional<ScanEvent> end = log.Next(ScanEvent::ScanEnded);
    ASSERT_TRUE(end);
    // Timed where the scanner thread reports the end, right after the kill:
    // the cancel is given its two seconds and no more, however much data
    // arrives meanwhile; the third second is margin for a loaded machine.
    const auto took = *log.When(ScanEvent::ScanEnded) - asked;
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 3s);
    EXPECT_TRUE(end->cancelled);
    EXPECT_EQ(end->status, SANE_STATUS_CANCELLED);
    EXPECT_EQ(log.Count(ScanEvent::Page), 0);

    UseTestScanners();
    ScanEvent next = ScanGrid({{"resolution", "100"}, {"read-delay", "0"}});
    EXPECT_EQ(next.status, 0) << next.text;
    EXPECT_EQ(log.Count(ScanEvent::Page), 1);
}

TEST_F(ScannerTest, DataNoScanCanTakeIsMalformedAndEndsTheScanAtOnce)
{
    struct Case {
        const char* fault;
        int pages;  // delivered before the stream broke
    };
    const Case cases[] = {
        {"data-past-frame", 0},
        {"frame-without-page", 0},
        {"frame-after-page", 1},
        // A page whose frames are all announced as not its last, and then
        // the scan's good end.
        {"no-last-frame", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        CScanHelperProcess::SetCommand(FaultyScanHelper(c.fault));
        OpenGrid();
        const int pagesBefore = log.Count(ScanEvent::Page);
        scanner->Scan({{"test-picture", "Grid"}, {"resolution", "100"}});
        // Queued behind the scan: answered once the scan has ended.
        scanner->Close();
        // Most of these helpers send without end, so the scan ends only when
        // the program stops it; a page takes well under a second.
        std::optional<ScanEvent> end = log.Next(ScanEvent::ScanEnded, 15s);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->status, SANE_STATUS_IO_ERROR);
        EXPECT_EQ(end->text, "扫描仪驱动发来了无效的数据，已被停止");
        EXPECT_FALSE(end->cancelled);
        EXPECT_EQ(log.Count(ScanEvent::Page) - pagesBefore, c.pages);
        EXPECT_TRUE(log.Next(ScanEvent::Closed, 5s));
    }

    UseTestScanners();
    OpenGrid();
    ScanEvent next = ScanGrid({{"resolution", "100"}});
    EXPECT_EQ(next.status, 0) << next.text;
}

TEST_F(ScannerTest, AHelperKilledWhileIdleIsReapedAndTheNextScanMakesItsPage)
{
    OpenGrid();
    ASSERT_EQ(ScanGrid({{"resolution", "100"}}).status, 0);
    const std::vector<pid_t> helpers = RunningHelpers();
    ASSERT_EQ(helpers.size(), 1u);
    ASSERT_EQ(kill(helpers[0], SIGKILL), 0);
    // Ended, its socket closed, and not reaped yet.
    const auto killed = std::chrono::steady_clock::now();
    while (ChildOf(helpers[0]) != Child::Ended && std::chrono::steady_clock::now() - killed < 10s)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(ChildOf(helpers[0]), Child::Ended);

    ScanEvent next = ScanGrid({{"resolution", "100"}});
    EXPECT_EQ(next.status, 0) << next.text;
    EXPECT_EQ(log.Count(ScanEvent::Page), 2);
    EXPECT_EQ(ChildOf(helpers[0]), Child::None) << "not reaped";
    EXPECT_EQ(RunningHelpers().size(), 1u);
}

TEST_F(ScannerTest, AScanWhoseCancelCannotWorkEndsWithTheReasonItWasStopped)
{
    struct Case {
        const char* fault;
        bool userCancels;
        int status;
        const char* text;
    };
    const Case cases[] = {
        // The program refuses the page; the helper ignores the cancel.
        {"refused-frame-hang-on-cancel", false, SANE_STATUS_INVAL, "Unsupported scan depth 7"},
        // The cancel cannot reach the helper.
        {"deaf-after-data", true, SANE_STATUS_CANCELLED, "扫描仪驱动意外退出"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        if (c.userCancels) {
            CancelSlowPage(c.fault);
        } else {
            CScanHelperProcess::SetCommand(FaultyScanHelper(c.fault));
            OpenGrid();
            scanner->Scan({{"test-picture", "Grid"}, {"resolution", "100"}});
        }
        std::optional<ScanEvent> end = log.Next(ScanEvent::ScanEnded);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->status, c.status);
        EXPECT_EQ(end->text, c.text);
        EXPECT_EQ(end->cancelled, c.userCancels);
        EXPECT_EQ(log.Count(ScanEvent::Page), 0);
    }

    UseTestScanners();
    OpenGrid();
    ScanEvent next = ScanGrid({{"resolution", "100"}});
    EXPECT_EQ(next.status, 0) << next.text;
}
