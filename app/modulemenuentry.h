// One registered module in the module-choice menus.
#pragma once

#include "cstring.h"

struct ModuleMenuEntry {
    CString moduleName;  // menu text
    unsigned commandId;  // 2000 + row (detectors), 3000 + row (recognizers)
    CString dllName;     // file name in the program directory
};
