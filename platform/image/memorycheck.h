// Whether the process can have a block of memory now: decoders ask before
// they set up a large picture, so that a file declaring a picture the machine
// cannot hold is refused with a reason instead of failing (or thrashing) half-way.
#pragma once

#include <cstdint>
#include <string>

// False, with "not enough memory for <what> (N MB)" in error, when bytes
// exceed what the address-space and data limits, the memory the system has
// available and the memory limit of the process's control group leave free.
// Blocks below 64 MB are always granted: a failure there is caught where it happens.
bool MemoryAvailableFor(std::uint64_t bytes, const char* what, std::string& error);
