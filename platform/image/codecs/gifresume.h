// Where reading a GIF file stopped, so that the next frame of the same
// unchanged file or memory stream goes on from there: reading every frame in
// turn costs one decode of the file, not one replay of frames 0 .. i per frame.
//
// One point is kept for the whole process (one canvas, however many files
// are read). Only a load of a later frame than the first makes one, and it
// goes when its file's last frame is read, when another GIF file is read, or
// when an earlier frame of its file is asked for.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>

#include "platform/image/codecs/gifcanvas.h"
#include "platform/image/imagefile.h"

namespace gifcodec {

// A regular file or a memory stream as it is now: another one, or the same
// one rewritten or replaced, differs in at least one field.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    std::uint64_t generation = 0;  // a memory stream's; 0 for a file
    long start = 0;  // where the GIF begins in it

    bool operator==(const FileIdentity& other) const;
};

// False for pipes and anything else without a stable identity.
bool IdentifyFile(CImageFile& file, FileIdentity& identity);

// A digest of the bytes [from, to) of the file; false when they cannot be read.
bool DigestBytes(CImageFile& file, long from, long to, std::uint64_t& digest);

// The decoding loop's state between two records.
struct GifProgress {
    std::optional<GifCanvas> canvas;  // made at the first image
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    bool pendingGcb = false;
    int frames = 0;         // frames started so far
    int frameDisposal = 0;  // disposal of the frame being drawn
    Rect frameArea;         // union of its images
};

struct GifResumePoint {
    FileIdentity file;
    std::uint64_t header = 0;  // digest of the screen descriptor and global colours
    // The frame records read since the last point: the canvas is theirs only
    // while these bytes are the same.
    long checkedFrom = 0;
    std::uint64_t checked = 0;
    long position = 0;    // the record that starts frame progress.frames
    int frameCount = 0;   // of the whole file
    GifProgress progress;
};

// The point kept for this file when it lies at or before frame and the bytes
// it stands on are as they were (header: this file's header digest); null
// otherwise. The cache is empty afterwards.
std::unique_ptr<GifResumePoint> TakeResumePoint(CImageFile& file, const FileIdentity& identity,
                                                std::uint64_t header, int frame);
void KeepResumePoint(std::unique_ptr<GifResumePoint> point);
// Drops a point kept for any other file.
void ForgetOtherFiles(const FileIdentity& identity);

}  // namespace gifcodec
