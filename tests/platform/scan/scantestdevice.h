// The SANE test backend as the only scanner driver, through a private
// configuration, and the picture it draws as "Grid"; or the tests' own
// driver that misbehaves on purpose. A scanner whose events the test waits
// for.
#pragma once

#include "platform/image/faceimage.h"
#include "platform/scan/scanner.h"
#include "platform/scan/scantypes.h"
#include "tests/support/sanetestbackend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <vector>

inline void UseTestScanners()
{
    UseTestScanners(ORVANE_SANE_CONFIG_DIR);
}

// The tests' own driver (orvtestbackend.cpp) as the only one, in the real
// helper. A process the driver starts writes its pid to childPidFile.
inline void UseOwnTestDriver(const std::string& childPidFile)
{
    UseTestScanners(ORVANE_ORVTEST_DIR);
    // The scanner library looks for the driver's file on the library path
    // before its own folder. Once: every test of a program comes here.
    const std::string dir = ORVANE_ORVTEST_DIR;
    const char* before = std::getenv("LD_LIBRARY_PATH");
    const std::string path = before && *before ? before : "";
    if (path.rfind(dir + ":", 0) != 0 && path != dir)
        setenv("LD_LIBRARY_PATH", (path.empty() ? dir : dir + ":" + path).c_str(), 1);
    setenv("ORVTEST_CHILD_PID_FILE", childPidFile.c_str(), 1);
}

// The test backend's "Grid": black and white squares of 10 mm, white at the
// top left. Where a square ends is the backend's own rounding, so this
// checks every pixel is black or white and the middle of every square.
inline ::testing::AssertionResult IsGrid(const CFaceImage& picture, double dpi)
{
    const int h = picture.GetHeight();
    const double square = dpi / 2.54;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const RGBQUAD p = picture.GetPixelColor(x, h - 1 - y, false);
            const int v = p.rgbRed;
            if ((v != 0 && v != 255) || p.rgbGreen != v || p.rgbBlue != v)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is not black or white";
        }
    for (int j = 0; (j + 1) * square <= h; ++j)
        for (int i = 0; (i + 1) * square <= picture.GetWidth(); ++i) {
            const int x = static_cast<int>((i + 0.5) * square), y = static_cast<int>((j + 0.5) * square);
            const bool white = picture.GetPixelColor(x, h - 1 - y, false).rgbRed == 255;
            if (white != ((i + j) % 2 == 0))
                return ::testing::AssertionFailure() << "square " << i << "," << j << " has the wrong colour";
        }
    return ::testing::AssertionSuccess();
}

// The picture shows the reference's pixels over the width both have.
inline ::testing::AssertionResult SameGrey(const CFaceImage& picture, const CFaceImage& reference)
{
    if (picture.GetHeight() != reference.GetHeight())
        return ::testing::AssertionFailure() << "height " << picture.GetHeight();
    const int w = std::min(picture.GetWidth(), reference.GetWidth());
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < w; ++x) {
            const RGBQUAD p = picture.GetPixelColor(x, y, false), r = reference.GetPixelColor(x, y, false);
            if (p.rgbRed != r.rgbRed || p.rgbGreen != r.rgbGreen || p.rgbBlue != r.rgbBlue)
                return ::testing::AssertionFailure() << "pixel " << x << "," << picture.GetHeight() - 1 - y;
        }
    return ::testing::AssertionSuccess();
}

// Events of the scanner thread, waited for by kind.
class ScanEventLog {
public:
    void Add(ScanEvent e)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back({std::move(e), false, std::chrono::steady_clock::now()});
        m_added.notify_all();
    }
    // The next event of that kind not taken yet.
    std::optional<ScanEvent> Next(ScanEvent::Kind kind, std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> lock(m_lock);
        std::optional<ScanEvent> found;
        m_added.wait_for(lock, timeout, [&] {
            for (Entry& e : m_events)
                if (!e.taken && e.event.kind == kind) {
                    e.taken = true;
                    found = e.event;
                    return true;
                }
            return false;
        });
        return found;
    }
    // When the last event of that kind came.
    std::optional<std::chrono::steady_clock::time_point> When(ScanEvent::Kind kind)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::optional<std::chrono::steady_clock::time_point> when;
        for (const Entry& e : m_events)
            if (e.event.kind == kind)
                when = e.added;
        return when;
    }
    int Count(ScanEvent::Kind kind)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        int n = 0;
        for (const Entry& e : m_events)
            n += e.event.kind == kind;
        return n;
    }

private:
    struct Entry {
        ScanEvent event;
        bool taken;
        std::chrono::steady_clock::time_point added;
    };
    std::mutex m_lock;
    std::condition_variable m_added;
    std::vector<Entry> m_events;
};

// A scanner reporting to a log. Nothing of the scanner library runs past
// the test.
class ScannerFixture : public ::testing::Test {
protected:
    void TearDown() override { EndScanner(); }

    // A new scanner in place of the one before (which ends first).
    void StartScanner(std::chrono::milliseconds answerWait = std::chrono::minutes(1))
    {
        EndScanner();
        scanner = std::make_unique<CScanner>([this](ScanEvent e) { log.Add(std::move(e)); }, answerWait);
    }
    // Shuts the scanner down and waits until its thread has ended.
    void EndScanner()
    {
        if (!scanner)
            return;
        std::function<void()> ended = scanner->EndWaiter();
        scanner.reset();
        ended();
    }

    ScanEventLog log;
    std::unique_ptr<CScanner> scanner;
};
