// A module that exports the functions of one kind except the one named by
// OMIT_<export>. It reports the name and version found in the environment, so
// one file can pose as any release of any module.
#include "cstring.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Without a name in the environment the module reports the file it was loaded from.
CString OwnFileName()
{
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&OwnFileName), &self) || !self.dli_fname) return "stub.so";
    const char* slash = std::strrchr(self.dli_fname, '/');
    return slash ? slash + 1 : self.dli_fname;
}

[[maybe_unused]] void Describe(CString* info, const char* module)
{
    const char* name = std::getenv("ORVANE_STUB_NAME");
    const char* version = std::getenv("ORVANE_STUB_VERSION");
    info[0] = "Orvane tests";
    info[1] = module;
    info[2] = name ? CString(name) : OwnFileName();
    info[3] = version ? version : "1.0";
    info[4] = "tests@example.org";
}
}  // namespace

#ifdef STUB_DETECTOR
#if !defined(OMIT_Detector_Version)
EXPORT void Detector_Version(CString* info) { Describe(info, "stub detector"); }
#endif
#if !defined(OMIT_Detector_Init)
EXPORT void Detector_Init() {}
#endif
#if !defined(OMIT_Detector_Detect)
EXPORT void Detector_Detect(void*) {}
#endif
#if !defined(OMIT_Detector_GetFace)
EXPORT void Detector_GetFace(void*) {}
#endif
#if !defined(OMIT_Detector_ParaSet)
EXPORT void Detector_ParaSet() {}
#endif
#else
#if !defined(OMIT_Recognizer_Version)
EXPORT void Recognizer_Version(CString* info) { Describe(info, "stub recognizer"); }
#endif
#if !defined(OMIT_Recognizer_Init)
EXPORT void Recognizer_Init() {}
#endif
#if !defined(OMIT_Recognizer_SetSample)
EXPORT void Recognizer_SetSample(int**, int, int, int) {}
#endif
#if !defined(OMIT_Recognizer_ParaSet)
EXPORT void Recognizer_ParaSet() {}
#endif
#if !defined(OMIT_Recognizer_Train)
EXPORT void Recognizer_Train() {}
#endif
#if !defined(OMIT_Recognizer_Recognize)
EXPORT void Recognizer_Recognize(int**, int, int, void*) {}
#endif
#endif

// Lets a test tell which file is loaded and whether it still runs.
EXPORT int Stub_Build() { return STUB_BUILD; }
