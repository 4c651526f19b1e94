// The two kinds of plug-in module: what each must export, where the registry
// keeps it and which command ids its menu entries take.
#pragma once

#include <vector>

enum class ModuleKind { Detector, Recognizer };

struct ModuleKindInfo {
    const char* table;          // registry table
    const char* versionExport;  // called when a module is loaded or installed
    std::vector<const char*> otherExports;
    unsigned firstCommandId;
};

const ModuleKindInfo& GetModuleKindInfo(ModuleKind kind);

// Command ids run from firstCommandId for at most this many modules; further
// rows would collide with the next range and are not offered.
constexpr int kMaxModuleMenuEntries = 1000;
