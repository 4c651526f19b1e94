// A recognition module that writes down every call it gets. Built slow, its
// training and recognition wait until the test opens the gate (or 10 s pass),
// so a test can act while a worker runs.
#include "modules/interface/moduleinterface.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::mutex g_mutex;
std::condition_variable g_opened;
// Freed under the lock when the module unloads: the last caller may have been
// a worker that the unloading thread knows of only through the loader's own
// lock, which thread checkers do not see.
struct LockedLog {
    std::string text;
    ~LockedLog()
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        std::string().swap(text);
    }
} g_logHolder;
std::string& g_log = g_logHolder.text;
bool g_gateOpen = false;
int g_samples = 0;

void Log(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log += line + "\n";
}

[[maybe_unused]] void WaitAtGate()
{
    std::unique_lock<std::mutex> lock(g_mutex);
    g_opened.wait_for(lock, std::chrono::seconds(10), [] { return g_gateOpen; });
}
}  // namespace

EXPORT void Recognizer_Version(CString* info)
{
    Log("Version");
    info[0] = "Orvane tests";
    info[1] = "recording recognizer";
    info[2] = "recording.so";
    info[3] = "1.0";
    info[4] = "tests@example.org";
}

EXPORT void Recognizer_Init() { Log("Init"); }

// Each sample is named by its first grey value.
EXPORT void Recognizer_SetSample(int** samples, int count, int rows, int cols)
{
    std::string line = "SetSample " + std::to_string(count) + " " + std::to_string(rows) + "x" + std::to_string(cols) + ":";
    for (int i = 0; i < count; ++i) line += " " + std::to_string(samples[i][0]);
    g_samples = count;
    Log(line);
}

EXPORT void Recognizer_ParaSet() { Log("ParaSet"); }

EXPORT void Recognizer_Train()
{
#ifdef STUB_SLOW
    WaitAtGate();
#endif
    Log("Train");
}

// Matches: sample 1, sample 0, and one index past the samples.
EXPORT void Recognizer_Recognize(int** image, int rows, int cols, std::vector<foundFace>* results)
{
#ifdef STUB_SLOW
    WaitAtGate();
#endif
    Log("Recognize " + std::to_string(rows) + "x" + std::to_string(cols) + ": " + std::to_string(image[0][0]) + " " +
        std::to_string(image[rows - 1][cols - 1]));
    results->push_back({1, 0.25});
    results->push_back({0, 0.5});
    results->push_back({g_samples, 0.75});
}

EXPORT const char* Stub_Log()
{
    static std::string copy;
    std::lock_guard<std::mutex> lock(g_mutex);
    copy = g_log;
    return copy.c_str();
}

EXPORT void Stub_OpenGate()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_gateOpen = true;
    g_opened.notify_all();
}
