/*
 * Writes and reads the device list, option list, settings and frame shape that helper messages
 * carry; each Put writes fields in the order its Get reads them. A list goes as a count and then
 * that many entries. Put caps both the count and the entries written at kMaxCount, so a longer
 * list loses its tail rather than giving a count the reader refuses. Each Get resizes its vector
 * to the count it read and returns false at the first field that is missing or out of bounds,
 * leaving the vector partly filled.
 */
#include "platform/scan/scanmessages.h"

#include <algorithm>
#include <climits>

namespace {
using ScanProtocol::kMaxCount;

void PutCount(CScanMessage& m, std::size_t n)
{
    // Uses the same cap as Limited, so the count written always equals the number of entries the
    // loops write.
    m.PutInt(static_cast<std::int64_t>(std::min<std::size_t>(n, kMaxCount)));
}

std::size_t Limited(std::size_t n)
{
    return std::min<std::size_t>(n, kMaxCount);
}
}  // namespace

void PutDevices(CScanMessage& m, const std::vector<ScanDevice>& devices)
{
    PutCount(m, devices.size());
    for (std::size_t i = 0; i < Limited(devices.size()); ++i)
        m.PutText(devices[i].name).PutText(devices[i].vendor).PutText(devices[i].model).PutText(devices[i].type);
}

bool GetDevices(CScanMessage& m, std::vector<ScanDevice>& devices)
{
    int n;
    // A negative count or one above kMaxCount fails here, before resize, so resize never makes
    // more than kMaxCount entries.
    if (!m.GetInt(n, 0, kMaxCount))
        return false;
    devices.resize(static_cast<std::size_t>(n));
    // A device with an empty name is refused, since the name is what Open takes.
    for (ScanDevice& d : devices)
        if (!m.GetText(d.name) || !m.GetText(d.vendor) || !m.GetText(d.model) || !m.GetText(d.type) || d.name.empty())
            return false;
    return true;
}

void PutOptions(CScanMessage& m, const std::vector<ScanOption>& options)
{
    PutCount(m, options.size());
    for (std::size_t i = 0; i < Limited(options.size()); ++i) {
        const ScanOption& o = options[i];
        // The flag goes as 0 or 1, the only values GetOptions accepts.
        m.PutText(o.name).PutText(o.title).PutInt(o.numeric ? 1 : 0);
        PutCount(m, o.choices.size());
        for (std::size_t c = 0; c < Limited(o.choices.size()); ++c)
            m.PutText(o.choices[c]);
        m.PutNumber(o.min).PutNumber(o.max).PutNumber(o.step).PutText(o.value);
    }
}

bool GetOptions(CScanMessage& m, std::vector<ScanOption>& options)
{
    int n;
    if (!m.GetInt(n, 0, kMaxCount))
        return false;
    options.resize(static_cast<std::size_t>(n));
    for (ScanOption& o : options) {
        int numeric, choices;
        // The choice count is bounded like the option count, so the inner resize is capped too.
        if (!m.GetText(o.name) || !m.GetText(o.title) || !m.GetInt(numeric, 0, 1) || !m.GetInt(choices, 0, kMaxCount))
            return false;
        o.numeric = numeric != 0;
        o.choices.resize(static_cast<std::size_t>(choices));
        for (std::string& c : o.choices)
            if (!m.GetText(c))
                return false;
        if (!m.GetNumber(o.min) || !m.GetNumber(o.max) || !m.GetNumber(o.step) || !m.GetText(o.value))
            return false;
        // Checked only once every field is read: for example min 10 with max 5 fails, as does a
        // negative step; a step of 0 passes.
        if (o.name.empty() || o.min > o.max || o.step < 0)
            return false;
    }
    return true;
}

void PutSettings(CScanMessage& m, const std::vector<ScanSetting>& settings)
{
    PutCount(m, settings.size());
    for (std::size_t i = 0; i < Limited(settings.size()); ++i)
        m.PutText(settings[i].name).PutText(settings[i].value);
}

bool GetSettings(CScanMessage& m, std::vector<ScanSetting>& settings)
{
    int n;
    if (!m.GetInt(n, 0, kMaxCount))
        return false;
    settings.resize(static_cast<std::size_t>(n));
    for (ScanSetting& s : settings)
        if (!m.GetText(s.name) || !m.GetText(s.value))
            return false;
    return true;
}

void PutFrame(CScanMessage& m, const ScanFrame& f)
{
    m.PutInt(f.format).PutInt(f.lastFrame ? 1 : 0).PutInt(f.bytesPerLine).PutInt(f.pixelsPerLine).PutInt(f.lines).PutInt(
        f.depth);
}

bool GetFrame(CScanMessage& m, ScanFrame& f)
{
    // The builder checks the shape itself; here only that each value fits.
    int last;
    // The full int range is accepted for each field, so any value the helper sends is read as is.
    if (!m.GetInt(f.format, INT_MIN, INT_MAX) || !m.GetInt(last, 0, 1) || !m.GetInt(f.bytesPerLine, INT_MIN, INT_MAX) ||
        !m.GetInt(f.pixelsPerLine, INT_MIN, INT_MAX) || !m.GetInt(f.lines, INT_MIN, INT_MAX) ||
        !m.GetInt(f.depth, INT_MIN, INT_MAX))
        return false;
    f.lastFrame = last != 0;
    return true;
}
