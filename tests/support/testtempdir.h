// A folder of this test process's own for the files its tests write: two
// runs of one test at once never share a file. Removed when the process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline const std::string& TestTempDir()
{
    static const struct Dir {
        std::string path;
        Dir()
        {
            std::error_code ec;
            std::string pattern = (std::filesystem::temp_directory_path(ec) / "orvane-test-XXXXXX").string();
            if (ec || !mkdtemp(pattern.data()))
                std::abort();  // no test can write its files
            path = pattern;
        }
        ~Dir()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } dir;
    return dir.path;
}
