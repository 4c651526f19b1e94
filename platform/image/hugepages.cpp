#include "platform/image/hugepages.h"

#include <sys/mman.h>

#include <cstdint>

void AdviseHugePages(void* block, std::size_t bytes) noexcept
{
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    if (!block || bytes < 2 * kHugePage)
        return;
    // Only whole huge pages inside the block: the advice must not reach a neighbour's memory.
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    const auto start = (first + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (first + bytes) & ~(kHugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
