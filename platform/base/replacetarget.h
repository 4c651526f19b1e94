// Where a file written to a temporary name and renamed into place must go.
// Renaming over a device, FIFO or socket would swap the node for a plain
// file, so only a regular file (or a name not taken yet) is replaced; the
// rest is refused and left alone. A symbolic link is followed to the file it
// names, so the link keeps pointing where it did, as editors do.
#pragma once

#include "platform/base/cstring.h"

#include <sys/types.h>

struct ReplaceTarget {
    CString path;         // the name to rename over: a link's file, resolved
    bool exists = false;  // a regular file is there now
    mode_t mode = 0;      // its permission bits, when it exists
    uid_t owner = 0;      // its owner and group, when it exists
    gid_t group = 0;
};

enum class LinkRule {
    Follow,   // write the file a link names
    Replace,  // the link itself is the file (the program directory: a link
              // there must never carry a write outside it)
};

// False with a short reason (no path) in error when path must not be replaced.
bool FindReplaceTarget(const CString& path, LinkRule links, ReplaceTarget& target, CString& error);
