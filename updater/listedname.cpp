/*
 * Screens names from the update list before they become paths or addresses. CheckListedName judges
 * the text alone, CheckListedFolders inspects the disk under the program directory, and
 * ListedNameUrl builds the download address.
 */
#include "updater/listedname.h"

#include "platform/base/moduleloader.h"

#include <cctype>
#include <strings.h>
#include <sys/stat.h>

namespace {

constexpr size_t kMaxComponent = 255;

// The databases and their SQLite side files are never replaced from outside.
const char* const kProtected[] = {"data/module.dat", "data/face.mdb"};
// The empty suffix matches the bare database name, so eight names are refused in all, compared
// ignoring case.
const char* const kSideFiles[] = {"", "-journal", "-wal", "-shm"};

bool IsProtected(const CString& name)
{
    for (const char* file : kProtected)
        for (const char* side : kSideFiles)
            if (strcasecmp(name, (CString(file) + side).GetString()) == 0) return true;
    return false;
}

}  // namespace

CString CheckListedName(const CString& name, int moduletype)
{
    const std::string& s = name.str();
    if (s.empty()) return "the name is empty";
    if (s.front() == '/') return "the name is an absolute path";
    if (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':') return "the name names a drive";
    for (unsigned char c : s) {
        if (c == '\\') return "the name holds a backslash";
        if (c < 0x20 || c == 0x7F) return "the name holds a control character";
    }
    // The loop also runs with start equal to the size after a trailing slash, so "lib/" yields an
    // empty last part and is refused, as is "a//b".
    for (size_t start = 0; start <= s.size();) {
        const size_t slash = std::min(s.find('/', start), s.size());
        const std::string component = s.substr(start, slash - start);
        if (component.empty() || component == "." || component == "..")
            return "the name has an empty, \".\" or \"..\" part";
        if (component.size() > kMaxComponent) return "a part of the name is longer than 255 bytes";
        start = slash + 1;
    }
    if (moduletype != 0 && !IsValidModuleName(name)) return "the name is no bare module name";
    if (IsProtected(name)) return "the name is one of the program's databases";
    return CString();
}

CString CheckListedFolders(const CString& programDir, const CString& name)
{
    CString path = programDir;
    // Only the parent folders are examined, not the file itself: "a/b/c.so" checks programDir/a,
    // then programDir/a/b. lstat lets a link be seen as one, and the first missing folder ends the
    // walk.
    for (int start = 0;;) {
        const int slash = name.Find('/', start);
        if (slash < 0) return CString();
        path += "/" + name.Mid(start, slash - start);
        struct stat st;
        if (lstat(path, &st) != 0) return CString();  // missing: made when the file is installed
        if (S_ISLNK(st.st_mode)) return "the folder " + path + " is a symbolic link";
        if (!S_ISDIR(st.st_mode)) return path + " is no folder";
        start = slash + 1;
    }
}

CString ListedNameUrl(const CString& base, const CString& name)
{
    static const char* const hex = "0123456789ABCDEF";
    CString url = base;
    for (unsigned char c : name.str()) {
        // Unreserved bytes and '/' pass unchanged, so folders stay in the path; any other byte
        // becomes %XX in uppercase, e.g. a space becomes %20.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}
