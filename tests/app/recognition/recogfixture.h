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

    // A function of the module file `name` while the program has it loaded.
    template <typename Fn>
    Fn StubFunction(const std::string& name, const char* symbol) const
    {
        void* handle = dlopen((m_dir / name).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return nullptr;
        void* fn = dlsym(handle, symbol);
        dlclose(handle);
        return reinterpret_cast<Fn>(fn);
    }
    std::string CallLog(const std::string& name) const
    {
        auto log = StubFunction<const char* (*)()>(name, "Stub_Log");
        return log ? log() : "(not loaded)";
    }
    void OpenGate(const std::string& name) const
    {
        // Held while the call runs: the opened gate may let the last other
        // user of the module unload it.
        void* handle = dlopen((m_dir / name).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return;
        if (auto open = reinterpret_cast<void (*)()>(dlsym(handle, "Stub_OpenGate"))) open();
        dlclose(handle);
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
