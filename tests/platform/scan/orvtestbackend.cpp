// A scanner driver of the tests' own, which the scanner library's dll backend
// loads as "orvtest" (libsane-orvtest.so.1, found on the library path). Each
// device misbehaves in its own way. A page is announced as 50 grey lines of
// 64 pixels; line y is 4 * y, lines past the 50 are white.
//   orvtest:page        sends the 50 lines, as a driver should
//   orvtest:extra53, orvtest:extra150  send 53 or 150 lines, then end
//   orvtest:endless     sends lines without end, a few each millisecond
//   orvtest:empty       every read brings nothing, until cancelled
//   orvtest:fork-block  starts a child process that keeps the driver's
//                       descriptors, then every read waits until cancelled
//   orvtest:fork-crash  starts such a child, then kills its own process at
//                       the first read
//   orvtest:fork-hang   starts such a child, then its reads never return,
//                       cancelled or not
//   orvtest:fork-page   starts such a child, then sends the 50 lines
//   orvtest:idle        sends the 50 lines, then its reads bring nothing
//                       for 7 s (a head returning) before it ends the page
//   orvtest:idle-feeder the same for each of two sheets of its document
//                       feeder (its source option says so)
// A child's pid goes to the file ORVTEST_CHILD_PID_FILE names; a child ends by
// itself after two minutes, whatever becomes of the test.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

namespace {
using namespace std::chrono_literals;

constexpr int kWidth = 64;
constexpr int kLines = 50;
constexpr auto kIdle = 7s;  // longer than the helper allows a driver to overrun
constexpr int kFeederSheets = 2;

enum class Mode { Page, Extra53, Extra150, Endless, Empty, ForkBlock, ForkCrash, ForkHang, ForkPage, Idle, IdleFeeder };

struct Device {
    const char* name;
    Mode mode;
};
const Device kDevices[] = {
    {"page", Mode::Page},           {"extra53", Mode::Extra53},       {"extra150", Mode::Extra150},
    {"endless", Mode::Endless},     {"empty", Mode::Empty},           {"fork-block", Mode::ForkBlock},
    {"fork-crash", Mode::ForkCrash}, {"fork-hang", Mode::ForkHang},   {"fork-page", Mode::ForkPage},
    {"idle", Mode::Idle},           {"idle-feeder", Mode::IdleFeeder},
};
constexpr std::size_t kDeviceCount = std::size(kDevices);

SANE_Device s_devices[kDeviceCount];
const SANE_Device* s_list[kDeviceCount + 1];

SANE_Option_Descriptor s_optionCount = {SANE_NAME_NUM_OPTIONS, SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS,
                                        SANE_TYPE_INT,         SANE_UNIT_NONE,         sizeof(SANE_Word),
                                        SANE_CAP_SOFT_DETECT,  SANE_CONSTRAINT_NONE,   {nullptr}};
const char kFeeder[] = "Automatic Document Feeder";
SANE_String_Const s_sources[] = {kFeeder, nullptr};
SANE_Option_Descriptor s_source = {SANE_NAME_SCAN_SOURCE,
                                   SANE_TITLE_SCAN_SOURCE,
                                   SANE_DESC_SCAN_SOURCE,
                                   SANE_TYPE_STRING,
                                   SANE_UNIT_NONE,
                                   sizeof kFeeder,
                                   SANE_CAP_SOFT_DETECT | SANE_CAP_SOFT_SELECT,
                                   SANE_CONSTRAINT_STRING_LIST,
                                   {s_sources}};

struct Scanner {
    Mode mode;
    bool started = false;
    long long sent = 0;  // bytes of the page
    std::atomic<int> sheets{0};  // fed since the scan began
    std::chrono::steady_clock::time_point idleSince{};
    std::atomic<bool> cancelled{false};
};

Scanner* Of(SANE_Handle h)
{
    return static_cast<Scanner*>(h);
}

bool Forks(Mode mode)
{
    return mode == Mode::ForkBlock || mode == Mode::ForkCrash || mode == Mode::ForkHang || mode == Mode::ForkPage;
}

bool HasFeeder(Mode mode)
{
    return mode == Mode::IdleFeeder;
}

bool Idles(Mode mode)
{
    return mode == Mode::Idle || mode == Mode::IdleFeeder;
}

long long PageBytes(Mode mode)
{
    switch (mode) {
    case Mode::Extra53: return 53LL * kWidth;
    case Mode::Extra150: return 150LL * kWidth;
    case Mode::Endless: return LLONG_MAX;
    default: return static_cast<long long>(kLines) * kWidth;
    }
}

// A driver's helper process, as some start to watch a device: it keeps
// every descriptor the driver's process had.
void StartChild()
{
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(120);
        for (;;)
            pause();
    }
    const char* path = std::getenv("ORVTEST_CHILD_PID_FILE");
    if (pid > 0 && path)
        if (FILE* f = std::fopen(path, "w")) {
            std::fprintf(f, "%d\n", static_cast<int>(pid));
            std::fclose(f);
        }
}
}  // namespace

extern "C" {

SANE_Status sane_orvtest_init(SANE_Int* version, SANE_Auth_Callback)
{
    if (version)
        *version = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, 0, 0);
    for (std::size_t i = 0; i < kDeviceCount; ++i) {
        s_devices[i] = {kDevices[i].name, "Orvane", "misbehaving tester", "virtual device"};
        s_list[i] = &s_devices[i];
    }
    s_list[kDeviceCount] = nullptr;
    return SANE_STATUS_GOOD;
}

void sane_orvtest_exit() {}

SANE_Status sane_orvtest_get_devices(const SANE_Device*** list, SANE_Bool)
{
    *list = s_list;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_orvtest_open(SANE_String_Const name, SANE_Handle* handle)
{
    for (const Device& d : kDevices)
        if (std::strcmp(d.name, name) == 0) {
            *handle = new Scanner{d.mode};
            return SANE_STATUS_GOOD;
        }
    return SANE_STATUS_INVAL;
}

void sane_orvtest_close(SANE_Handle h)
{
    delete Of(h);
}

const SANE_Option_Descriptor* sane_orvtest_get_option_descriptor(SANE_Handle h, SANE_Int option)
{
    if (option == 0)
        return &s_optionCount;
    return option == 1 && HasFeeder(Of(h)->mode) ? &s_source : nullptr;
}

SANE_Status sane_orvtest_control_option(SANE_Handle h, SANE_Int option, SANE_Action action, void* value, SANE_Int* info)
{
    if (info)
        *info = 0;
    const bool feeder = HasFeeder(Of(h)->mode);
    if (option == 1 && feeder) {
        // Its only source: the scan dialog sets what it read.
        if (action == SANE_ACTION_GET_VALUE)
            std::memcpy(value, kFeeder, sizeof kFeeder);
        else if (action != SANE_ACTION_SET_VALUE || std::strcmp(static_cast<const char*>(value), kFeeder) != 0)
            return SANE_STATUS_INVAL;
        return SANE_STATUS_GOOD;
    }
    if (option != 0 || action != SANE_ACTION_GET_VALUE)
        return SANE_STATUS_INVAL;
    *static_cast<SANE_Word*>(value) = feeder ? 2 : 1;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_orvtest_get_parameters(SANE_Handle, SANE_Parameters* p)
{
    *p = {SANE_FRAME_GRAY, SANE_TRUE, kWidth, kWidth, kLines, 8};
    return SANE_STATUS_GOOD;
}

SANE_Status sane_orvtest_start(SANE_Handle h)
{
    Scanner* s = Of(h);
    s->cancelled = false;
    if (HasFeeder(s->mode) && s->sheets == kFeederSheets)
        return SANE_STATUS_NO_DOCS;
    ++s->sheets;
    s->started = true;
    s->sent = 0;
    s->idleSince = {};
    if (Forks(s->mode))
        StartChild();
    return SANE_STATUS_GOOD;
}

SANE_Status sane_orvtest_read(SANE_Handle h, SANE_Byte* data, SANE_Int max, SANE_Int* length)
{
    Scanner* s = Of(h);
    *length = 0;
    if (s->cancelled)
        return SANE_STATUS_CANCELLED;
    if (!s->started)
        return SANE_STATUS_INVAL;
    int limit = max;
    switch (s->mode) {
    case Mode::Empty: return SANE_STATUS_GOOD;
    case Mode::ForkCrash: kill(getpid(), SIGKILL); break;
    case Mode::ForkHang:
        for (;;)
            pause();
    case Mode::ForkBlock:
        while (!s->cancelled)
            std::this_thread::sleep_for(10ms);
        return SANE_STATUS_CANCELLED;
    case Mode::Endless:
        std::this_thread::sleep_for(1ms);
        limit = std::min(limit, 4 * kWidth);
        break;
    default: break;
    }
    const long long left = PageBytes(s->mode) - s->sent;
    if (left <= 0 && Idles(s->mode)) {
        const auto now = std::chrono::steady_clock::now();
        if (s->idleSince == std::chrono::steady_clock::time_point{})
            s->idleSince = now;
        if (now - s->idleSince < kIdle)
            return SANE_STATUS_GOOD;
    }
    if (left <= 0) {
        s->started = false;
        return SANE_STATUS_EOF;
    }
    const int n = static_cast<int>(std::min<long long>(limit, left));
    for (int i = 0; i < n; ++i) {
        const long long line = (s->sent + i) / kWidth;
        data[i] = static_cast<SANE_Byte>(line < kLines ? 4 * line : 255);
    }
    s->sent += n;
    *length = n;
    return SANE_STATUS_GOOD;
}

// Ends the scan, also the feeder's batch: the next one starts with the
// first sheet.
void sane_orvtest_cancel(SANE_Handle h)
{
    Of(h)->cancelled = true;
    Of(h)->sheets = 0;
}

SANE_Status sane_orvtest_set_io_mode(SANE_Handle, SANE_Bool nonBlocking)
{
    return nonBlocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

SANE_Status sane_orvtest_get_select_fd(SANE_Handle, SANE_Int*)
{
    return SANE_STATUS_UNSUPPORTED;
}

}  // extern "C"
