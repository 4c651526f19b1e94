// Decodes a file in a child process (decode_limited), most often with a
// limited address space, so that an abort or a crash shows as the child's
// death and the decode's cost can be measured alone.
#pragma once

#include "tests/platform/image/formats/formatsupport.h"

#include <cstdint>
#include <string>

namespace formattest {

struct Outcome {
    enum Kind { Decoded, Refused, RefusedWithoutReason, Died } kind = Died;
    std::string text;  // the reason of a refusal, or the size decoded
    double processorSeconds = 0;
    std::uint64_t peakResidentBytes = 0;
    long long heapLeftBehind = -1;  // by the second decode, when asked for
};

struct ChildDecode {
    std::uint64_t limit = 0;  // bytes of address space; 0: no limit
    bool relative = false;  // the limit comes on top of what the child takes at its start
    // How the child reads the file: "memory" decodes it from memory, "load"
    // through the kit's Load, "preview" the preview loader.
    const char* route = "memory";
    std::uint64_t sparseTail = 0;  // zeros after the data, taking no disk
    // Decodes twice and counts the heap bytes the second decode leaves
    // behind: what a first decode sets up for good is not counted.
    bool again = false;
};

Outcome DecodeInChild(const Bytes& data, int type, const ChildDecode& how = {});

// Through the kit's Load and the preview loader, with no address-space
// limit: refused with textHas in the reason, costing little whatever the
// file declares.
void ExpectRefusedCheaply(const Bytes& data, int type, const char* textHas);
void ExpectCheap(const Outcome& outcome);

}  // namespace formattest
