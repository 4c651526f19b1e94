// A private program directory with test recognition modules copied into it,
// and a way to read what the recording module was asked.
#pragma once

#include "platform/base/appdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

class RecogDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvane-recog-XXXXXX";
        m_dir = mkdtemp(pattern);
        fs::create_directories(m_dir / "data");
        fs::create_directories(m_dir / "pic");
        SetAppDir(CString(m_dir.string()));
    }
    void TearDown() override
    {
        SetAppDir("");
        fs::remove_all(m_dir);
    }

    // Puts the test module `stub` into the program directory as `name`.
    void Install(const char* stub, const std::string& name) const
    {
        fs::copy_file(fs::path(ORVANE_STUB_DIR) / (std::string(stub) + ".so"), m_dir / name,
                      fs::copy_options::overwrite_existing);
    }

    // Calls `symbol` of the module file `name` while the program has it
    // loaded; the test holds its own reference until the call has returned,
    // so the program unloading the module meanwhile cannot pull it away.
    template <typename Fn, typename Use>
    bool WithStubFunction(const std::string& name, const char* symbol, Use use) const
    {
        void* handle = dlopen((m_dir / name).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return false;
        auto fn = reinterpret_cast<Fn>(dlsym(handle, symbol));
        if (fn) use(fn);
        dlclose(handle);
        return fn != nullptr;
    }
    bool IsLoaded(const std::string& name) const
    {
        return WithStubFunction<void (*)()>(name, "Stub_OpenGate", [](auto) {});
    }
    std::string CallLog(const std::string& name) const
    {
        std::string log = "(not loaded)";
        WithStubFunction<const char* (*)()>(name, "Stub_Log", [&](auto fn) { log = fn(); });
        return log;
    }
    void OpenGate(const std::string& name) const
    {
        // Held while the call runs: the opened gate may let the last other
        // user of the module unload it.
        WithStubFunction<void (*)()>(name, "Stub_OpenGate", [](auto fn) { fn(); });
    }

    // Runs the event loop until done() or 10 s.
    static bool SpinUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return done();
    }

    fs::path m_dir;
};
