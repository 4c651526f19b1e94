// GIF through giflib: every frame on input, composed as a viewer shows it;
// single pictures, true-colour pictures and animations on output.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/image/codecs/codectable.h"
#include "platform/image/faceimagegif.h"
#include "platform/image/memorycheck.h"

namespace {

int ReadGif(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* file = static_cast<CImageFile*>(gif->UserData);
    return length > 0 ? static_cast<int>(file->Read(buffer, 1, static_cast<size_t>(length))) : 0;
}

int WriteGif(GifFileType* gif, const GifByteType* buffer, int length)
{
    auto* file = static_cast<CImageFile*>(gif->UserData);
    return length > 0 ? static_cast<int>(file->Write(buffer, 1, static_cast<size_t>(length))) : 0;
}

bool SniffGif(const std::uint8_t* head, size_t length)
{
    return length >= 6 && std::memcmp(head, "GIF8", 4) == 0 && (head[4] == '7' || head[4] == '9') && head[5] == 'a';
}

// A copy of a colour table: giflib frees an image's table at the next image.
std::vector<GifColorType> MapColours(const ColorMapObject* map)
{
    if (!map || map->ColorCount <= 0) return {};
    return std::vector<GifColorType>(map->Colors, map->Colors + map->ColorCount);
}

bool SameColours(const std::vector<GifColorType>& a, const std::vector<GifColorType>& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const GifColorType& p, const GifColorType& q) {
               return p.Red == q.Red && p.Green == q.Green && p.Blue == q.Blue;
           });
}

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive, rows from the top
};

// The logical screen while frames are drawn onto it: colours with alpha, and
// the palette indices as long as every image shares one palette and one
// transparent index ("simple"), so that the result can stay a palette picture.
class GifCanvas {
public:
    GifCanvas(int width, int height, int background)
        : m_width(width), m_height(height), m_background(background),
          m_rgba(static_cast<size_t>(width) * height, 0), m_index(m_rgba.size(), 0)
    {
    }

    void Draw(const std::vector<GifByteType>& raster, const Rect& at, const ColorMapObject* map, int trans)
    {
        std::vector<GifColorType> colours = MapColours(map);
        // An index past the colour table names no colour: no transparency, as browsers do.
        if (trans >= static_cast<int>(colours.size())) trans = -1;
        if (!m_started) {
            m_map = colours;
            m_trans = trans;
            std::fill(m_index.begin(), m_index.end(), static_cast<std::uint8_t>(trans >= 0 ? trans : m_background));
            m_started = true;
        }
        if (!SameColours(colours, m_map) || trans != m_trans) m_simple = false;
        const int w = at.right - at.left;
        for (int y = std::max(0, at.top); y < std::min(m_height, at.bottom); ++y)
            for (int x = std::max(0, at.left); x < std::min(m_width, at.right); ++x) {
                const int index = raster[static_cast<size_t>(y - at.top) * w + (x - at.left)];
                if (index == trans) continue;
                const size_t p = static_cast<size_t>(y) * m_width + x;
                m_index[p] = static_cast<std::uint8_t>(index);
                GifColorType c{0, 0, 0};
                if (index < static_cast<int>(colours.size())) c = colours[index];
                m_rgba[p] = 0xFF000000u | (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
            }
    }

    void Dispose(int method, const Rect& area, const GifCanvas* saved)
    {
        if (method == DISPOSE_PREVIOUS && saved) {
            m_rgba = saved->m_rgba;
            m_index = saved->m_index;
            return;
        }
        if (method != DISPOSE_BACKGROUND) return;
        const auto fill = static_cast<std::uint8_t>(m_trans >= 0 ? m_trans : m_background);
        for (int y = std::max(0, area.top); y < std::min(m_height, area.bottom); ++y)
            for (int x = std::max(0, area.left); x < std::min(m_width, area.right); ++x) {
                m_rgba[static_cast<size_t>(y) * m_width + x] = 0;
                m_index[static_cast<size_t>(y) * m_width + x] = fill;
            }
    }

    bool Store(CFaceImage& image) const
    {
        if (m_simple && !m_map.empty()) {
            const int colours = static_cast<int>(m_map.size());
            const int bpp = colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
            if (!image.Create(m_width, m_height, bpp)) return false;
            for (int i = 0; i < colours && i < 256; ++i)
                image.SetPaletteColor(static_cast<std::uint8_t>(i),
                                      RGBQUAD{m_map[i].Blue, m_map[i].Green, m_map[i].Red, 0});
            for (int y = 0; y < m_height; ++y)
                for (int x = 0; x < m_width; ++x)
                    image.SetPixelIndex(x, m_height - 1 - y, m_index[static_cast<size_t>(y) * m_width + x]);
            image.SetTransIndex(m_trans);
            return true;
        }
        if (!image.Create(m_width, m_height, 24)) return false;
        const bool alpha = std::any_of(m_rgba.begin(), m_rgba.end(), [](std::uint32_t c) { return c >> 24 == 0; });
        if (alpha) image.AlphaCreate();
        for (int y = 0; y < m_height; ++y) {
            std::uint8_t* row = image.GetBits(m_height - 1 - y);
            std::uint8_t* a = alpha ? image.AlphaGetPointer(0, m_height - 1 - y) : nullptr;
            for (int x = 0; x < m_width; ++x) {
                const std::uint32_t c = m_rgba[static_cast<size_t>(y) * m_width + x];
                row[3 * x] = static_cast<std::uint8_t>(c);
                row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
                if (a) a[x] = static_cast<std::uint8_t>(c >> 24);
            }
        }
        return true;
    }

private:
    int m_width, m_height, m_background;
    std::vector<std::uint32_t> m_rgba;  // 0xAARRGGBB
    std::vector<std::uint8_t> m_index;
    std::vector<GifColorType> m_map;
    int m_trans = -1;
    bool m_started = false;
    bool m_simple = true;
};

// Reads the pixels of the current image, de-interlacing. The buffer grows
// with the rows actually decoded, so a header that claims a huge image
// costs nothing until its data is there.
bool ReadRaster(GifFileType* gif, std::vector<GifByteType>& raster, int w, int h)
{
    raster.clear();
    std::vector<GifByteType> line(static_cast<size_t>(w));
    std::vector<int> order;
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
        if (raster.empty()) raster.resize(static_cast<size_t>(w) * h);
        std::copy(line.begin(), line.end(), raster.begin() + static_cast<std::ptrdiff_t>(order[i]) * w);
    }
    return true;
}

bool SkipRaster(GifFileType* gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
    while (block)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

struct GifDecoder {
    GifFileType* gif = nullptr;
    ~GifDecoder()
    {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

bool Fail(CFaceImage& image, const std::string& reason)
{
    image.SetLastError(reason.c_str());
    return false;
}

bool DecodeGif(CImageFile& file, CFaceImage& image)
{
    int error = 0;
    GifDecoder decoder;
    decoder.gif = DGifOpen(&file, ReadGif, &error);
    GifFileType* gif = decoder.gif;
    if (!gif) return Fail(image, GifErrorString(error) ? GifErrorString(error) : "not a GIF file");
    const int target = image.GetFrame();
    int width = gif->SWidth, height = gif->SHeight;

    std::vector<GifByteType> raster;
    std::vector<GifCanvas> canvas;  // 0 or 1 element: made at the first image
    std::vector<GifCanvas> saved;   // canvas before a frame with disposal "previous"
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    bool pendingGcb = false;
    int frames = 0;           // frames started so far
    int frameDisposal = 0;    // disposal of the frame being drawn
    Rect frameArea;           // union of its images
    bool targetDone = false;  // the frame after the target has started
    bool drewTarget = false;  // an image of the target frame is complete
    GifRecordType record;
    for (;;) {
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
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                DGifExtensionToGCB(ext[0], ext + 1, &gcb);
                pendingGcb = true;
            }
            while (ext)
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                    if (targetDone) break;
                    return Fail(image, "corrupt extension");
                }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            if (targetDone) break;
            return Fail(image, "corrupt image descriptor");
        }
        const bool newFrame = pendingGcb || frames == 0;
        if (!newFrame) gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        pendingGcb = false;
        if (newFrame) {
            ++frames;
            if (frames - 1 > target) targetDone = true;
        }
        const int frame = frames - 1;
        if (frame > target) {
            if (!SkipRaster(gif)) break;  // counted; its data no longer matters
            continue;
        }
        const GifImageDesc& desc = gif->Image;
        if (desc.Width <= 0 || desc.Height <= 0) return Fail(image, "empty image in the file");
        if (std::uint64_t(desc.Width) * std::uint64_t(desc.Height) > CFaceImage::kMaxPixels)
            return Fail(image, "picture too large");
        const Rect area{desc.Left, desc.Top, desc.Left + desc.Width, desc.Top + desc.Height};
        if (canvas.empty()) {
            // A screen smaller than the first image (or of size 0) grows to its
            // size; images are clipped to the screen.
            width = std::max(width, desc.Width);
            height = std::max(height, desc.Height);
            if (std::uint64_t(width) * std::uint64_t(height) > CFaceImage::kMaxPixels)
                return Fail(image, "picture too large");
        }
        // The canvas (colour and index per pixel) and the picture made from it.
        std::string refusal;
        if (canvas.empty() && !MemoryAvailableFor(std::uint64_t(width) * height * 9, "the picture", refusal))
            return Fail(image, refusal);
        if (!ReadRaster(gif, raster, desc.Width, desc.Height))
            return Fail(image, GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "truncated file");
        if (canvas.empty()) canvas.emplace_back(width, height, gif->SBackGroundColor);
        if (newFrame && frame > 0) {
            canvas[0].Dispose(frameDisposal, frameArea, saved.empty() ? nullptr : &saved[0]);
            saved.clear();
        }
        if (newFrame) {
            frameDisposal = gcb.DisposalMode;
            frameArea = area;
            if (frameDisposal == DISPOSE_PREVIOUS && frame < target) saved.push_back(canvas[0]);
            image.SetFrameDelay(gcb.DelayTime);
            image.SetDisposalMethod(gcb.DisposalMode);
        } else {
            frameArea = Rect{std::min(frameArea.left, area.left), std::min(frameArea.top, area.top),
                             std::max(frameArea.right, area.right), std::max(frameArea.bottom, area.bottom)};
        }
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        canvas[0].Draw(raster, area, map, gcb.TransparentColor);
        drewTarget = frame == target;
        if (image.GetEscape()) return Fail(image, "Operation cancelled");
    }
    if (canvas.empty() || frames <= target) return Fail(image, frames ? "no such frame" : "no image in the file");
    const int delay = image.GetFrameDelay(), disposal = image.GetDisposalMethod();
    if (!canvas[0].Store(image)) return false;
    image.SetNumFrames(frames);
    image.SetFrameDelay(delay);
    image.SetDisposalMethod(disposal);
    return true;
}

// --- writing ---------------------------------------------------------------

struct GifEncoder {
    GifFileType* gif = nullptr;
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
    explicit ColourMap(int count) : map(GifMakeMapObject(1 << GifBitSize(std::max(count, 2)), nullptr)) {}
    ~ColourMap() { GifFreeMapObject(map); }
    ColourMap(const ColourMap&) = delete;
    ColourMap& operator=(const ColourMap&) = delete;
};

bool PutControl(GifFileType* gif, const CFaceImage& frame, int disposal, int trans)
{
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
    if ((control || trans != NO_TRANSPARENT_COLOR) && !PutControl(gif, frame, disposal, trans)) return false;
    if (EGifPutImageDesc(gif, 0, 0, w, h, false, map.map) == GIF_ERROR) return false;
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int r = 0; r < h; ++r) {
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
    for (const auto& [rgb, index] : colours)
        map.map->Colors[index] = GifColorType{static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                                              static_cast<GifByteType>(rgb)};
    if (control && !PutControl(gif, frame, disposal, NO_TRANSPARENT_COLOR)) return false;
    const int w = tile.right - tile.left;
    if (EGifPutImageDesc(gif, tile.left, tile.top, w, tile.bottom - tile.top, false, map.map) == GIF_ERROR)
        return false;
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int r = tile.top; r < tile.bottom; ++r) {
        const std::uint8_t* row = frame.GetBits(frame.GetHeight() - 1 - r);
        for (int x = tile.left; x < tile.right; ++x) {
            const std::uint32_t rgb = (std::uint32_t(row[3 * x + 2]) << 16) | (row[3 * x + 1] << 8) | row[3 * x];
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
    auto flushTile = [&](const Rect& tile) {
        const bool ok = PutTile(gif, frame, tile, colours, control && first, disposal);
        first = false;
        colours.clear();
        return ok;
    };
    int r = 0;
    while (r < h) {
        const int top = r;
        for (; r < h; ++r) {
            std::unordered_map<std::uint32_t, int> grown = colours;
            for (int x = 0; x < w && grown.size() <= 256; ++x) grown.emplace(colourAt(x, r), 0);
            if (grown.size() > 256) break;
            colours.swap(grown);
        }
        if (r > top) {
            int next = 0;
            for (auto& entry : colours) entry.second = next++;
            if (!flushTile(Rect{0, top, w, r})) return false;
            continue;
        }
        // One row with more than 256 colours: split it.
        int x = 0;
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
        ++r;
    }
    return true;
}

bool PutNetscapeLoops(GifFileType* gif, int loops)
{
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
    EGifSetGifVersion(gif, true);
    int width = 0, height = 0;
    for (int i = 0; i < count; ++i) {
        width = std::max(width, frames[i]->GetWidth());
        height = std::max(height, frames[i]->GetHeight());
    }
    if (width > 0xFFFF || height > 0xFFFF) return Fail(errors, "picture too large for GIF");
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK;
    if (ok && animation) ok = PutNetscapeLoops(gif, loops);
    if (ok && !comment.empty()) ok = EGifPutComment(gif, comment.c_str()) == GIF_OK;
    for (int i = 0; ok && i < count; ++i) {
        const CFaceImage& frame = *frames[i];
        const int disposal = frame.GetDisposalMethod() ? frame.GetDisposalMethod() : defaultDisposal;
        ok = frame.GetBpp() <= 8 ? PutIndexed(gif, frame, animation, disposal)
                                 : PutTrueColour(gif, frame, animation, disposal);
    }
    ok = encoder.Close() && ok;
    return ok || Fail(errors, "write error");
}

bool EncodeGif(CImageFile& file, CFaceImage& image)
{
    CFaceImage* frames[] = {&image};
    return WriteFrames(file, frames, 1, false, 0, "", 0, image);
}

bool EncodeGifFrames(CImageFile& file, CFaceImage* const* frames, int count)
{
    return WriteFrames(file, frames, count, count > 1, 0, "", 0, *frames[0]);
}

}  // namespace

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
    SetLastError("");
    if (WriteFrames(*file, frames, count, true, GetLoops(), m_comment, GetDisposalMethod(), *this) && file->Flush())
        return true;
    SetLastError((std::string("Cannot write GIF file: ") + (*GetLastError() ? GetLastError() : "write error")).c_str());
    return false;
}
