// Checks a loaded file against a module interface. A module is used only when
// it exports every function of its kind.
#pragma once

#include "modulekind.h"
#include "moduleinterface.h"
#include "moduleloader.h"

// The first export of the kind that the module lacks, version export first;
// nullptr when it has them all.
const char* FindMissingExport(const CModuleLibrary& module, ModuleKind kind);

// Calls the module's version export on fresh, empty strings; false when the
// module does not export it.
bool ReadModuleInfo(const CModuleLibrary& module, ModuleKind kind, ModuleInfo& info);
