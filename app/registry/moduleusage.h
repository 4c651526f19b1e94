// Work running on each loaded module file. Documents that chose the same file
// share one loaded module, and a module serves one piece of work at a time, so
// every document asks here before it starts work on its module.
#pragma once

#include "platform/base/cstring.h"

void BeginModuleUse(const CString& dllName);
void EndModuleUse(const CString& dllName);
bool IsModuleInUse(const CString& dllName);
