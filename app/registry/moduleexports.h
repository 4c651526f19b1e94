// Checks a loaded file against a module interface. A module is used only when
// it exports every function of its kind.
#pragma once

#include "app/registry/modulekind.h"
#include "modules/interface/moduleinterface.h"
#include "platform/base/moduleloader.h"

// The first export of the kind that the module lacks, version export first;
// nullptr when it has them all.
const char* FindMissingExport(const CModuleLibrary& module, ModuleKind kind);

enum class ModuleLoadStatus { Loaded, LoadFailed, MissingExport };

// Loads the registered module dllName from the program directory and keeps it
// only when it exports every function of its kind; it is then asked for its
// version once, as the interface requires of a host that loads a module.
ModuleLoadStatus LoadRegisteredModule(CModuleLibrary& module, ModuleKind kind, const CString& dllName);

// Calls the module's version export on fresh, empty strings; false when the
// module does not export it.
bool ReadModuleInfo(const CModuleLibrary& module, ModuleKind kind, ModuleInfo& info);
