// Decodes one file, with a limited address space or none, and says how it
// went: the child of the memory tests, a fresh process so that no memory
// freed before can serve the decoder and its cost can be measured alone.
// Usage: decode_limited <file> <format id> <limit in bytes> [relative] [load | preview] [again]
// A limit of 0 sets none; with "relative" the limit is added to what the
// process takes at start. The file is decoded from memory, or read by the
// kit's Load ("load") or the preview loader ("preview"). With "again" it is
// decoded twice, and a last line says how many heap bytes the second decode
// left behind. "-" stands for a word left out.
// Prints the size decoded or the reason of the refusal, then a line with the
// most memory the process had resident; exits 0 when decoded, 1 when refused
// with a reason, 2 when refused without one.
#include "platform/image/faceimage.h"
#include "platform/image/previewload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// A "VmXxx: N kB" line of the process's status, in bytes.
std::uint64_t StatusBytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, length, key) == 0) return std::stoull(line.substr(length)) << 10;
    return 0;
}

bool Decode(const char* path, const std::vector<std::uint8_t>& data, int type, const char* route, CFaceImage& image)
{
    if (std::strcmp(route, "load") == 0) return image.Load(path, type);
    if (std::strcmp(route, "preview") == 0) {
        PreviewPicture preview;
        const bool ok = LoadPreviewPicture(path, 256, preview);
        image = preview.image;
        image.SetLastError(preview.image.GetLastError());
        return ok;
    }
    return image.Decode(data.data(), data.size(), type);
}

size_t HeapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) return 3;
    std::uint64_t limit = std::strtoull(argv[3], nullptr, 10);
    const char* route = "memory";
    bool again = false;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "relative") == 0)
            limit += StatusBytes("VmSize:");
        else if (std::strcmp(argv[i], "again") == 0)
            again = true;
        else if (std::strcmp(argv[i], "-") != 0)
            route = argv[i];
    }
    // Read here only for the memory route: a file may end in gigabytes of zeros.
    std::vector<std::uint8_t> data;
    if (std::strcmp(route, "memory") == 0) {
        std::ifstream in(argv[1], std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const rlimit cap{limit, limit};
    if (limit != 0 && setrlimit(RLIMIT_AS, &cap) != 0) return 3;
    const int type = std::atoi(argv[2]);
    if (again) {
        CFaceImage first;
        Decode(argv[1], data, type, route, first);
    }
    // The report is made on the stack: the heap holds only what the decode left.
    const size_t heapBefore = HeapInUse();
    char report[1024];
    bool ok = false, reason = false;
    {
        CFaceImage image;
        ok = Decode(argv[1], data, type, route, image);
        reason = *image.GetLastError() != 0;
        if (ok)
            std::snprintf(report, sizeof report, "%d x %d", image.GetWidth(), image.GetHeight());
        else
            std::snprintf(report, sizeof report, "%s", image.GetLastError());
    }
    const long long leftBehind = static_cast<long long>(HeapInUse()) - static_cast<long long>(heapBefore);
    std::fputs(report, stdout);
    // Measured here: what the parent sees of a child it spawned counts what the
    // parent had resident before the child started its own program.
    std::printf("\npeak resident: %llu", static_cast<unsigned long long>(StatusBytes("VmHWM:")));
    if (again) std::printf("\nheap left behind: %lld", leftBehind);
    return ok ? 0 : reason ? 1 : 2;
}
