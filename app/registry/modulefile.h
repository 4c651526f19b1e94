// Placing a module or another program file in the program directory.
#pragma once

#include "platform/base/cstring.h"

#include <functional>
#include <sys/types.h>

// Copies source to dir/name through a temporary file in dir that is renamed
// over the target, so a module loaded from the old file keeps running on it and
// no reader ever sees half a file. Copying a file onto itself does nothing. A
// link at the target is replaced, never followed out of dir; a device, FIFO or
// socket there is refused and left alone.
// On failure the target is unchanged and error says why.
bool ReplaceModuleFile(const CString& source, const CString& dir, const CString& name, CString& error);

// The same for any file, which gets the given mode. beforeRename, when set,
// runs once the temporary file is complete and synced, just before the rename.
bool ReplaceFile(const CString& source, const CString& dir, const CString& name, mode_t mode, CString& error,
                 const std::function<void()>& beforeRename = nullptr);
