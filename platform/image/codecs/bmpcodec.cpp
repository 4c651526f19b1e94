// BMP files and device-independent bitmaps: 1, 4, 8, 16, 24 and 32 bits,
// uncompressed, RLE4, RLE8 and bit fields; written uncompressed (32 bits when
// the picture has alpha).
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/image/codecs/codectable.h"

namespace {

// The header compression values this codec accepts; anything above kBitFields is refused.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

struct DibHeader {
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bpp = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t xPelsPerMeter = 0;
    std::uint32_t yPelsPerMeter = 0;
    std::uint32_t coloursUsed = 0;
    // Channel masks of bit-field and 32-bit pixels, in red, green, blue, alpha order.
    std::uint32_t masks[4] = {};  // red, green, blue, alpha
    // True only when the file gave masks for bit-field compression; otherwise DecodeDib uses
    // default masks.
    bool hasMasks = false;
};

std::uint32_t Le32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool Fail(CFaceImage& image, const char* reason)
{
    image.SetLastError(reason);
    return false;
}

bool ReadHeader(CImageFile& file, CFaceImage& image, DibHeader& h)
{
    // 124 bytes is the largest header accepted, so every header size passed below fits in the
    // buffer.
    std::uint8_t buf[124] = {};
    if (!file.ReadExact(buf, 4)) return Fail(image, "truncated header");
    h.headerSize = Le32(buf);
    // Only the 12-byte core header and info headers of 40 to 124 bytes are accepted.
    if (h.headerSize != 12 && (h.headerSize < 40 || h.headerSize > 124))
        return Fail(image, "unknown bitmap header");
    if (!file.ReadExact(buf + 4, h.headerSize - 4)) return Fail(image, "truncated header");
    // The core header stores width, height and depth as 16-bit fields.
    if (h.headerSize == 12) {
        h.width = Le16(buf + 4);
        h.height = Le16(buf + 6);
        h.bpp = Le16(buf + 10);
        return true;
    }
    h.width = static_cast<std::int32_t>(Le32(buf + 4));
    h.height = static_cast<std::int32_t>(Le32(buf + 8));
    h.bpp = Le16(buf + 14);
    h.compression = Le32(buf + 16);
    h.xPelsPerMeter = Le32(buf + 24);
    h.yPelsPerMeter = Le32(buf + 28);
    h.coloursUsed = Le32(buf + 32);
    if (h.headerSize >= 52) {
        // Headers of 52 bytes or more carry the red, green and blue masks inside them, and headers
        // of 56 bytes or more also carry alpha.
        for (int i = 0; i < (h.headerSize >= 56 ? 4 : 3); ++i) h.masks[i] = Le32(buf + 40 + 4 * i);
        h.hasMasks = h.compression == kBitFields;
    } else if (h.compression == kBitFields) {
        std::uint8_t m[12];
        // A 40-byte header with bit fields is followed by three masks.
        if (!file.ReadExact(m, 12)) return Fail(image, "truncated colour masks");
        for (int i = 0; i < 3; ++i) h.masks[i] = Le32(m + 4 * i);
        h.hasMasks = true;
    }
    return true;
}

// Value of a pixel's channel under a bit mask, scaled to 0..255.
std::uint8_t MaskValue(std::uint32_t pixel, std::uint32_t mask)
{
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const std::uint32_t max = mask >> shift;
    // Scales the field to 0..255: with mask 0x03E0, shift is 5 and max is 31, so the field value
    // 31 gives 255.
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

// RLE4 and RLE8: runs and literal runs, end of line, end of bitmap and
// delta records. Every index lands in the picture or the record is refused.
bool ReadRle(CImageFile& file, CFaceImage& image, int bpp)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    int x = 0, y = 0;
    for (;;) {
        const long count = file.GetC();
        const long value = file.GetC();
        if (count == EOF || value == EOF) return Fail(image, "truncated RLE data");
        if (count > 0) {
            for (long i = 0; i < count; ++i, ++x) {
                // RLE4 runs alternate the high and low nibble of value, starting with the high
                // one.
                const int index = bpp == 8 ? value : (i & 1) ? (value & 0x0F) : (value >> 4);
                // Pixels that land outside the picture are dropped, not written.
                if (x < w && y < h) image.SetPixelIndex(x, y, static_cast<std::uint8_t>(index));
            }
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            // The line counter may reach h, one past the last row; rows past that are refused.
            // Writes need y < h.
            if (++y > h) return Fail(image, "RLE data beyond the picture");
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            const long dx = file.GetC(), dy = file.GetC();
            if (dx == EOF || dy == EOF) return Fail(image, "truncated RLE data");
            x += dx;
            y += dy;
            if (y > h) return Fail(image, "RLE data beyond the picture");
        } else {  // literal run of value pixels, padded to 16 bits
            const long bytes = bpp == 8 ? value : (value + 1) / 2;
            std::uint8_t lit[256];
            // Literal runs are padded to an even byte count; at most 255 + 1 bytes, which fits
            // lit.
            if (!file.ReadExact(lit, bytes + (bytes & 1))) return Fail(image, "truncated RLE data");
            for (long i = 0; i < value; ++i, ++x) {
                const int index = bpp == 8 ? lit[i] : (i & 1) ? (lit[i / 2] & 0x0F) : (lit[i / 2] >> 4);
                if (x < w && y < h) image.SetPixelIndex(x, y, static_cast<std::uint8_t>(index));
            }
        }
        if (image.GetEscape()) return Fail(image, "Operation cancelled");
    }
}

// Reads a DIB from its info header on. pixelOffset is the offset of the
// pixels from dibStart when a file header gave one, else 0.
bool DecodeDib(CImageFile& file, CFaceImage& image, long dibStart, long pixelOffset)
{
    DibHeader h;
    if (!ReadHeader(file, image, h)) return false;
    // A negative height means rows are stored top row first.
    const bool topDown = h.height < 0;
    // Negated in 64 bits, so that INT32_MIN does not overflow.
    const std::int64_t height = topDown ? -std::int64_t(h.height) : h.height;
    if (h.width <= 0 || height <= 0) return Fail(image, "invalid picture size");
    const int bpp = h.bpp;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail(image, "unsupported bit depth");
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    if ((h.compression == kRle8 && bpp != 8) || (h.compression == kRle4 && bpp != 4) ||
        (h.compression == kBitFields && bpp != 16 && bpp != 32) || h.compression > kBitFields)
        return Fail(image, "unsupported compression");
    if (rle && topDown) return Fail(image, "top-down RLE bitmap");
    if (height > 0x7FFFFFFF) return Fail(image, "invalid picture size");

    // Palette.
    std::vector<RGBQUAD> palette;
    if (bpp <= 8) {
        const std::uint32_t maxColours = 1u << bpp;
        // A count of 0 means the full 2^bpp entries; larger counts are clipped to that.
        std::uint32_t n = h.coloursUsed ? h.coloursUsed : maxColours;
        if (n > maxColours) n = maxColours;
        // The core header stores 3-byte entries; the info headers store 4-byte ones.
        const int entry = h.headerSize == 12 ? 3 : 4;
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(n) * entry);
        if (!file.ReadExact(raw.data(), raw.size())) return Fail(image, "truncated palette");
        palette.resize(n);
        for (std::uint32_t i = 0; i < n; ++i)
            palette[i] = RGBQUAD{raw[i * entry], raw[i * entry + 1], raw[i * entry + 2], 0};

    } else if (h.coloursUsed && pixelOffset == 0) {
        // A colour table for display only: the pixels follow it.
        if (h.coloursUsed > 256 || !file.Seek(long(h.coloursUsed) * 4, SEEK_CUR)) return Fail(image, "invalid colour table");
    }

    // Rows are padded to 4 bytes: width 3 at 24 bits is 72 bits, which gives 12 bytes.
    const std::uint64_t rowBytes = ((std::uint64_t(h.width) * bpp + 31) / 32) * 4;
    // The pixel offset is measured from dibStart, so the palette may be followed by a gap.
    if (pixelOffset > 0 && !file.Seek(dibStart + pixelOffset, SEEK_SET)) return Fail(image, "truncated file");
    if (!rle) {
        // A size field cannot make us allocate more than the file holds; the
        // pixels may be said to start past its end, and rows times height may
        // pass 2^64 where the width or height is beyond the cap.
        const long size = file.Size();
        const long here = file.Tell();
        const std::uint64_t left = here >= 0 && size > here ? std::uint64_t(size - here) : 0;
        // Dividing what remains by rowBytes avoids the product overflowing; rowBytes is at least
        // 4, since width and bpp are positive.
        if (size >= 0 && here >= 0 && std::uint64_t(height) > left / rowBytes)
            return Fail(image, "truncated pixel data");
    }
    const int outBpp = bpp <= 8 ? bpp : 24;
    if (!image.Create(h.width, static_cast<int>(height), outBpp)) return false;
    if (bpp <= 8) image.SetPalette(palette.data(), static_cast<int>(palette.size()));
    // Converts pixels per metre to dots per inch: 2835 * 0.0254 = 72.009, which rounds to 72.
    if (h.xPelsPerMeter) image.SetXDPI(std::lround(h.xPelsPerMeter * 0.0254));
    if (h.yPelsPerMeter) image.SetYDPI(std::lround(h.yPelsPerMeter * 0.0254));
    // RLE data is read into the picture that has just been created, with its palette.
    if (rle) return ReadRle(file, image, bpp);

    std::uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    if (!h.hasMasks && bpp == 16) {
        // The default 16-bit layout is 5 bits each for red, green and blue.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (!h.hasMasks && bpp == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
        masks[3] = 0xFF000000;  // kept only when some pixel uses it (below)
    }
    const bool maybeAlpha = bpp == 32 && masks[3] != 0;
    // A 32-bit picture gets a channel in advance; it may be dropped after reading.
    if (maybeAlpha) image.AlphaCreate();
    bool anyAlpha = false;
    std::vector<std::uint8_t> row(rowBytes);
    for (std::int64_t r = 0; r < height; ++r) {
        if (!file.ReadExact(row.data(), row.size())) return Fail(image, "truncated pixel data");
        // The file stores bottom-up rows unless topDown, and the picture also counts rows from the
        // bottom.
        const int y = static_cast<int>(topDown ? height - 1 - r : r);
        std::uint8_t* dst = image.GetBits(y);
        if (bpp <= 8 || bpp == 24) {
            // These depths are stored in the same layout as the picture's rows, so rows are copied
            // as they are.
            std::memcpy(dst, row.data(), static_cast<std::size_t>(image.GetEffWidth()));
        } else {
            std::uint8_t* alpha = maybeAlpha ? image.AlphaGetPointer(0, y) : nullptr;
            for (int x = 0; x < h.width; ++x) {
                const std::uint32_t p = bpp == 16 ? Le16(&row[2 * x]) : Le32(&row[4 * x]);
                // The picture stores blue, green, red, so masks[2] fills the first byte.
                dst[3 * x] = MaskValue(p, masks[2]);
                dst[3 * x + 1] = MaskValue(p, masks[1]);
                dst[3 * x + 2] = MaskValue(p, masks[0]);
                if (alpha) {
                    alpha[x] = MaskValue(p, masks[3]);
                    anyAlpha = anyAlpha || alpha[x] != 0;
                }
            }
        }
        if (image.GetEscape()) return Fail(image, "Operation cancelled");
        image.SetProgress(static_cast<long>(r * 100 / height));
    }
    // Many writers leave the fourth byte of 32-bit pixels zero: then it is no alpha.
    if (maybeAlpha && !anyAlpha && !(h.hasMasks && h.headerSize >= 56)) image.AlphaDelete();
    return true;
}

bool SniffBmp(const std::uint8_t* head, size_t length)
{
    // 18 bytes cover the 14-byte file header and the size field of the info header that follows
    // it.
    return length >= 18 && head[0] == 'B' && head[1] == 'M' &&
           (Le32(head + 14) == 12 || (Le32(head + 14) >= 40 && Le32(head + 14) <= 124));
}

bool DecodeBmp(CImageFile& file, CFaceImage& image)
{
    const long start = file.Tell();
    std::uint8_t fh[14];
    if (!file.ReadExact(fh, sizeof fh)) return Fail(image, "truncated file header");
    if (fh[0] != 'B' || fh[1] != 'M') return Fail(image, "not a BMP file");
    const std::uint32_t offBits = Le32(fh + 10);
    // The file header's offset counts from the file start; only offsets at least 26 bytes (file
    // header plus the smallest info header) are used. Offset 54 gives 40 bytes past dibStart.
    const long pixelOffset = offBits >= 14 + 12 ? static_cast<long>(offBits) - 14 : 0;
    return DecodeDib(file, image, start + 14, pixelOffset);
}

// Info header, palette and pixels; 32 bits when the picture has alpha.
// The clipboard form carries alpha as 32 bits and clears the palette's
// reserved bytes; the picture's own form (GetDIB) keeps its depth, names
// every palette entry as used and keeps the reserved bytes.
bool WriteDib(CImageFile& file, CFaceImage& image, bool ownForm = false)
{
    // Alpha is written only in the clipboard form, and only by a 24-bit picture growing to 32
    // bits.
    const bool alpha = image.AlphaIsValid() && !ownForm;
    const int bpp = image.GetBpp() == 24 && alpha ? 32 : image.GetBpp();
    // 0 lets readers take the full 2^bpp entries; the picture's own form states its actual count.
    const std::uint32_t used = ownForm ? static_cast<std::uint32_t>(image.GetNumColors()) : 0;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(((std::uint64_t(w) * bpp + 31) / 32) * 4);
    // Writes a 40-byte info header with a positive height, so rows go bottom row first, just as
    // GetBits counts them.
    bool ok = file.WriteU32LE(40) && file.WriteU32LE(static_cast<std::uint32_t>(w)) &&
              file.WriteU32LE(static_cast<std::uint32_t>(h)) && file.WriteU16LE(1) &&
              file.WriteU16LE(static_cast<std::uint16_t>(bpp)) && file.WriteU32LE(kRgb) &&
              file.WriteU32LE(rowBytes * static_cast<std::uint32_t>(h)) &&
              file.WriteU32LE(static_cast<std::uint32_t>(std::lround(image.GetXDPI() / 0.0254))) &&
              file.WriteU32LE(static_cast<std::uint32_t>(std::lround(image.GetYDPI() / 0.0254))) &&
              file.WriteU32LE(used) && file.WriteU32LE(0);
    if (ok && bpp <= 8) {
        std::vector<RGBQUAD> pal(image.GetPalette(), image.GetPalette() + image.GetNumColors());
        if (!ownForm)
            for (RGBQUAD& q : pal) q.rgbReserved = 0;
        ok = file.WriteExact(pal.data(), pal.size() * sizeof(RGBQUAD));
    }
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; ok && y < h; ++y) {
        const std::uint8_t* src = image.GetBits(y);
        if (bpp == 32) {
            const std::uint8_t* a = image.AlphaGetPointer(0, y);
            for (int x = 0; x < w; ++x) {
                std::memcpy(&row[4 * x], src + 3 * x, 3);
                // Each 32-bit pixel is the 3 colour bytes followed by its alpha byte.
                row[4 * x + 3] = a[x];
            }
            ok = file.WriteExact(row.data(), row.size());
        } else {
            ok = file.WriteExact(src, rowBytes);
        }
    }
    // Fail records the message and returns false, so a failed write returns false.
    return ok || Fail(image, "write error");
}

bool EncodeBmp(CImageFile& file, CFaceImage& image)
{
    // Makes the same depth choice as WriteDib's clipboard form, so total matches the bytes that
    // are written.
    const bool alpha = image.AlphaIsValid() && image.GetBpp() == 24;
    const int bpp = alpha ? 32 : image.GetBpp();
    const std::uint64_t rowBytes = ((std::uint64_t(image.GetWidth()) * bpp + 31) / 32) * 4;
    // Pixels follow the 14-byte file header, the 40-byte info header and the palette: 1078 for 256
    // colours, 54 for 24 bits.
    const std::uint32_t offBits = 14 + 40 + 4 * static_cast<std::uint32_t>(image.GetNumColors());
    const std::uint64_t total = offBits + rowBytes * image.GetHeight();
    // The file size field has 32 bits, so larger files cannot be described.
    if (total > 0xFFFFFFFFull) return Fail(image, "picture too large for BMP");
    const bool ok = file.WriteExact("BM", 2) && file.WriteU32LE(static_cast<std::uint32_t>(total)) &&
                    file.WriteU32LE(0) && file.WriteU32LE(offBits);
    return (ok || Fail(image, "write error")) && WriteDib(file, image);
}

}  // namespace

// Registers the BMP sniff, decode and encode functions under FORMAT_BMP.
extern const ImageCodec kBmpCodec = {FORMAT_BMP, "BMP", SniffBmp, DecodeBmp, EncodeBmp, nullptr};

bool CFaceImage::CreateFromDIB(const std::uint8_t* dib, size_t size)
{
    Destroy();
    if (!dib || size == 0) {
        SetLastError("No bitmap data");
        return false;
    }
    CImageMemFile file(const_cast<std::uint8_t*>(dib), size);
    // Offsets 0 and 0: a memory DIB starts with its info header, and the pixels follow the
    // palette.
    if (DecodeDib(file, *this, 0, 0)) {
        SetType(FORMAT_BMP);
        return true;
    }
    // The decoder's message is copied out before Destroy, so it can be given back with a prefix.
    const std::string reason = GetLastError();
    // A half-read picture is discarded, so failure leaves no picture.
    Destroy();
    SetLastError(("Cannot read bitmap: " + reason).c_str());
    return false;
}

namespace {

std::vector<std::uint8_t> DibOf(CFaceImage& image, bool ownForm)
{
    std::vector<std::uint8_t> out;
    if (!image.IsValid()) {
        image.SetLastError("No picture");
        return out;
    }
    CImageMemFile file;
    file.Open();
    if (WriteDib(file, image, ownForm)) {
        const std::uint8_t* data = file.GetBuffer(false);
        // The returned buffer holds only what WriteDib wrote; it is empty on failure.
        out.assign(data, data + file.Size());
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> CFaceImage::EncodeDIB()
{
    // The clipboard form: alpha as 32 bits, palette reserved bytes cleared.
    return DibOf(*this, false);
}

std::vector<std::uint8_t> CFaceImage::GetDIB()
{
    // The picture's own form: depth and palette reserved bytes kept, colour count stated.
    return DibOf(*this, true);
}
