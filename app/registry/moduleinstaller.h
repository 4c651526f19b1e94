// Installation of a detection or recognition module the user has chosen: the
// checks, the registry row and the copy into the program directory. The menus
// read the registry at start-up, so an installed module is offered after a
// restart.
#pragma once

#include "app/registry/modulekind.h"
#include "modules/interface/moduleinterface.h"

#include <functional>

enum class InstallResult {
    Installed,
    LoadFailed,         // the chosen file is no loadable module
    NoVersionExport,    // it lacks the version export, or its version is malformed
    MissingExport,      // it lacks another export of its kind
    InvalidName,        // the file name it reports is no bare module name of ours
    AlreadyRegistered,  // the registered version is the same, newer or unreadable
    CopyFailed,
    DatabaseError,
};

struct InstallOutcome {
    InstallResult result;
    ModuleInfo info;  // as the module reported it (from the version export on)
    CString detail;   // the system's reason for load, copy and database failures
};

// Checks the module at chosenPath and, when it is new or newer than the
// registered one, copies it into the program directory under the name it
// reports and records it. releaseLoaded runs once the checks have passed and
// before the file is replaced: the caller unloads the module it holds. The
// chosen file is unloaded again on every path.
InstallOutcome InstallModule(ModuleKind kind, const CString& chosenPath, const std::function<void()>& releaseLoaded);

// The text shown to the user for an outcome.
CString InstallMessage(const InstallOutcome& outcome);
