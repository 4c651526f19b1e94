/*
 * Module for the loader tests: a call counter showing whether a reload restarted it, and a
 * Detector_Version filling five strings.
 */
#include "modules/interface/moduleinterface.h"

namespace {
int g_calls = 0;  // starts at 0 on every fresh load
}

extern "C" MODULE_EXPORT int TestModule_CountCall() { return ++g_calls; }

extern "C" void Detector_Version(CString* info)
{
    info[0] = "Orvane team";
    info[1] = "test module";
    info[2] = "test_module.so";
    info[3] = "1.0";
    info[4] = "https://example.org";
}
