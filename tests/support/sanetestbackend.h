// The SANE test backend as the only scanner driver, through a private
// configuration folder. Call before the scanner library starts.
#pragma once

#include <sane/sane.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

inline void UseTestScanners(const char* configDir)
{
    setenv("SANE_CONFIG_DIR", configDir, 1);
    // The backend never frees some buffers of cancelled and three-pass
    // scans. Kept mapped after sane_exit, it can be named in the leak
    // checker's suppressions (tests/lsan.supp).
    static void* const kept = [] {
        Dl_info info;
        if (!dladdr(reinterpret_cast<void*>(&sane_init), &info) || !info.dli_fname)
            return static_cast<void*>(nullptr);
        std::string path = info.dli_fname;
        path = path.substr(0, path.rfind('/') + 1) + "sane/libsane-test.so.1";
        return dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
    }();
    (void)kept;
}
