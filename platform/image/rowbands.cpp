#include "platform/image/rowbands.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_threadCount{0};

// Below this many pixels a thread costs more than it saves.
constexpr std::int64_t kPixelsPerThread = 1 << 16;
constexpr int kMaxThreads = 16;

}  // namespace

void SetImageThreadCount(int count)
{
    g_threadCount.store(std::clamp(count, 0, kMaxThreads));
}

int ImageThreadCount()
{
    const int set = g_threadCount.load();
    if (set > 0) return set;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kMaxThreads);
}

bool RunRowBands(CFaceImage& image, int rows, std::int64_t pixelsPerRow, const std::function<void(int, int)>& work,
                 int progressFrom, int progressTo)
{
    if (rows <= 0) return true;
    const std::int64_t pixels = static_cast<std::int64_t>(rows) * std::max<std::int64_t>(pixelsPerRow, 1);
    const int threads = static_cast<int>(
        std::clamp<std::int64_t>(std::min<std::int64_t>(pixels / kPixelsPerThread, rows), 1, ImageThreadCount()));
    // Small chunks keep the threads busy to the end and the cancel poll frequent.
    const int chunk = std::clamp(rows / (threads * 8), 1, 64);
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> failed{false};
    auto run = [&]() noexcept {
        try {
            for (;;) {
                if (failed.load() || image.GetEscape() != 0) return;
                const int begin = next.fetch_add(chunk);
                if (begin >= rows) return;
                const int end = std::min(rows, begin + chunk);
                work(begin, end);
                const int finished = done.fetch_add(end - begin) + (end - begin);
                image.SetProgress(progressFrom +
                                  static_cast<long>(static_cast<std::int64_t>(progressTo - progressFrom) * finished / rows));
            }
        } catch (...) {
            // Only allocations can throw in the pixel loops.
            failed.store(true);
        }
    };
    std::vector<std::thread> pool;
    try {
        pool.reserve(static_cast<std::size_t>(threads - 1));
        for (int i = 1; i < threads; ++i) pool.emplace_back(run);
    } catch (...) {
        // Fewer threads than asked for: the ones running (and this one) finish the job.
    }
    run();
    for (std::thread& t : pool) t.join();
    if (failed.load()) {
        image.SetLastError("Not enough memory");
        return false;
    }
    if (image.GetEscape() != 0) {
        image.SetLastError("Operation cancelled");
        return false;
    }
    return true;
}
