// A module that exports the functions of one kind except the one named by
// OMIT_<export>. It reports the name and version found in the environment, so
// one file can pose as any release of any module. The detector counts its
// calls, returns the faces a test gives it and can be held inside a detection
// until the test lets it go.
#include "platform/image/faceimage.h"
#include "modules/interface/moduleinterface.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

#define EXPORT extern "C" MODULE_EXPORT

namespace {

std::mutex g_mutex;
std::condition_variable g_released;
bool g_held = false;
std::map<std::string, int> g_calls;
std::vector<CRect> g_faces;

[[maybe_unused]] void Count(const char* call)
{
    std::lock_guard lock(g_mutex);
    ++g_calls[call];
}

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
void Detector_Version(CString* info) { Describe(info, "stub detector"); }
#endif
#if !defined(OMIT_Detector_Init)
void Detector_Init() { Count("Init"); }
#endif
#if !defined(OMIT_Detector_Detect)
void Detector_Detect(CFaceImage image)
{
    Count("Detect");
    image.GrayScale();  // the module's copy is its own to change
    std::unique_lock lock(g_mutex);
    g_released.wait(lock, [] { return !g_held; });
}
#endif
#if !defined(OMIT_Detector_GetFace)
void Detector_GetFace(std::vector<CRect>& faces)
{
    Count("GetFace");
    std::lock_guard lock(g_mutex);
    faces = g_faces;
}
#endif
#if !defined(OMIT_Detector_ParaSet)
void Detector_ParaSet() { Count("ParaSet"); }
#endif
#else
#if !defined(OMIT_Recognizer_Version)
void Recognizer_Version(CString* info) { Describe(info, "stub recognizer"); }
#endif
#if !defined(OMIT_Recognizer_Init)
void Recognizer_Init() {}
#endif
#if !defined(OMIT_Recognizer_SetSample)
void Recognizer_SetSample(int**, int, int, int) {}
#endif
#if !defined(OMIT_Recognizer_ParaSet)
void Recognizer_ParaSet() {}
#endif
#if !defined(OMIT_Recognizer_Train)
void Recognizer_Train() {}
#endif
#if !defined(OMIT_Recognizer_Recognize)
void Recognizer_Recognize(int**, int, int, std::vector<foundFace>*) {}
#endif
#endif

// Test controls: which build this file is, how often each export ran, the
// faces the next detections find, and holding detections until released.
EXPORT int Stub_Build() { return STUB_BUILD; }

EXPORT int Stub_Calls(const char* call)
{
    std::lock_guard lock(g_mutex);
    return g_calls[call];
}

EXPORT void Stub_SetFaces(const CRect* faces, int count)
{
    std::lock_guard lock(g_mutex);
    g_faces.assign(faces, faces + count);
}

EXPORT void Stub_Hold(int hold)
{
    std::lock_guard lock(g_mutex);
    g_held = hold != 0;
    g_released.notify_all();
}
