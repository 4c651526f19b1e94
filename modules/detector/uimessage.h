// Messages of the module for the user: a message box on the user-interface
// thread, whichever thread raises them; the error stream without a GUI.
#pragma once

#include "cstring.h"

void ShowModuleMessage(const CString& text);
