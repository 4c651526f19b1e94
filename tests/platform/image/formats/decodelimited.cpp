// Decodes one file with a limited address space and says how it went: the
// child of the memory tests, a fresh process so that no memory freed before
// can serve the decoder.
// Usage: decode_limited <file> <format id> <limit in bytes> [relative]
// With "relative" the limit is added to what the process takes at start.
// Prints the size decoded or the reason of the refusal; exits 0 when
// decoded, 1 when refused with a reason, 2 when refused without one.
#include "platform/image/faceimage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

std::uint64_t AddressSpaceInUse()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) << 10;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) return 3;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint64_t limit = std::strtoull(argv[3], nullptr, 10);
    if (argc > 4 && std::strcmp(argv[4], "relative") == 0) limit += AddressSpaceInUse();
    const rlimit cap{limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0) return 3;
    CFaceImage image;
    const bool ok = image.Decode(data.data(), data.size(), std::atoi(argv[2]));
    if (ok)
        std::printf("%d x %d", image.GetWidth(), image.GetHeight());
    else
        std::fputs(image.GetLastError(), stdout);
    return ok ? 0 : *image.GetLastError() ? 1 : 2;
}
