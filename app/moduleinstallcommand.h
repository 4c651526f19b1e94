// The install command of both module hosts: confirmation, file choice, the
// installation and its message.
#pragma once

#include "app/registry/modulekind.h"

#include "platform/base/cstring.h"

#include <functional>

// releaseLoaded runs when the chosen module passed its checks, before the file
// is copied: the caller unloads the module it holds. True when installed.
bool RunModuleInstall(ModuleKind kind, const std::function<void()>& releaseLoaded);

// Asks for the module file; tests answer in place of the dialog.
extern std::function<bool(ModuleKind kind, CString& path)> g_promptModuleFile;
