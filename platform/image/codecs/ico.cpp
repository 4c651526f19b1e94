// Windows icons and cursors: a directory of entries, each a bitmap (colour
// bits followed by a 1-bit AND mask, the header giving twice the height) or a
// PNG file.
#include "platform/image/codecs/bytes.h"
#include "platform/image/codecs/rawcodec.h"

#include <cstring>

namespace imagecodec {
namespace {

// The first eight bytes of each directory entry are compared with this to tell an embedded PNG
// file from a bitmap entry.
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Stores the message and returns false, so that each failed check ends the decoder in one
// statement.
bool Fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

// Bitmap rows are padded to whole 32-bit words. At 4 bits, width 5 is 20 bits, (20 + 31) / 32 = 1
// word, so 4 bytes. At 24 bits, width 5 is 120 bits, 4 words, so 16 bytes.
std::size_t DibStride(std::size_t width, unsigned bits) { return ((width * bits + 31) / 32) * 4; }

// Decodes one bitmap entry from a reader that covers only that entry's bytes. A 32-bit entry
// becomes a 24-bit picture with separate alpha. Alpha is kept only when some pixel is not fully
// opaque.
bool DecodeBitmapEntry(ByteReader r, RawPicture& pic, std::string& error)
{
    // The fields are read in bitmap info header order. The planes field and the 12 bytes of image
    // size and resolution are skipped, and colours is the used-colour count.
    const std::uint32_t headerSize = r.U32LE();
    const std::int32_t width = r.S32LE(), doubleHeight = r.S32LE();
    r.U16LE();
    const unsigned bits = r.U16LE();
    const std::uint32_t compression = r.U32LE();
    r.Skip(12);
    std::uint32_t colours = r.U32LE();
    // One overrun test covers all the header reads above.
    if (r.Overrun() || headerSize < 40 || compression != 0)
        return Fail(error, "unsupported entry header");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return Fail(error, "unsupported colour depth");
    // The header height covers both the colour bits and the mask, so it must be even: a 32 x 32
    // icon stores 64.
    if (width <= 0 || doubleHeight <= 0 || doubleHeight % 2)
        return Fail(error, "bad entry size");
    const int height = doubleHeight / 2;
    // CheckData weighs the entry's bytes against the colour bits alone, since the mask may be
    // absent for 32-bit entries.
    if (!CheckDimensions(width, height, error) ||
        !CheckData(r.Size(), DibStride(std::size_t(width), bits) * std::uint64_t(height), error) ||
        !Allocate(pic, width, height, bits == 32 ? 24 : int(bits), error))
        return false;
    if (bits <= 8) {
        // A zero or too large count means the full table for the depth, for example 256 entries at
        // 8 bits.
        if (colours == 0 || colours > (1u << bits))
            colours = 1u << bits;
        // The palette, or the bits when there is none, starts right after the header, whose size
        // may be more than 40.
        r.Seek(headerSize);
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::uint8_t b = r.U8(), g = r.U8(), red = r.U8();
            r.U8();
            pic.palette[i] = {b, g, red, 0};
        }
    } else {
        r.Seek(headerSize);
    }
    const std::size_t xorStride = DibStride(std::size_t(width), bits), andStride = DibStride(std::size_t(width), 1);
    // The remaining bytes are divided by the stride rather than the stride multiplied by the
    // height, so the comparison cannot overflow.
    if (r.Overrun() || r.Left() / xorStride < std::size_t(height))
        return Fail(error, "the entry is truncated");
    const std::uint8_t* xorBits = r.Here();
    r.Skip(xorStride * height);
    // Some writers leave out the mask of 32-bit entries; the alpha is in the colour bits.
    const bool hasMask = r.Left() / andStride >= std::size_t(height);
    if (!hasMask && bits != 32)
        return Fail(error, "the entry's mask is truncated");
    const std::uint8_t* andBits = r.Here();
    // Paletted and 24-bit rows are copied as stored; both the entry and the picture keep the
    // bottom row first.
    if (bits != 32) {
        for (int y = 0; y < height; ++y)
            std::memcpy(pic.Row(y), xorBits + y * xorStride, pic.Stride());
    }
    // Alpha is allocated for every entry and dropped at the end when every pixel came out opaque.
    AllocateAlpha(pic);
    // 32-bit entries of old writers carry no alpha (all zero): their mask holds.
    bool alphaInColour = false;
    // The scan stops at the first nonzero alpha byte.
    if (bits == 32)
        for (int y = 0; y < height && !alphaInColour; ++y)
            for (int x = 0; x < width && !alphaInColour; ++x)
                alphaInColour = xorBits[y * xorStride + 4 * std::size_t(x) + 3] != 0;
    // With no mask to fall back on, the alpha bytes are used as they stand, even when they are all
    // zero.
    if (bits == 32 && !alphaInColour && !hasMask)
        alphaInColour = true;
    bool anyTransparent = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t& a = pic.alpha[std::size_t(y) * width + x];
            if (bits == 32) {
                const std::uint8_t* p = xorBits + y * xorStride + 4 * std::size_t(x);
                pic.SetColor(x, y, {p[0], p[1], p[2], 0});
                a = alphaInColour ? p[3] : 255;
            }
            // Mask bits run from the most significant bit of each byte: x = 10 reads byte 1, bit
            // 0x20.
            const bool masked = hasMask && (andBits[y * andStride + x / 8] >> (7 - x % 8)) & 1;
            // The mask clears alpha for paletted and 24-bit entries, and for 32-bit entries only
            // when their alpha bytes are all zero.
            if ((bits != 32 || !alphaInColour) && masked)
                a = 0;
            anyTransparent |= a != 255;
        }
    }
    if (!anyTransparent)
        pic.alpha.clear();
    return true;
}

} // namespace

// Checks the 6-byte file header, then finds the requested entry among the 16-byte directory
// entries. A PNG entry goes to png, which may be empty, and any other entry to the bitmap decoder.
bool DecodeICO(Buffer in, int frame, const PngDecoder& png, RawPicture& pic, std::string& error)
{
    ByteReader r(in.data, in.size);
    const unsigned reserved = r.U16LE(), type = r.U16LE(), count = r.U16LE();
    if (r.Overrun() || reserved != 0 || (type != 1 && type != 2) || count == 0)
        return Fail(error, "not an icon or cursor file");
    if (frame < 0 || unsigned(frame) >= count)
        return Fail(error, "no such picture in the file");
    // Skips to the requested directory entry, then past its width, height, colour count, reserved,
    // planes and bits fields, which are not used. Only the data size and offset are read.
    r.Skip(16 * std::size_t(frame));
    r.Skip(8);
    const std::uint32_t size = r.U32LE(), offset = r.U32LE();
    // Testing size against in.size - offset avoids overflowing offset + size. The 8-byte minimum
    // keeps the signature comparison below inside the entry.
    if (r.Overrun() || offset > in.size || size > in.size - offset || size < 8)
        return Fail(error, "the directory points outside the file");
    const Buffer entry{in.data + offset, size};
    if (std::memcmp(entry.data, kPngSignature, 8) == 0) {
        if (!png)
            return Fail(error, "PNG-compressed entries cannot be read here");
        if (!png(entry, pic, error))
            return false;
    } else if (!DecodeBitmapEntry(ByteReader(entry.data, entry.size), pic, error)) {
        return false;
    }
    // frameCount is the number of directory entries, whichever one was decoded.
    pic.frameCount = int(count);
    return true;
}

// Writes a file with a single entry. A picture with alpha is written at 32 bits; any other picture
// is written at its own depth, and a paletted picture keeps its palette.
bool EncodeICO(const RawPicture& pic, bool cursor, Bytes& out, std::string& error)
{
    if (pic.width <= 0 || pic.height <= 0 || pic.width > 256 || pic.height > 256)
        return Fail(error, "icons hold 1 to 256 pixels a side");
    const bool alpha = !pic.alpha.empty();
    // Partial transparency needs 32-bit colour; a transparent index becomes the mask.
    const unsigned bits = alpha ? 32 : unsigned(pic.bpp);
    const std::size_t xorStride = DibStride(std::size_t(pic.width), bits), andStride = DibStride(std::size_t(pic.width), 1);
    const std::size_t colours = bits <= 8 ? pic.palette.size() : 0;
    // For example, 16 x 16 at 8 bits with 256 colours gives 40 + 1024 + (16 + 4) * 16 = 1384
    // bytes.
    const std::size_t dataSize = 40 + 4 * colours + (xorStride + andStride) * pic.height;
    out.clear();
    ByteWriter w(out);
    w.U16LE(0);
    w.U16LE(cursor ? 2 : 1);
    w.U16LE(1);
    w.U8(pic.width & 0xFF); // 256 is written as 0
    w.U8(pic.height & 0xFF);
    // A count of 256 or more colours is written as 0.
    w.U8(colours < 256 ? unsigned(colours) : 0);
    w.U8(0);
    w.U16LE(cursor ? 0 : 1); // hot spot x for cursors, planes for icons
    w.U16LE(cursor ? 0 : bits);
    w.U32LE(std::uint32_t(dataSize));
    // The data follows the 6-byte file header and the single 16-byte directory entry.
    w.U32LE(6 + 16);
    w.U32LE(40);
    w.U32LE(std::uint32_t(pic.width));
    // Twice the height, because the mask rows follow the colour rows.
    w.U32LE(std::uint32_t(pic.height * 2));
    w.U16LE(1);
    w.U16LE(bits);
    w.U32LE(0);
    w.U32LE(std::uint32_t((xorStride + andStride) * pic.height));
    w.U32LE(0);
    w.U32LE(0);
    w.U32LE(std::uint32_t(colours));
    w.U32LE(0);
    for (std::size_t i = 0; i < colours; ++i) {
        const RGBQUAD& q = pic.palette[i];
        w.U8(q.rgbBlue);
        w.U8(q.rgbGreen);
        w.U8(q.rgbRed);
        w.U8(0);
    }
    // With alpha, only pixels whose alpha is 0 get a mask bit. Otherwise the mask marks the
    // transparent index of a paletted picture.
    auto transparent = [&](int x, int y) {
        if (alpha)
            return pic.alpha[std::size_t(y) * pic.width + x] == 0;
        return pic.bpp <= 8 && pic.transIndex >= 0 && pic.Index(x, y) == pic.transIndex;
    };
    for (int y = 0; y < pic.height; ++y) {
        if (bits == 32) {
            for (int x = 0; x < pic.width; ++x) {
                const RGBQUAD c = pic.Color(x, y);
                w.U8(c.rgbBlue);
                w.U8(c.rgbGreen);
                w.U8(c.rgbRed);
                w.U8(pic.alpha[std::size_t(y) * pic.width + x]);
            }
        } else {
            // Non-32-bit rows are copied straight from the picture, bottom row first, as the
            // format expects.
            w.Bytes(pic.Row(y), xorStride);
        }
    }
    for (int y = 0; y < pic.height; ++y) {
        // Each mask row is first appended as zeros, then its bits are set in place inside out.
        const std::size_t at = out.size();
        w.Fill(0, andStride);
        for (int x = 0; x < pic.width; ++x)
            if (transparent(x, y))
                out[at + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
    return true;
}

namespace {

// Also requires the first entry's data to lie beyond the directory: with 2 entries, the offset
// must be at least 6 + 32 = 38.
bool SniffICO(const std::uint8_t* h, std::size_t n)
{
    ByteReader r(h, n);
    const unsigned reserved = r.U16LE(), type = r.U16LE(), count = r.U16LE();
    r.Skip(8);
    const std::uint32_t size = r.U32LE(), offset = r.U32LE();
    return !r.Overrun() && reserved == 0 && (type == 1 || type == 2) && count > 0 && size > 0 &&
           offset >= 6 + 16u * count;
}

// PNG entries are decoded by a nested CFaceImage and converted to a raw picture. Its error text is
// carried into error.
bool DecodeICOFile(CImageFile& file, CFaceImage& image)
{
    const int frame = image.GetFrame();
    const PngDecoder png = [](Buffer entry, RawPicture& pic, std::string& error) {
        CFaceImage inner;
        if (!inner.Decode(entry.data, entry.size, FORMAT_PNG)) {
            error = std::string("bad PNG entry: ") + inner.GetLastError();
            return false;
        }
        pic = ToRaw(inner);
        return true;
    };
    return DecodeThrough(file, image, [&](Buffer in, RawPicture& pic, std::string& error) {
        return DecodeICO(in, frame, png, pic, error);
    });
}

bool EncodeICOFile(CImageFile& file, CFaceImage& image)
{
    return EncodeThrough(file, image, [](const RawPicture& pic, const CFaceImage& img, Bytes& out, std::string& error) {
        // Writes a cursor when the kIcoCursor bit of the ICO codec option is set, and an icon
        // otherwise.
        return EncodeICO(pic, img.GetCodecOption(FORMAT_ICO) & kIcoCursor, out, error);
    });
}

} // namespace

} // namespace imagecodec

extern const ImageCodec kIcoCodec = {FORMAT_ICO, "ICO", imagecodec::SniffICO, imagecodec::DecodeICOFile,
                                     imagecodec::EncodeICOFile, nullptr};
