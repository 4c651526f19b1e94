// GIF through giflib: every frame on input, composed as a viewer shows it;
// single pictures, true-colour pictures and animations on output.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/image/codecs/codectable.h"
#include "platform/image/codecs/gifcanvas.h"
#include "platform/image/codecs/gifresume.h"
#include "platform/image/faceimagegif.h"
#include "platform/image/memorycheck.h"

namespace {

using gifcodec::DigestBytes;
using gifcodec::FileIdentity;
using gifcodec::ForgetOtherFiles;
using gifcodec::GifProgress;
using gifcodec::GifResumePoint;
using gifcodec::IdentifyFile;
using gifcodec::KeepResumePoint;
using gifcodec::Rect;
using gifcodec::TakeResumePoint;

// Input callback for DGifOpen: the CImageFile passed as user data supplies up to length bytes. It
// returns the number actually read, and 0 for a non-positive length.
int ReadGif(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* file = static_cast<CImageFile*>(gif->UserData);
    return length > 0 ? static_cast<int>(file->Read(buffer, 1, static_cast<size_t>(length))) : 0;
}

// Output callback for EGifOpen, the write counterpart of ReadGif.
int WriteGif(GifFileType* gif, const GifByteType* buffer, int length)
{
    auto* file = static_cast<CImageFile*>(gif->UserData);
    return length > 0 ? static_cast<int>(file->Write(buffer, 1, static_cast<size_t>(length))) : 0;
}

bool SniffGif(const std::uint8_t* head, size_t length)
{
    // Accepts the two GIF signatures, "GIF87a" and "GIF89a", in the first six bytes.
    return length >= 6 && std::memcmp(head, "GIF8", 4) == 0 && (head[4] == '7' || head[4] == '9') && head[5] == 'a';
}

// Reads the pixels of the current image, de-interlacing. The buffer grows
// with the rows actually decoded, so a header that claims a huge image
// costs nothing until its data is there.
bool ReadRaster(GifFileType* gif, std::vector<GifByteType>& raster, int w, int h)
{
    raster.clear();
    std::vector<GifByteType> line(static_cast<size_t>(w));
    std::vector<int> order;
    // Interlaced lines arrive in four passes, and order maps the i-th decoded line to its row.
    // Example with 5 rows: the passes give row 0, then 4, then 2, then 1 and 3, so order is 0, 4,
    // 2, 1, 3.
    if (gif->Image.Interlace) {
        static const int offset[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = offset[pass]; y < h; y += step[pass]) order.push_back(y);
    }
    for (int i = 0; i < h; ++i) {
        if (DGifGetLine(gif, line.data(), w) == GIF_ERROR) return false;
        if (order.empty()) {
            raster.insert(raster.end(), line.begin(), line.end());
            continue;
        }
        // Interlaced rows land out of order, so the whole image is allocated at the first line.
        if (raster.empty()) raster.resize(static_cast<size_t>(w) * h);
        std::copy(line.begin(), line.end(), raster.begin() + static_cast<std::ptrdiff_t>(order[i]) * w);
    }
    return true;
}

// Reads past the current image's compressed data block by block without decoding it; a null block
// marks the end.
bool SkipRaster(GifFileType* gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
    while (block)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

// Closes the giflib decoder on every return path of DecodeGif.
struct GifDecoder {
    GifFileType* gif = nullptr;
    ~GifDecoder()
    {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

// Returns false, so a failure can be reported and returned in one statement.
bool Fail(CFaceImage& image, const std::string& reason)
{
    image.SetLastError(reason.c_str());
    return false;
}

// Where frame target + 1 starts: its image record and the control block
// read before it.
struct NextFrame {
    // Stays -1 until the start of frame target + 1 has been found.
    long position = -1;
    // The control block read just before that image record. Resuming at position skips the block,
    // so it must be kept here.
    GraphicsControlBlock gcb{};
};

// Reads records into the canvas up to frame target; after it, counts the
// frames to the end of the file, or stops where frame target + 1 starts
// when the count is known. With keepNext it notes that start, and keeps
// what the target frame's disposal needs.
bool ReadFrames(GifFileType* gif, CImageFile& file, CFaceImage& image, int target, bool keepNext, bool stopAtNext,
                GifProgress& p, NextFrame& next)
{
    // Starts from the declared screen size, which may grow with the first image.
    int width = gif->SWidth, height = gif->SHeight;
    std::vector<GifByteType> raster;
    bool targetDone = false;  // the frame after the target has started
    bool drewTarget = false;  // an image of the target frame is complete
    GifRecordType record;
    for (;;) {
        // The offset before the record type, so a later read can seek here and read that record
        // afresh.
        const long recordAt = keepNext ? file.Tell() : -1;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            // Damage after the frame we wanted, or a missing trailer.
            if (targetDone || drewTarget) break;
            return Fail(image, GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "corrupt data");
        }
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
                if (targetDone) break;
                return Fail(image, "corrupt extension");
            }
            // A graphics control block with at least four data bytes makes the next image start a
            // new frame.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                DGifExtensionToGCB(ext[0], ext + 1, &p.gcb);
                p.pendingGcb = true;
            }
            while (ext)
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                    if (targetDone) break;
                    return Fail(image, "corrupt extension");
                }
            continue;
        }
        // Other record types carry nothing to read here.
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            if (targetDone) break;
            return Fail(image, "corrupt image descriptor");
        }
        // An image starts a frame if a control block preceded it or if it is the file's first
        // image. Otherwise it joins the current frame with a default block that has no
        // transparency or delay. Example: control, image, image, control, image gives two frames,
        // with the middle image joining frame 0.
        const bool newFrame = p.pendingGcb || p.frames == 0;
        if (!newFrame) p.gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        // On reaching frame target + 1, its start is noted; when the frame count is already known,
        // reading ends there.
        if (newFrame && keepNext && p.frames == target + 1) {
            next = NextFrame{recordAt, p.gcb};
            if (stopAtNext) break;
        }
        p.pendingGcb = false;
        if (newFrame) {
            ++p.frames;
            if (p.frames - 1 > target) targetDone = true;
        }
        const int frame = p.frames - 1;
        if (frame > target) {
            // Past the target, images are only counted, to learn the frame total.
            if (!SkipRaster(gif)) break;  // counted; its data no longer matters
            continue;
        }
        const GifImageDesc& desc = gif->Image;
        if (desc.Width <= 0 || desc.Height <= 0) return Fail(image, "empty image in the file");
        // The product is taken in 64 bits so two large sizes cannot overflow.
        if (std::uint64_t(desc.Width) * std::uint64_t(desc.Height) > CFaceImage::kMaxPixels)
            return Fail(image, "picture too large");
        const Rect area{desc.Left, desc.Top, desc.Left + desc.Width, desc.Top + desc.Height};
        if (!p.canvas) {
            // A screen smaller than the first image (or of size 0) grows to its
            // size; images are clipped to the screen.
            width = std::max(width, desc.Width);
            height = std::max(height, desc.Height);
            if (std::uint64_t(width) * std::uint64_t(height) > CFaceImage::kMaxPixels)
                return Fail(image, "picture too large");
        }
        // The canvas (colour and index per pixel) and the picture made from it.
        std::string refusal;
        // Nine bytes per pixel: 4 for the canvas colour and 1 for its index, plus 4 for the
        // picture built from them. This is checked only once, before the canvas exists.
        if (!p.canvas && !MemoryAvailableFor(std::uint64_t(width) * height * 9, "the picture", refusal))
            return Fail(image, refusal);
        if (!ReadRaster(gif, raster, desc.Width, desc.Height))
            return Fail(image, GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "truncated file");
        if (!p.canvas) p.canvas.emplace(width, height, gif->SBackGroundColor);
        // The previous frame's disposal is applied only when a new frame begins, and only after
        // that frame's first image has been read successfully.
        if (newFrame && frame > 0) p.canvas->Dispose(p.frameDisposal, p.frameArea);
        if (newFrame) {
            p.frameDisposal = p.gcb.DisposalMode;
            p.frameArea = area;
            // Only frames that will be disposed need their covered pixels saved: those before the
            // target, or the target itself when its disposal is applied for a resume point.
            if (p.frameDisposal == DISPOSE_PREVIOUS && (frame < target || keepNext)) p.canvas->Remember();
            image.SetFrameDelay(p.gcb.DelayTime);
            image.SetDisposalMethod(p.gcb.DisposalMode);
        } else {
            // Images joining a frame widen its area to the bounding box of all its images, which
            // background disposal then clears.
            p.frameArea = Rect{std::min(p.frameArea.left, area.left), std::min(p.frameArea.top, area.top),
                               std::max(p.frameArea.right, area.right), std::max(p.frameArea.bottom, area.bottom)};
        }
        // An image's own colour table wins over the global one; both may be absent.
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        p.canvas->Draw(raster, area, map, p.gcb.TransparentColor);
        // Images past the target skip this line, so once the latest drawn image belongs to the
        // target frame it stays true.
        drewTarget = frame == target;
        if (image.GetEscape()) return Fail(image, "Operation cancelled");
    }
    return true;
}

bool DecodeGif(CImageFile& file, CFaceImage& image)
{
    // The frame wanted, 0 being the first.
    const int target = image.GetFrame();
    FileIdentity identity;
    const bool identified = IdentifyFile(file, identity);
    // Frame 0 is how any picture is opened: only a later frame suggests that
    // more will be read, so only then is the reading kept.
    if (identified && target == 0) ForgetOtherFiles(identity);
    // A resume point is looked for only for a later frame of a file that could be identified.
    bool reusable = identified && target > 0;
    int error = 0;
    GifDecoder decoder;
    decoder.gif = DGifOpen(&file, ReadGif, &error);
    GifFileType* gif = decoder.gif;
    if (!gif) return Fail(image, GifErrorString(error) ? GifErrorString(error) : "not a GIF file");
    // The end of the screen header; reading frames starts here unless a resume point says
    // otherwise.
    const long afterHeader = file.Tell();

    std::uint64_t header = 0;
    std::unique_ptr<GifResumePoint> point;
    if (reusable) {
        // A digest of the header bytes must match the point's, so a different file with the same
        // identity is not resumed.
        reusable = DigestBytes(file, identity.start, afterHeader, header);
        if (reusable) point = TakeResumePoint(file, identity, header, target);
    }
    GifProgress progress;
    long from = afterHeader;
    int known = 0;  // frames in the file, once counted
    // Resumes from the kept canvas, frame count and position, skipping everything before the
    // point's frame.
    if (point) {
        progress = std::move(point->progress);
        from = point->position;
        known = point->frameCount;
    }
    if (reusable && !file.Seek(from, SEEK_SET)) return Fail(image, "read error");
    // The next frame's start is kept only when a next frame may exist. Example: a point knowing 10
    // frames, asked for frame 9, keeps nothing.
    const bool keepNext = reusable && (known == 0 || target + 1 < known);

    NextFrame next;
    // With known > 0, the reader stops at frame target + 1 instead of counting to the end.
    if (!ReadFrames(gif, file, image, target, keepNext, known > 0, progress, next)) return false;
    if (!progress.canvas || progress.frames <= target)
        return Fail(image, progress.frames ? "no such frame" : "no image in the file");
    const int frames = known ? known : progress.frames;
    // The delay and disposal set by ReadFrames are saved across Store, which creates the picture
    // anew, and are set again after it.
    const int delay = image.GetFrameDelay(), disposal = image.GetDisposalMethod();
    if (!progress.canvas->Store(image)) return false;
    image.SetNumFrames(frames);
    image.SetFrameDelay(delay);
    image.SetDisposalMethod(disposal);

    if (next.position >= 0) {
        // The screen as the next frame finds it.
        progress.canvas->Dispose(progress.frameDisposal, progress.frameArea);
        // The point holds the canvas after the target's disposal. It holds the next frame's
        // control block as pending, so that image counts as a new frame, and a frame counter of
        // target + 1, so numbering continues. Example: after frame 3, frames is 4.
        auto kept = std::make_unique<GifResumePoint>();
        kept->file = identity;
        kept->header = header;
        kept->checkedFrom = from;
        kept->position = next.position;
        kept->frameCount = frames;
        kept->progress.canvas = std::move(progress.canvas);
        kept->progress.gcb = next.gcb;
        kept->progress.pendingGcb = true;
        kept->progress.frames = target + 1;
        // A digest of the bytes from the start of reading up to the next frame lets
        // TakeResumePoint confirm they are unchanged. If the digest cannot be taken, nothing is
        // kept.
        if (DigestBytes(file, from, next.position, kept->checked)) KeepResumePoint(std::move(kept));
    }
    return true;
}

// --- writing ---------------------------------------------------------------

struct GifEncoder {
    GifFileType* gif = nullptr;
    // Closes at most once: gif is cleared, so the destructor after an explicit Close does nothing.
    // A missing gif counts as success.
    bool Close()
    {
        int error = 0;
        const bool ok = !gif || EGifCloseFile(gif, &error) == GIF_OK;
        gif = nullptr;
        return ok;
    }
    ~GifEncoder() { Close(); }
};

struct ColourMap {
    ColorMapObject* map;
    // The table size is the next power of two with room for count entries, at least 2. Example: 5
    // colours give 3 bits and 8 entries; 0 or 1 colour gives 2 entries.
    explicit ColourMap(int count) : map(GifMakeMapObject(1 << GifBitSize(std::max(count, 2)), nullptr)) {}
    ~ColourMap() { GifFreeMapObject(map); }
    ColourMap(const ColourMap&) = delete;
    ColourMap& operator=(const ColourMap&) = delete;
};

bool PutControl(GifFileType* gif, const CFaceImage& frame, int disposal, int trans)
{
    // The user-input flag is always off, and the delay is the frame's own.
    GraphicsControlBlock gcb{disposal, false, frame.GetFrameDelay(), trans};
    GifByteType ext[4];
    const size_t length = EGifGCBToExtension(&gcb, ext);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), ext) == GIF_OK;
}

// A palette picture as one image with its own colour table.
bool PutIndexed(GifFileType* gif, const CFaceImage& frame, bool control, int disposal)
{
    const int w = frame.GetWidth(), h = frame.GetHeight();
    ColourMap map(frame.GetNumColors());
    if (!map.map) return false;
    for (int i = 0; i < frame.GetNumColors(); ++i) {
        const RGBQUAD q = frame.GetPaletteColor(static_cast<std::uint8_t>(i));
        map.map->Colors[i] = GifColorType{q.rgbRed, q.rgbGreen, q.rgbBlue};
    }
    const int trans = frame.GetTransIndex() >= 0 ? static_cast<int>(frame.GetTransIndex()) : NO_TRANSPARENT_COLOR;
    // A control block is written for every animation frame, and for a single picture only when it
    // has a transparent index.
    if ((control || trans != NO_TRANSPARENT_COLOR) && !PutControl(gif, frame, disposal, trans)) return false;
    if (EGifPutImageDesc(gif, 0, 0, w, h, false, map.map) == GIF_ERROR) return false;
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int r = 0; r < h; ++r) {
        // GIF rows run from the top and picture rows from the bottom, hence h − 1 − r.
        for (int x = 0; x < w; ++x) line[x] = frame.GetPixelIndex(x, h - 1 - r);
        if (EGifPutLine(gif, line.data(), w) == GIF_ERROR) return false;
    }
    return true;
}

// One tile of a true-colour picture: rows top..bottom-1 (from the top),
// columns left..right-1, all of whose colours are in colours.
bool PutTile(GifFileType* gif, const CFaceImage& frame, const Rect& tile,
             const std::unordered_map<std::uint32_t, int>& colours, bool control, int disposal)
{
    ColourMap map(static_cast<int>(colours.size()));
    if (!map.map) return false;
    // Each colour key is 0xRRGGBB, placed at the index the caller assigned.
    for (const auto& [rgb, index] : colours)
        map.map->Colors[index] = GifColorType{static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                                              static_cast<GifByteType>(rgb)};
    // Only the first tile of a frame carries a control block, so the later tiles join the same
    // frame when read back by ReadFrames.
    if (control && !PutControl(gif, frame, disposal, NO_TRANSPARENT_COLOR)) return false;
    const int w = tile.right - tile.left;
    if (EGifPutImageDesc(gif, tile.left, tile.top, w, tile.bottom - tile.top, false, map.map) == GIF_ERROR)
        return false;
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int r = tile.top; r < tile.bottom; ++r) {
        const std::uint8_t* row = frame.GetBits(frame.GetHeight() - 1 - r);
        for (int x = tile.left; x < tile.right; ++x) {
            const std::uint32_t rgb = (std::uint32_t(row[3 * x + 2]) << 16) | (row[3 * x + 1] << 8) | row[3 * x];
            // at() requires every pixel colour to be in colours, which PutTrueColour ensures for
            // each tile it passes.
            line[x - tile.left] = static_cast<GifPixelType>(colours.at(rgb));
        }
        if (EGifPutLine(gif, line.data(), w) == GIF_ERROR) return false;
    }
    return true;
}

// A 24-bit picture as tiles of at most 256 colours: bands of whole rows, and
// parts of a row where one row alone has more.
bool PutTrueColour(GifFileType* gif, const CFaceImage& frame, bool control, int disposal)
{
    const int w = frame.GetWidth(), h = frame.GetHeight();
    auto colourAt = [&](int x, int r) {
        const std::uint8_t* p = frame.GetBits(h - 1 - r) + 3 * x;
        return (std::uint32_t(p[2]) << 16) | (p[1] << 8) | p[0];
    };
    std::unordered_map<std::uint32_t, int> colours;
    bool first = true;
    // Writes a tile with the current colours, then empties them for the next tile; first lets only
    // the first call write the control block.
    auto flushTile = [&](const Rect& tile) {
        const bool ok = PutTile(gif, frame, tile, colours, control && first, disposal);
        first = false;
        colours.clear();
        return ok;
    };
    int r = 0;
    while (r < h) {
        const int top = r;
        // Adds whole rows while the band stays within 256 colours. A row that would overflow
        // leaves colours unchanged, because it was added to a copy.
        for (; r < h; ++r) {
            std::unordered_map<std::uint32_t, int> grown = colours;
            // Stops scanning a row as soon as it passes 256 colours.
            for (int x = 0; x < w && grown.size() <= 256; ++x) grown.emplace(colourAt(x, r), 0);
            if (grown.size() > 256) break;
            colours.swap(grown);
        }
        // At least one row fit. The overflowing row, if any, starts the next band with an empty
        // set.
        if (r > top) {
            int next = 0;
            // Indices are assigned only once the band is final, in the map's iteration order.
            for (auto& entry : colours) entry.second = next++;
            if (!flushTile(Rect{0, top, w, r})) return false;
            continue;
        }
        // One row with more than 256 colours: split it.
        int x = 0;
        // Each tile runs until a pixel would bring a 257th colour, and the next tile starts at
        // that pixel with an empty set. Example: a 600-pixel row of all distinct colours gives
        // tiles 0–255, 256–511 and 512–599.
        while (x < w) {
            const int left = x;
            for (; x < w; ++x) {
                const std::uint32_t c = colourAt(x, r);
                if (!colours.count(c)) {
                    if (colours.size() == 256) break;
                    colours.emplace(c, static_cast<int>(colours.size()));
                }
            }
            if (!flushTile(Rect{left, r, x, r + 1})) return false;
        }
        // The split row is done; the next band starts below it.
        ++r;
    }
    return true;
}

bool PutNetscapeLoops(GifFileType* gif, int loops)
{
    // The NETSCAPE2.0 application extension holds sub-block 1, then the loop count as 16 bits, low
    // byte first. Example: 300 gives 44 and 1.
    const GifByteType block[3] = {1, static_cast<GifByteType>(loops & 0xFF), static_cast<GifByteType>(loops >> 8)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, block) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool WriteFrames(CImageFile& file, CFaceImage* const* frames, int count, bool animation, int loops,
                 const std::string& comment, int defaultDisposal, CFaceImage& errors)
{
    int error = 0;
    GifEncoder encoder;
    encoder.gif = EGifOpen(&file, WriteGif, &error);
    if (!encoder.gif) return Fail(errors, "cannot start the GIF writer");
    GifFileType* gif = encoder.gif;
    // Writes the GIF89a signature, which the control, comment and application extensions belong
    // to.
    EGifSetGifVersion(gif, true);
    int width = 0, height = 0;
    for (int i = 0; i < count; ++i) {
        width = std::max(width, frames[i]->GetWidth());
        height = std::max(height, frames[i]->GetHeight());
    }
    // The screen is as large as the largest frame, and GIF stores sizes in 16 bits.
    if (width > 0xFFFF || height > 0xFFFF) return Fail(errors, "picture too large for GIF");
    // No global colour table, so every image writes its own.
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK;
    if (ok && animation) ok = PutNetscapeLoops(gif, loops);
    if (ok && !comment.empty()) ok = EGifPutComment(gif, comment.c_str()) == GIF_OK;
    for (int i = 0; ok && i < count; ++i) {
        const CFaceImage& frame = *frames[i];
        // A frame's own disposal wins; 0 falls back to the given default.
        const int disposal = frame.GetDisposalMethod() ? frame.GetDisposalMethod() : defaultDisposal;
        ok = frame.GetBpp() <= 8 ? PutIndexed(gif, frame, animation, disposal)
                                 : PutTrueColour(gif, frame, animation, disposal);
    }
    // Close runs even after a failure, and its result counts too.
    ok = encoder.Close() && ok;
    return ok || Fail(errors, "write error");
}

bool EncodeGif(CImageFile& file, CFaceImage& image)
{
    CFaceImage* frames[] = {&image};
    // A single picture: no animation, so no control block unless it has transparency, and no
    // comment.
    return WriteFrames(file, frames, 1, false, 0, "", 0, image);
}

bool EncodeGifFrames(CImageFile& file, CFaceImage* const* frames, int count)
{
    // The animation extension and per-frame control blocks are written only for more than one
    // frame; errors are reported on the first frame.
    return WriteFrames(file, frames, count, count > 1, 0, "", 0, *frames[0]);
}

}  // namespace

// Entry in the codec table: format, name, signature test, decoder and both encoders.
extern const ImageCodec kGifCodec = {FORMAT_GIF, "GIF", SniffGif, DecodeGif, EncodeGif, EncodeGifFrames};

bool CFaceImageGIF::Encode(CImageFile* file, CFaceImage** frames, int count)
{
    if (!file || !frames || count <= 0) {
        SetLastError("No pictures to write");
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (!frames[i] || !frames[i]->IsValid()) {
            SetLastError(("Picture " + std::to_string(i + 1) + " of the animation is empty").c_str());
            return false;
        }
    // Cleared so that, after a failure, a message left by WriteFrames can be told from none.
    SetLastError("");
    if (WriteFrames(*file, frames, count, true, GetLoops(), m_comment, GetDisposalMethod(), *this) && file->Flush())
        return true;
    SetLastError((std::string("Cannot write GIF file: ") + (*GetLastError() ? GetLastError() : "write error")).c_str());
    return false;
}
