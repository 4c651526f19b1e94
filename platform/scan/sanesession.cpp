/*
 * Wraps the scanner library for one open device: Init and Exit bracket the library, and Open and
 * Close swap the handle under m_handleLock so that Cancel, from another thread, finds either the
 * open handle or null. Options and Apply look options up by name through FindOption, read their
 * descriptors, and convert words between the library's integer and fixed-point forms and
 * locale-independent text. A page runs as StartPage, GetParameters, then Read until the end, with
 * WaitForData between reads and EndScan after the last page. Every status is the library's raw
 * integer.
 */
#include "platform/scan/sanesession.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {
// The options offered before a scan, in the order they are set: a new
// source or mode may change the resolutions on offer.
const char* const kOfferedOptions[] = {SANE_NAME_SCAN_SOURCE, SANE_NAME_SCAN_MODE, SANE_NAME_SCAN_RESOLUTION};

SANE_Handle Handle(void* h)
{
    return static_cast<SANE_Handle>(h);
}

// Numbers as text independent of the user's locale.
std::string NumberText(double v)
{
    char buf[32];
    // Without a format, to_chars gives the shortest text that reads back as the same double, so
    // 300.0 becomes "300" and 0.5 becomes "0.5"; 32 bytes hold any such form.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool ParseNumber(const std::string& text, double& v)
{
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed, so "300dpi" and "" both fail instead of giving 300 or 0.
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

double WordValue(SANE_Word w, SANE_Value_Type type)
{
    // Fixed words are 16.16 fixed point; SANE_UNFIX divides by 65536, so 0x00018000 gives 1.5.
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w);
}

std::string Lower(std::string s)
{
    // The cast to unsigned char keeps tolower away from negative values, whose behaviour is
    // undefined.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

ScanFrame ToFrame(const SANE_Parameters& p)
{
    ScanFrame f;
    f.format = static_cast<int>(p.format);
    f.lastFrame = p.last_frame != SANE_FALSE;
    f.bytesPerLine = p.bytes_per_line;
    f.pixelsPerLine = p.pixels_per_line;
    f.lines = p.lines;
    f.depth = p.depth;
    return f;
}
}  // namespace

int CSaneSession::Init()
{
    // A repeated Init reports success without calling sane_init again.
    if (m_initialised)
        return SANE_STATUS_GOOD;
    SANE_Int version = 0;
    SANE_Status st = sane_init(&version, nullptr);
    m_initialised = st == SANE_STATUS_GOOD;
    return st;
}

void CSaneSession::Exit()
{
    // The device is closed before the library exits, so no handle outlives it.
    Close();
    if (m_initialised)
        sane_exit();
    m_initialised = false;
}

std::string CSaneSession::Text(int status)
{
    const char* text = sane_strstatus(static_cast<SANE_Status>(status));
    return text ? text : "Unknown scanner status " + std::to_string(status);
}

int CSaneSession::GetDevices(std::vector<ScanDevice>& devices)
{
    devices.clear();
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    SANE_Status st = sane_get_devices(&list, SANE_FALSE);
    if (st != SANE_STATUS_GOOD || !list)
        return st;
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    // An entry without a name cannot be passed to Open, so it is dropped; the other null fields
    // become empty strings.
    for (int i = 0; list[i]; ++i)
        if (list[i]->name && *list[i]->name)
            devices.push_back({text(list[i]->name), text(list[i]->vendor), text(list[i]->model), text(list[i]->type)});
    return SANE_STATUS_GOOD;
}

int CSaneSession::Open(const std::string& device)
{
    // At most one device is open: any earlier handle is closed first.
    Close();
    SANE_Handle h = nullptr;
    SANE_Status st = sane_open(device.c_str(), &h);
    if (st != SANE_STATUS_GOOD)
        return st;
    // The handle is published only after a successful open, so on failure m_handle stays null.
    std::lock_guard<std::mutex> lock(m_handleLock);
    m_handle = h;
    m_open = true;
    return st;
}

void CSaneSession::Close()
{
    if (!m_open)
        return;
    // The handle is taken out under the lock, then cancelled and closed outside it: a concurrent
    // Cancel finds null, and the lock is not held through calls that may block.
    void* h;
    {
        std::lock_guard<std::mutex> lock(m_handleLock);
        h = m_handle;
        m_handle = nullptr;
        m_open = false;
    }
    sane_cancel(Handle(h));
    sane_close(Handle(h));
}

void CSaneSession::Cancel()
{
    // Holding the lock through sane_cancel stops Close from closing the handle in the middle of
    // this call.
    std::lock_guard<std::mutex> lock(m_handleLock);
    if (m_handle)
        sane_cancel(Handle(m_handle));
}

int CSaneSession::FindOption(const char* name)
{
    // Index 0 is the library's option count, so the search starts at 1; a null descriptor past the
    // last option ends it with -1. The first match wins.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(Handle(m_handle), i);
        if (!d)
            return -1;
        if (d->name && std::strcmp(d->name, name) == 0)
            return i;
    }
}

std::string CSaneSession::Value(int index)
{
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(Handle(m_handle), index);
    if (!d || d->size <= 0)
        return std::string();
    // One spare zero byte: a device's string need not be terminated.
    std::vector<unsigned char> buf(static_cast<std::size_t>(std::max<SANE_Int>(d->size, sizeof(SANE_Word))) + 1, 0);
    if (sane_control_option(Handle(m_handle), index, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
        return std::string();
    if (d->type == SANE_TYPE_STRING)
        return std::string(reinterpret_cast<const char*>(buf.data()));
    if (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)
        return std::string();
    SANE_Word w;
    // Copying into a word avoids reading the byte buffer at a misaligned address.
    std::memcpy(&w, buf.data(), sizeof w);
    return NumberText(WordValue(w, d->type));
}

bool CSaneSession::ReadOption(int index, ScanOption& option)
{
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(Handle(m_handle), index);
    // Options that are inactive or cannot be set are not offered.
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
        return false;
    if (d->type != SANE_TYPE_STRING && d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)
        return false;
    // A numeric option of size 12, for example, holds three words.
    if (d->type != SANE_TYPE_STRING && d->size != sizeof(SANE_Word))
        return false;  // an array, not one value
    option.name = d->name;
    option.title = d->title ? d->title : d->name;
    option.numeric = d->type != SANE_TYPE_STRING;
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->type == SANE_TYPE_STRING && d->constraint.string_list) {
        for (int i = 0; d->constraint.string_list[i]; ++i)
            option.choices.push_back(d->constraint.string_list[i]);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && option.numeric && d->constraint.word_list) {
        const SANE_Word* list = d->constraint.word_list;
        // The first element holds the count and the values follow; {3, 75, 150, 300} gives three
        // choices. The cap of 1024 bounds the read if the count is bad.
        for (SANE_Word i = 1; i <= std::min<SANE_Word>(list[0], 1024); ++i)
            option.choices.push_back(NumberText(WordValue(list[i], d->type)));
    } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && option.numeric && d->constraint.range) {
        option.min = WordValue(d->constraint.range->min, d->type);
        option.max = WordValue(d->constraint.range->max, d->type);
        option.step = WordValue(d->constraint.range->quant, d->type);
    } else {
        return false;  // free text or numbers: nothing to offer a choice from
    }
    option.value = Value(index);
    return true;
}

std::vector<ScanOption> CSaneSession::Options()
{
    std::vector<ScanOption> options;
    if (!m_open)
        return options;
    // Options are read in the order of kOfferedOptions; any the device lacks or refuses are left
    // out.
    for (const char* name : kOfferedOptions) {
        ScanOption o;
        int index = FindOption(name);
        if (index > 0 && ReadOption(index, o))
            options.push_back(std::move(o));
    }
    return options;
}

int CSaneSession::Apply(const std::vector<ScanSetting>& settings, std::string& error)
{
    for (const ScanSetting& s : settings) {
        int index = FindOption(s.name.c_str());
        const SANE_Option_Descriptor* d = index > 0 ? sane_get_option_descriptor(Handle(m_handle), index) : nullptr;
        if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
            continue;  // not offered (any more): the device keeps its own value
        SANE_Status st = SANE_STATUS_INVAL;
        if (d->type == SANE_TYPE_STRING) {
            // The value and at least one zero byte must fit: a size of 8 takes at most 7
            // characters, and the zeroed buffer terminates it.
            if (d->size > 0 && s.value.size() < static_cast<std::size_t>(d->size)) {
                std::vector<char> buf(static_cast<std::size_t>(d->size), 0);
                std::memcpy(buf.data(), s.value.data(), s.value.size());
                st = sane_control_option(Handle(m_handle), index, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
            }
        } else if ((d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED || d->type == SANE_TYPE_BOOL) &&
                   d->size == sizeof(SANE_Word)) {
            double v;
            // Fixed-point words hold 16 integer bits.
            const double limit = d->type == SANE_TYPE_FIXED ? 32767.0 : 2147483647.0;
            if (ParseNumber(s.value, v) && v >= -limit && v <= limit) {
                // Integer and boolean values are rounded to the nearest whole number, so "2.6"
                // sets 3.
                SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : static_cast<SANE_Word>(std::lround(v));
                st = sane_control_option(Handle(m_handle), index, SANE_ACTION_SET_VALUE, &w, nullptr);
            }
        }
        // st stays SANE_STATUS_INVAL for an unsupported type, or a value that does not parse or
        // fit, so such a setting fails instead of being skipped. The loop stops at the first
        // failure, and the settings before it stay applied.
        if (st != SANE_STATUS_GOOD) {
            error = (d->title ? d->title : s.name) + std::string(": ") + Text(st);
            return st;
        }
    }
    return SANE_STATUS_GOOD;
}

bool CSaneSession::IsFeeder()
{
    int index = FindOption(SANE_NAME_SCAN_SOURCE);
    if (index <= 0)
        return false;
    // The match ignores case and looks for a substring, so "ADF Duplex" and "Automatic Document
    // Feeder" both count.
    std::string source = Lower(Value(index));
    return source.find("feeder") != std::string::npos || source.find("adf") != std::string::npos ||
           source.find("duplex") != std::string::npos;
}

double CSaneSession::Resolution()
{
    int index = FindOption(SANE_NAME_SCAN_RESOLUTION);
    double v = 0;
    // Gives 0 when the option is missing or its value is not a plain number.
    return index > 0 && ParseNumber(Value(index), v) ? v : 0;
}

int CSaneSession::StartPage()
{
    return sane_start(Handle(m_handle));
}

void CSaneSession::WaitForData(std::chrono::milliseconds limit)
{
    SANE_Int fd = -1;
    if (!m_open || sane_get_select_fd(Handle(m_handle), &fd) != SANE_STATUS_GOOD || fd < 0)
        return;
    pollfd p{fd, POLLIN, 0};
    // Only an interrupted poll is retried, each time with the whole limit again. Readiness, a
    // timeout or another error all just return, and the caller's read follows.
    while (poll(&p, 1, static_cast<int>(limit.count())) < 0 && errno == EINTR) {
    }
}

void CSaneSession::EndScan()
{
    if (m_open)
        sane_cancel(Handle(m_handle));
}

int CSaneSession::GetParameters(ScanFrame& frame)
{
    // Zero-initialised, so nothing undefined can be copied if the call fills only part of it.
    SANE_Parameters p{};
    SANE_Status st = sane_get_parameters(Handle(m_handle), &p);
    if (st == SANE_STATUS_GOOD)
        frame = ToFrame(p);
    return st;
}

int CSaneSession::Read(unsigned char* buffer, int size, int& length)
{
    SANE_Int n = 0;
    SANE_Status st = sane_read(Handle(m_handle), buffer, size, &n);
    // length is set even when the read fails.
    length = n;
    return st;
}
