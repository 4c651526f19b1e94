/*
 * Keeps the data folder in a function-local static that starts as ORVANE_TEST_DATA and is replaced
 * by TakeOption; Path joins it to a relative name.
 */
#include "bench/benchdata.h"

#include <cstring>

namespace {
std::string& Folder()
{
    static std::string folder = ORVANE_TEST_DATA;
    return folder;
}
}  // namespace

namespace BenchData {

void TakeOption(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        // A trailing "--data" with no value is passed on. "prog --data /d --x" leaves "prog --x"
        // with argc 2.
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            Folder() = argv[++i];
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // argv stays null-terminated like main's.
    argv[argc] = nullptr;
}

std::string Path(const std::string& relative)
{
    return Folder() + "/" + relative;
}

}  // namespace BenchData
