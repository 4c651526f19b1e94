// One registered module in a module-choice menu.
#pragma once

#include "platform/base/cstring.h"

struct ModuleMenuEntry {
    CString moduleName;  // menu text
    unsigned commandId;  // 2000 + row (detectors), 3000 + row (recognizers)
    CString dllName;     // file name in the program directory
};
