/*
 * Keeps one GIF resume point in a process-wide cache behind a mutex, so a later frame of a file
 * can be decoded from a kept canvas rather than from the start. A file is identified by its stat
 * data, or for memory files by generation and size, together with the offset where reading began.
 * Byte digests confirm that the header and the bytes already read are unchanged. TakeResumePoint
 * moves the point out, so only one decoder uses it, and drops it unless it fits; KeepResumePoint
 * replaces it, and ForgetOtherFiles drops one kept for another file.
 */
#include "platform/image/codecs/gifresume.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

namespace gifcodec {
namespace {

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

struct Cache {
    std::mutex lock;
    std::unique_ptr<GifResumePoint> point;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

}  // namespace

bool FileIdentity::operator==(const FileIdentity& other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           SameTime(modified, other.modified) && SameTime(changed, other.changed) && generation == other.generation &&
           start == other.start;
}

// Only memory files and regular files on disk can be identified.
bool IdentifyFile(CImageFile& file, FileIdentity& identity)
{
    if (auto* memory = dynamic_cast<CImageMemFile*>(&file)) {
        identity.generation = memory->Generation();
        identity.size = memory->Size();
        identity.start = memory->Tell();
        return true;
    }
    auto* stream = dynamic_cast<CImageIOFile*>(&file);
    if (!stream || !stream->GetFile()) return false;
    const int fd = fileno(stream->GetFile());
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = st.st_size;
    identity.modified = st.st_mtim;
    identity.changed = st.st_ctim;
    identity.start = file.Tell();
    return identity.start >= 0;
}

bool DigestBytes(CImageFile& file, long from, long to, std::uint64_t& digest)
{
    // Leaves the file positioned at to; an empty range gives 0 and succeeds.
    if (from < 0 || to < from || !file.Seek(from, SEEK_SET)) return false;
    std::vector<char> chunk(static_cast<size_t>(std::min(to - from, 64 * 1024L)));
    digest = 0;
    for (long left = to - from; left > 0;) {
        const size_t want = static_cast<size_t>(std::min<long>(left, static_cast<long>(chunk.size())));
        if (file.Read(chunk.data(), 1, want) != want) return false;
        digest = digest * 1099511628211ull ^ std::hash<std::string_view>()(std::string_view(chunk.data(), want));
        left -= static_cast<long>(want);
    }
    return true;
}

std::unique_ptr<GifResumePoint> TakeResumePoint(CImageFile& file, const FileIdentity& identity,
                                                std::uint64_t header, int frame)
{
    std::unique_ptr<GifResumePoint> point;
    {
        Cache& cache = TheCache();
        const std::lock_guard<std::mutex> hold(cache.lock);
        point = std::move(cache.point);
    }
    // Another file, an earlier frame, or the same file rewritten within one
    // tick of its clock: what is kept cannot serve, and goes.
    std::uint64_t checked = 0;
    // A point kept after frame k has progress.frames equal to k + 1, so it serves only requests
    // for frame k + 1 or later.
    if (point && (!(point->file == identity) || point->progress.frames > frame || point->header != header ||
                  !DigestBytes(file, point->checkedFrom, point->position, checked) || checked != point->checked))
        point.reset();
    return point;
}

void KeepResumePoint(std::unique_ptr<GifResumePoint> point)
{
    Cache& cache = TheCache();
    // old is declared before the guard, so the replaced point is destroyed after the lock is
    // released.
    std::unique_ptr<GifResumePoint> old;
    const std::lock_guard<std::mutex> hold(cache.lock);
    old = std::move(cache.point);
    cache.point = std::move(point);
}

void ForgetOtherFiles(const FileIdentity& identity)
{
    Cache& cache = TheCache();
    std::unique_ptr<GifResumePoint> old;
    const std::lock_guard<std::mutex> hold(cache.lock);
    if (cache.point && !(cache.point->file == identity)) old = std::move(cache.point);
}

}  // namespace gifcodec
