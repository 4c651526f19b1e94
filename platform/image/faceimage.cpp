// Construction, copying, pixel and palette access of CFaceImage.
#include "platform/image/faceimage.h"
#include "platform/image/picturefits.h"
#include "platform/image/pixelrow.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

CFaceImage::CFaceImage(int imageType) : m_type(imageType) {}

CFaceImage::CFaceImage(const char* filename, int imageType) : m_type(imageType)
{
    Load(filename, imageType);
}

CFaceImage::CFaceImage(const CFaceImage& src)
{
    Copy(src, true, true, true);
}

CFaceImage::CFaceImage(const CFaceImage& src, bool copyPixels, bool copySelection, bool copyAlpha)
{
    Copy(src, copyPixels, copySelection, copyAlpha);
}

CFaceImage& CFaceImage::operator=(const CFaceImage& src)
{
    // Copy returns early for the same object anyway; the check skips the call.
    if (this != &src) Copy(src, true, true, true);
    return *this;
}

CFaceImage::CFaceImage(CFaceImage&& src) noexcept
{
    // src receives this object's freshly constructed members in exchange for its own.
    Swap(src);
}

CFaceImage& CFaceImage::operator=(CFaceImage&& src) noexcept
{
    // This takes src's contents, and src then takes the empty object's members. This object's old
    // contents leave with `empty` at the end of the block.
    if (this != &src) {
        CFaceImage empty;
        Swap(src);
        src.Swap(empty);
    }
    return *this;
}

CFaceImage::~CFaceImage() = default;

void CFaceImage::Swap(CFaceImage& other) noexcept
{
    using std::swap;
    swap(m_width, other.m_width);
    swap(m_height, other.m_height);
    swap(m_bpp, other.m_bpp);
    swap(m_effWidth, other.m_effWidth);
    m_bits.swap(other.m_bits);
    m_palette.swap(other.m_palette);
    m_alpha.swap(other.m_alpha);
    m_selection.swap(other.m_selection);
    swap(m_type, other.m_type);
    swap(m_xDpi, other.m_xDpi);
    swap(m_yDpi, other.m_yDpi);
    swap(m_jpegQuality, other.m_jpegQuality);
    swap(m_codecOptions, other.m_codecOptions);
    swap(m_transIndex, other.m_transIndex);
    swap(m_transColour, other.m_transColour);
    swap(m_alphaMax, other.m_alphaMax);
    swap(m_alphaPalette, other.m_alphaPalette);
    swap(m_numFrames, other.m_numFrames);
    swap(m_frame, other.m_frame);
    swap(m_frameDelay, other.m_frameDelay);
    swap(m_disposal, other.m_disposal);
    // Atomics cannot be passed to std::swap, so each value is exchanged and then stored back. The
    // pair of steps is not one atomic operation.
    const long progress = m_progress.exchange(other.m_progress.load());
    other.m_progress.store(progress);
    const long escape = m_escape.exchange(other.m_escape.load());
    other.m_escape.store(escape);
    m_lastError.swap(other.m_lastError);
}

// Takes other's picture but keeps this object's progress and cancel flag, so an observer of this
// object keeps a continuous reading and a pending cancel is not lost. other receives this object's
// old contents.
void CFaceImage::Adopt(CFaceImage& other)
{
    const long progress = GetProgress();
    const long escape = GetEscape();
    Swap(other);
    SetProgress(progress);
    SetEscape(escape);
}

bool CFaceImage::RequireValid(const char* operation)
{
    if (IsValid()) return true;
    SetLastError((std::string(operation) + ": no picture").c_str());
    return false;
}

// A failure in out is copied to this object's error, since callers report on this object.
bool CFaceImage::CreateLike(CFaceImage& out, int width, int height, int bpp)
{
    if (!out.Create(width, height, bpp)) {
        SetLastError(out.GetLastError());
        return false;
    }
    out.CopyInfo(*this);
    return true;
}

// Copies metadata only, including the last error text. Pixels, palette, alpha, selection, progress
// and the cancel flag are left alone.
void CFaceImage::CopyInfo(const CFaceImage& src)
{
    m_type = src.m_type;
    m_xDpi = src.m_xDpi;
    m_yDpi = src.m_yDpi;
    m_jpegQuality = src.m_jpegQuality;
    std::memcpy(m_codecOptions, src.m_codecOptions, sizeof m_codecOptions);
    m_transIndex = src.m_transIndex;
    m_transColour = src.m_transColour;
    m_alphaMax = src.m_alphaMax;
    m_alphaPalette = src.m_alphaPalette;
    m_numFrames = src.m_numFrames;
    m_frame = src.m_frame;
    m_frameDelay = src.m_frameDelay;
    m_disposal = src.m_disposal;
    m_lastError = src.m_lastError;
}

// Geometry, palette and metadata are always copied. Pixels, selection and alpha are copied only on
// request; otherwise the pixels become a zero block of the same size. The return value is whether
// src was a valid picture.
bool CFaceImage::Copy(const CFaceImage& src, bool copyPixels, bool copySelection, bool copyAlpha)
{
    if (this == &src) return true;
    m_width = src.m_width;
    m_height = src.m_height;
    m_bpp = src.m_bpp;
    m_effWidth = src.m_effWidth;
    if (copyPixels) m_bits = src.m_bits;
    else {
        // Resizing alone would keep the old bytes when the size matches.
        decltype(m_bits)().swap(m_bits);  // a fresh zeroed block
        m_bits.resize(src.m_bits.size());
    }
    m_palette = src.m_palette;
    if (copyAlpha) m_alpha = src.m_alpha;
    else m_alpha.clear();
    if (copySelection) m_selection = src.m_selection;
    else m_selection.clear();
    CopyInfo(src);
    m_progress.store(0);
    m_escape.store(0);
    return src.IsValid();
}

// Type, resolution, codec options and the last error survive a reset.
void CFaceImage::Reset()
{
    m_width = m_height = m_bpp = m_effWidth = 0;
    m_bits.clear();
    m_palette.clear();
    m_alpha.clear();
    m_selection.clear();
    m_transIndex = -1;
    m_alphaPalette = false;
}

void CFaceImage::SetTransIndex(long index)
{
    // With no palette, any index below 256 is accepted. An index out of range becomes -1.
    const long colours = GetNumColors() > 0 ? GetNumColors() : 256;
    m_transIndex = index >= 0 && index < colours ? index : -1;
}

long CFaceImage::TransIndexInPalette() const
{
    // Checks against the real palette size, so callers can use the result to index m_palette
    // directly.
    return m_transIndex >= 0 && m_transIndex < static_cast<long>(m_palette.size()) ? m_transIndex : -1;
}

bool CFaceImage::Destroy()
{
    Reset();
    return true;
}

// Reset comes first, so any failed Create leaves an empty picture. A depth of 32 becomes 24 plus
// an alpha channel filled with 255. Pictures of 8 bits or less get 2^bpp palette entries with a
// grey ramp.
bool CFaceImage::Create(int width, int height, int bpp, int imageType)
{
    Reset();
    bool withAlpha = false;
    if (bpp == 32) {
        bpp = 24;
        withAlpha = true;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
        SetLastError(("Unsupported bit depth " + std::to_string(bpp)).c_str());
        return false;
    }
    if (width <= 0 || height <= 0) {
        SetLastError("Invalid picture size");
        return false;
    }
    std::string refusal;
    if (!PictureFits(std::uint64_t(width), std::uint64_t(height), bpp, withAlpha, 0, refusal)) {
        SetLastError(refusal.c_str());
        return false;
    }
    const std::uint64_t rowBytes = PictureRowBytes(std::uint64_t(width), bpp);
    try {
        // A vector that is only resized keeps its old contents up to the old size.
        decltype(m_bits)().swap(m_bits);  // a fresh zeroed block, not the old pixels
        m_bits.resize(rowBytes * static_cast<std::uint64_t>(height));
        if (bpp <= 8) m_palette.assign(std::size_t(1) << bpp, RGBQUAD{});
        if (withAlpha) m_alpha.assign(static_cast<std::size_t>(width) * height, 255);
    } catch (const std::bad_alloc&) {
        // This leaves no half-built picture behind.
        Reset();
        SetLastError("Not enough memory for the picture");
        return false;
    }
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_effWidth = static_cast<int>(rowBytes);
    // FORMAT_UNKNOWN keeps the current type.
    if (imageType != FORMAT_UNKNOWN) m_type = imageType;
    if (bpp <= 8) SetGrayPalette();
    return true;
}

void CFaceImage::Clear(std::uint8_t value)
{
    std::fill(m_bits.begin(), m_bits.end(), value);
}

std::uint8_t* CFaceImage::GetBits(int row)
{
    // Returns null when there is no picture or the row is out of range. Callers that loop over
    // 0..m_height-1 on a valid picture always get a row.
    if (!IsValid() || row < 0 || row >= m_height) return nullptr;
    return m_bits.data() + static_cast<std::size_t>(row) * m_effWidth;
}

const std::uint8_t* CFaceImage::GetBits(int row) const
{
    return const_cast<CFaceImage*>(this)->GetBits(row);
}

void CFaceImage::SetJpegQuality(int quality)
{
    // Clamped to 1..100: 0 becomes 1 and 150 becomes 100.
    m_jpegQuality = static_cast<std::uint8_t>(quality < 1 ? 1 : quality > 100 ? 100 : quality);
}

std::uint32_t CFaceImage::GetCodecOption(int type) const
{
    if (type == FORMAT_UNKNOWN) type = m_type;
    // FORMAT_UNKNOWN means the picture's own type. Type 0 and types past the table read as 0.
    return type > 0 && type < FORMAT_COUNT ? m_codecOptions[type] : 0;
}

bool CFaceImage::SetCodecOption(std::uint32_t option, int type)
{
    if (type == FORMAT_UNKNOWN) type = m_type;
    if (type <= 0 || type >= FORMAT_COUNT) return false;
    m_codecOptions[type] = option;
    return true;
}

std::uint8_t CFaceImage::GrayOf(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Pure red (255, 0, 0) gives 76.245, which rounds to 76. The cap keeps white at 255 whatever
    // the rounding.
    const double v = 0.299 * r + 0.587 * g + 0.114 * b;
    return static_cast<std::uint8_t>(std::lround(v) > 255 ? 255 : std::lround(v));
}

bool CFaceImage::Step(long done, long count)
{
    // Progress is a percentage: 49 done of 200 gives 24. A set cancel flag makes the caller
    // abandon its work, with the error already set.
    if (count > 0) SetProgress(done * 100 / count);
    if (GetEscape() != 0) {
        SetLastError("Operation cancelled");
        return false;
    }
    return true;
}

std::uint8_t CFaceImage::GetPixelIndex(long x, long y) const
{
    // 24-bit pictures and points outside the picture give 0, the same as a real index 0.
    if (m_bpp > 8 || !IsInside(x, y)) return 0;
    return RowIndex(m_bits.data() + static_cast<std::size_t>(y) * m_effWidth, m_bpp, static_cast<int>(x));
}

void CFaceImage::SetPixelIndex(long x, long y, std::uint8_t index)
{
    if (m_bpp > 8 || !IsInside(x, y)) return;
    SetRowIndex(m_bits.data() + static_cast<std::size_t>(y) * m_effWidth, m_bpp, static_cast<int>(x), index);
}

RGBQUAD CFaceImage::GetPixelColor(long x, long y, bool getAlpha) const
{
    if (!IsInside(x, y)) return RGBQUAD{};
    RGBQUAD c;
    if (m_bpp <= 8) {
        c = GetPaletteColor(GetPixelIndex(x, y));
        // Palette alpha is kept only when alpha was asked for and the palette carries alpha.
        if (!getAlpha || !m_alphaPalette) c.rgbReserved = 0;
    } else {
        const std::uint8_t* p = m_bits.data() + static_cast<std::size_t>(y) * m_effWidth + x * 3;
        // Picture bytes and RGBQUAD fields share the blue, green, red order.
        c = RGBQUAD{p[0], p[1], p[2], 0};
    }
    // The alpha channel, when there is one, overrides any palette alpha.
    if (getAlpha && !m_alpha.empty()) c.rgbReserved = m_alpha[static_cast<std::size_t>(y) * m_width + x];
    return c;
}

void CFaceImage::SetPixelColor(long x, long y, RGBQUAD colour, bool setAlpha)
{
    if (!IsInside(x, y)) return;
    if (m_bpp <= 8) {
        // Palette pictures store the nearest entry, so the exact colour may be lost.
        SetPixelIndex(x, y, GetNearestIndex(colour));
    } else {
        std::uint8_t* p = m_bits.data() + static_cast<std::size_t>(y) * m_effWidth + x * 3;
        p[0] = colour.rgbBlue;
        p[1] = colour.rgbGreen;
        p[2] = colour.rgbRed;
    }
    if (setAlpha && !m_alpha.empty()) m_alpha[static_cast<std::size_t>(y) * m_width + x] = colour.rgbReserved;
}

void CFaceImage::SetPixelColor(long x, long y, COLORREF colour)
{
    SetPixelColor(x, y, RGBtoRGBQUAD(colour), false);
}

RGBQUAD CFaceImage::GetPaletteColor(std::uint8_t index) const
{
    // An index past the palette reads as an all-zero colour.
    return index < m_palette.size() ? m_palette[index] : RGBQUAD{};
}

bool CFaceImage::SetPaletteColor(std::uint8_t index, RGBQUAD colour)
{
    if (index >= m_palette.size()) return false;
    m_palette[index] = colour;
    return true;
}

bool CFaceImage::SetPalette(const RGBQUAD* palette, int count)
{
    if (!palette || m_palette.empty() || count <= 0) return false;
    // At most the palette's size is copied. Entries past count keep their old colours.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), m_palette.size());
    std::copy(palette, palette + n, m_palette.begin());
    return true;
}

void CFaceImage::SetGrayPalette()
{
    const std::size_t n = m_palette.size();
    if (n < 2) return;
    for (std::size_t i = 0; i < n; ++i) {
        // With 16 entries, index 1 is 17 and index 15 is 255. Two entries give 0 and 255.
        const auto v = static_cast<std::uint8_t>(i * 255 / (n - 1));
        m_palette[i] = RGBQUAD{v, v, v, 0};
    }
}

std::uint8_t CFaceImage::GetNearestIndex(RGBQUAD colour) const
{
    // Uses squared RGB distance, and the first of equal distances wins. An exact match stops the
    // search. An empty palette returns 0.
    long best = -1;
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i < m_palette.size(); ++i) {
        const long db = long(m_palette[i].rgbBlue) - colour.rgbBlue;
        const long dg = long(m_palette[i].rgbGreen) - colour.rgbGreen;
        const long dr = long(m_palette[i].rgbRed) - colour.rgbRed;
        const long d = db * db + dg * dg + dr * dr;
        if (best < 0 || d < best) {
            best = d;
            bestIndex = i;
            if (d == 0) break;
        }
    }
    return static_cast<std::uint8_t>(bestIndex);
}

bool CFaceImage::IsGrayScale() const
{
    // 24-bit pictures never count as grey, even when every pixel is grey.
    if (!IsValid() || m_bpp > 8) return false;
    for (const RGBQUAD& q : m_palette)
        if (q.rgbRed != q.rgbGreen || q.rgbGreen != q.rgbBlue) return false;
    return true;
}
