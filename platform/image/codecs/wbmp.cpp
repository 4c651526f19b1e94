// Wireless bitmap, type 0: black and white, 1 = white, rows top-down.
#include "platform/image/codecs/bytes.h"
#include "platform/image/codecs/rawcodec.h"

namespace imagecodec {
namespace {

// Multi-byte integer: 7 bits a byte, high bit set on all but the last.
long ReadMultiByte(ByteReader& r)
{
    // At most 5 groups (35 bits); a sixth continuation byte or running out of data gives -1. For
    // example, 0x81 0x00 gives (1 << 7) | 0 = 128.
    long v = 0;
    for (int i = 0; i < 5; ++i) {
        const std::uint8_t b = r.U8();
        if (r.Overrun())
            return -1;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return v;
    }
    return -1;
}

void WriteMultiByte(ByteWriter& w, unsigned v)
{
    // Starts at the top group of a 32-bit value and skips leading zero groups. 300 writes 0x82
    // then 0x2C (2*128 + 44); 0 writes a single 0.
    int shift = 28;
    while (shift > 0 && !(v >> shift))
        shift -= 7;
    for (; shift > 0; shift -= 7)
        w.U8(0x80 | ((v >> shift) & 0x7F));
    w.U8(v & 0x7F);
}

} // namespace

bool DecodeWBMP(Buffer in, RawPicture& pic, std::string& error)
{
    ByteReader r(in.data, in.size);
    const long type = ReadMultiByte(r);
    const std::uint8_t fixHeader = r.U8();
    // Only bits 5 and 6 of the fix header may be set.
    if (type != 0 || (fixHeader & 0x9F)) {
        error = "not a type 0 wireless bitmap";
        return false;
    }
    const long width = ReadMultiByte(r), height = ReadMultiByte(r);
    if (width < 0 || height < 0) {
        error = "bad header";
        return false;
    }
    // Rows are padded to whole bytes: width 10 takes 2.
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
    // The remaining bytes must cover every row before the picture is allocated.
    if (!CheckDimensions(width, height, error) || !CheckData(r.Left(), rowBytes * height, error) ||
        !Allocate(pic, int(width), int(height), 1, error))
        return false;
    pic.palette[0] = {0, 0, 0, 0};
    pic.palette[1] = {255, 255, 255, 0};
    // File rows run top-down, the picture's bottom-up.
    for (int y = pic.height - 1; y >= 0; --y)
        r.Read(pic.Row(y), rowBytes);
    return true;
}

bool EncodeWBMP(const RawPicture& pic, Bytes& out, std::string& error)
{
    if (pic.width <= 0 || pic.height <= 0) {
        error = "no picture to write";
        return false;
    }
    out.clear();
    ByteWriter w(out);
    w.U8(0);
    w.U8(0);
    WriteMultiByte(w, unsigned(pic.width));
    WriteMultiByte(w, unsigned(pic.height));
    for (int y = pic.height - 1; y >= 0; --y) {
        for (int x = 0; x < pic.width; ++x) {
            // A new zero byte starts every 8 pixels, and the pixel's bit is ORed into the last
            // byte.
            if (x % 8 == 0)
                w.U8(0);
            // Luminance of 128 or more writes a white (1) bit.
            if (Luminance(pic.Color(x, y)) >= 128)
                out.back() |= std::uint8_t(0x80 >> (x % 8));
        }
    }
    return true;
}

namespace {

// WBMP has no signature: a type 0 header with a minimal, non-zero size.
bool SniffWBMP(const std::uint8_t* h, std::size_t n)
{
    ByteReader r(h, n);
    // A third byte of 0x80 would begin the width with an empty group, which a minimal encoding
    // never has.
    if (r.U8() != 0 || r.U8() != 0 || (n > 2 && h[2] == 0x80))
        return false;
    const long width = ReadMultiByte(r);
    // The same test for the first byte of the height.
    if (r.Left() && *r.Here() == 0x80)
        return false;
    const long height = ReadMultiByte(r);
    // A failed read (-1) or a zero size is not a WBMP.
    return width > 0 && height > 0;
}
bool DecodeWBMPFile(CImageFile& file, CFaceImage& image) { return DecodeThrough(file, image, DecodeWBMP); }
bool EncodeWBMPFile(CImageFile& file, CFaceImage& image) { return EncodeThrough(file, image, EncodeWBMP); }

} // namespace

} // namespace imagecodec

// Encodes single pages only; there is no multi-page writer.
extern const ImageCodec kWbmpCodec = {FORMAT_WBMP, "WBMP", imagecodec::SniffWBMP, imagecodec::DecodeWBMPFile,
                                      imagecodec::EncodeWBMPFile, nullptr};
