// Large pixel blocks ask the system for 2 MB pages: a fresh 12-megapixel
// picture then takes a few dozen page faults on its first touch instead of
// thousands, which is most of the cost of an operation that writes a new
// picture in one pass (a colour map, a 3x3 filter).
#pragma once

#include <cstddef>

// Advice only: blocks under 4 MB, and systems without such pages, are left as they are.
void AdviseHugePages(void* block, std::size_t bytes) noexcept;
