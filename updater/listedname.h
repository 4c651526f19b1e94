// File names from the update list are outside input: they become paths under
// the program directory and parts of addresses. These checks decide which are
// installed; all run before the user is asked.
#pragma once

#include "platform/base/cstring.h"

// Empty when name may be installed as a file of this module type (0 system
// component, 1 detection module, 2 recognition module); otherwise the reason.
// Refused: empty names, absolute paths, drive forms, backslashes, control
// characters, empty, "." and ".." components, components over 255 bytes,
// module names that are not bare module names, and the databases.
CString CheckListedName(const CString& name, int moduletype);

// Empty when every folder of name that exists under programDir is a real
// folder (no symlink, no other file); otherwise the reason.
CString CheckListedFolders(const CString& programDir, const CString& name);

// base + name with the name's bytes percent-encoded where an address needs it.
CString ListedNameUrl(const CString& base, const CString& name);
