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

enum class Mode { Page, Extra53, Extra150, Endless, Empty, ForkBlock, ForkCrash, ForkHang, ForkPage };

struct Device {
    const char* name;
    Mode mode;
};
const Device kDevices[] = {
    {"page", Mode::Page},           {"extra53", Mode::Extra53},       {"extra150", Mode::Extra150},
    {"endless", Mode::Endless},     {"empty", Mode::Empty},           {"fork-block", Mode::ForkBlock},
    {"fork-crash", Mode::ForkCrash}, {"fork-hang", Mode::ForkHang},   {"fork-page", Mode::ForkPage},
};
constexpr std::size_t kDeviceCount = std::size(kDevices);

SANE_Device s_devices[kDeviceCount];
const SANE_Device* s_list[kDeviceCount + 1];

SANE_Option_Descriptor s_optionCount = {SANE_NAME_NUM_OPTIONS, SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS,
                                        SANE_TYPE_INT,         SANE_UNIT_NONE,         sizeof(SANE_Word),
                                        SANE_CAP_SOFT_DETECT,  SANE_CONSTRAINT_NONE,   {nullptr}};

struct Scanner {
    Mode mode;
    bool started = false;
    long long sent = 0;  // bytes of the page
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

const SANE_Option_Descriptor* sane_orvtest_get_option_descriptor(SANE_Handle, SANE_Int option)
{
    return option == 0 ? &s_optionCount : nullptr;
}

SANE_Status sane_orvtest_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info)
{
    if (info)
        *info = 0;
    if (option != 0 || action != SANE_ACTION_GET_VALUE)
        return SANE_STATUS_INVAL;
    *static_cast<SANE_Word*>(value) = 1;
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
    s->started = true;
    s->sent = 0;
    s->cancelled = false;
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

void sane_orvtest_cancel(SANE_Handle h)
{
    Of(h)->cancelled = true;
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
