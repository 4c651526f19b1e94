/*
 * Names the kind of file a stat mode describes; a mode passing none of the tests, a regular file
 * included, gives "a special file".
 */
#include "platform/base/filekind.h"

#include <sys/stat.h>

const char* FileKindName(mode_t mode)
{
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "a special file";
}
