// What a path is when it is not a regular file, in words for a message:
// "a named pipe", "a socket", "a character device", "a block device",
// "a directory", "a symbolic link".
#pragma once

#include <sys/types.h>

const char* FileKindName(mode_t mode);
