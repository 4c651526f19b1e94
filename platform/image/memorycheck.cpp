/*
 * Estimates whether a block of memory can still be had, by taking the smallest of four allowances:
 * the address-space and data rlimits minus current use, MemAvailable plus SwapFree from
 * /proc/meminfo, and the cgroup v2 memory.max minus memory.current. Sources that cannot be read
 * count as unlimited, so they never narrow the answer. Requests below 64 MB pass without looking.
 */
#include "platform/image/memorycheck.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Threshold of 64 MB, below which no limits are read.
constexpr std::uint64_t kAlwaysGranted = std::uint64_t(64) << 20;
constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

// The first number after key in a "key: value kB" file such as /proc/meminfo.
std::uint64_t FieldKiB(const char* file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::stoull(line.substr(key.size()));
    return 0;
}

std::uint64_t ReadNumber(const std::string& file)
{
    std::ifstream in(file);
    std::string text;
    // "max" is cgroup's word for no limit. A missing file or non-numeric text is treated the same
    // way.
    if (!(in >> text) || text == "max") return kUnlimited;
    try {
        return std::stoull(text);
    } catch (...) {
        return kUnlimited;
    }
}

std::uint64_t LimitLeft(int resource, std::uint64_t used)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
    // What is left under the current soft limit, or 0 once use has already reached it.
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

// What the control group (cgroup v2) of the process still allows.
std::uint64_t GroupLeft()
{
    std::ifstream in("/proc/self/cgroup");
    std::string line, group;
    while (std::getline(in, line))
        if (line.compare(0, 3, "0::") == 0) group = line.substr(3);
    if (group.empty()) return kUnlimited;
    const std::string dir = "/sys/fs/cgroup" + group;
    const std::uint64_t max = ReadNumber(dir + "/memory.max");
    if (max == kUnlimited) return kUnlimited;
    const std::uint64_t current = ReadNumber(dir + "/memory.current");
    // An unreadable usage, or one above the limit, leaves nothing.
    return current == kUnlimited || current > max ? 0 : max - current;
}

}  // namespace

bool MemoryAvailableFor(std::uint64_t bytes, const char* what, std::string& error)
{
    if (bytes < kAlwaysGranted) return true;
    const std::uint64_t addressSpace = FieldKiB("/proc/self/status", "VmSize:") << 10;
    const std::uint64_t data = FieldKiB("/proc/self/status", "VmData:") << 10;
    const std::uint64_t system = (FieldKiB("/proc/meminfo", "MemAvailable:") + FieldKiB("/proc/meminfo", "SwapFree:"))
                                 << 10;
    const std::uint64_t left = std::min({LimitLeft(RLIMIT_AS, addressSpace), LimitLeft(RLIMIT_DATA, data),
                                         system > 0 ? system : kUnlimited, GroupLeft()});
    if (bytes <= left) return true;
    std::ostringstream text;
    text << "not enough memory for " << what << " (" << (bytes >> 20) << " MB)";
    error = text.str();
    return false;
}
