// The program directory: the folder of the running program file, without a
// trailing separator. Programs, modules and data files are found beside it.
#pragma once

#include "platform/base/cstring.h"

CString GetAppDir();
// Points GetAppDir at another folder (tests that stage a program directory).
void SetAppDir(const CString& dir);
