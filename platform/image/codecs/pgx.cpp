// PGX: the JPEG 2000 test format, one grey component.
// Header "PG ML|LM [+|-]depth width height" and one white space, then samples
// of 1, 2 or 4 bytes (ML = most significant byte first).
#include "platform/image/codecs/bytes.h"
#include "platform/image/codecs/rawcodec.h"

#include <cstdio>

namespace imagecodec {
namespace {

// Stores the reason in error and returns false, so a failing check fits in one return statement.
bool Fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

void SkipBlanks(ByteReader& r)
{
    // Only spaces and tabs are skipped, so a line break stays in place and can serve as the single
    // white space that ends the header.
    while (r.Left() && (*r.Here() == ' ' || *r.Here() == '\t'))
        r.U8();
}

long ReadNumber(ByteReader& r)
{
    SkipBlanks(r);
    long v = 0;
    bool any = false;
    // Digits are taken only while v is below 2^31, which keeps the sum bounded. Any digits left
    // over stay unread for the next step to meet. It returns -1 when no digit follows the blanks.
    while (r.Left() && *r.Here() >= '0' && *r.Here() <= '9' && v < (1L << 31)) {
        v = v * 10 + (r.U8() - '0');
        any = true;
    }
    return any ? v : -1;
}

} // namespace

bool DecodePGX(Buffer in, RawPicture& pic, std::string& error)
{
    ByteReader r(in.data, in.size);
    char magic[2] = {};
    r.Read(magic, 2);
    if (magic[0] != 'P' || magic[1] != 'G')
        return Fail(error, "not a PGX file");
    SkipBlanks(r);
    const std::uint8_t o1 = r.U8(), o2 = r.U8();
    // ML means most significant byte first. Any pair other than ML or LM is refused.
    const bool bigEndian = o1 == 'M' && o2 == 'L';
    if (!bigEndian && !(o1 == 'L' && o2 == 'M'))
        return Fail(error, "bad byte order mark");
    SkipBlanks(r);
    bool isSigned = false;
    // The sign is optional. A '+' or no sign at all means the samples are unsigned.
    if (r.Left() && (*r.Here() == '+' || *r.Here() == '-'))
        isSigned = r.U8() == '-';
    const long depth = ReadNumber(r), width = ReadNumber(r), height = ReadNumber(r);
    // Limiting depth to 1..32 keeps the shifts below, 1 << depth and 1 << (depth - 1), inside a
    // 64-bit value.
    if (depth < 1 || depth > 32 || width < 0 || height < 0)
        return Fail(error, "bad header");
    // Exactly one white space character ends the header. A carriage return may be followed by a
    // line feed, and that line feed is consumed as part of the same ending.
    const std::uint8_t end = r.U8();
    if (end != '\n' && end != ' ' && end != '\r')
        return Fail(error, "bad header");
    if (end == '\r' && r.Left() && *r.Here() == '\n')
        r.U8();
    // The sample width comes from the depth. For example, depth 12 needs 2 bytes and depth 20
    // needs 4.
    const unsigned bytes = depth <= 8 ? 1 : depth <= 16 ? 2 : 4;
    if (!CheckDimensions(width, height, error) ||
        !CheckData(r.Left(), std::uint64_t(bytes) * width * height, error) ||
        !Allocate(pic, int(width), int(height), 8, error))
        return false;
    SetGreyPalette(pic);
    // range is the largest sample, 2^depth - 1. For example, it is 4095 at depth 12.
    const std::int64_t range = (std::int64_t(1) << depth) - 1;
    // For signed data the offset, 2^(depth-1), moves values into 0..range. At depth 8, -128
    // becomes 0 and 127 becomes 255.
    const std::int64_t offset = isSigned ? std::int64_t(1) << (depth - 1) : 0;
    for (int fy = 0; fy < pic.height; ++fy) {
        // The first row in the file goes to picture row height - 1.
        std::uint8_t* row = pic.Row(pic.height - 1 - fy);
        for (int x = 0; x < pic.width; ++x) {
            std::uint32_t raw = 0;
            for (unsigned i = 0; i < bytes; ++i) {
                const std::uint32_t b = r.U8();
                // Take the two bytes 0x01 0x02. ML shifts the earlier bytes up and gives 0x0102;
                // LM puts byte i at bit 8i and gives 0x0201.
                raw = bigEndian ? (raw << 8) | b : raw | (b << (8 * i));
            }
            std::int64_t v = raw;
            // The mask drops bits above depth. At depth 32 range is 2^32 - 1 and already covers
            // every raw value.
            if (depth < 32)
                v &= range;
            // Take depth 8 and raw 0xFF. Sign extension gives 255 - 256 = -1, and the offset then
            // makes it 127.
            if (isSigned && (v >> (depth - 1)) & 1) // sign-extend
                v -= std::int64_t(1) << depth;
            v += offset;
            v = v < 0 ? 0 : v > range ? range : v;
            // This rounds to the nearest 8-bit level. At depth 12, v 4095 gives 255 and v 2048
            // gives (522240 + 2047) / 4095 = 128.
            row[x] = std::uint8_t((v * 255 + range / 2) / range);
        }
    }
    return true;
}

bool EncodePGX(const RawPicture& pic, Bytes& out, std::string& error)
{
    // The encoder always writes unsigned 8-bit big-endian samples. It walks the picture from its
    // last row to row 0, writing one luminance byte per pixel.
    if (pic.width <= 0 || pic.height <= 0)
        return Fail(error, "no picture to write");
    out.clear();
    ByteWriter w(out);
    char header[64];
    const int n = std::snprintf(header, sizeof header, "PG ML +8 %d %d\n", pic.width, pic.height);
    w.Bytes(header, std::size_t(n));
    for (int y = pic.height - 1; y >= 0; --y)
        for (int x = 0; x < pic.width; ++x)
            w.U8(Luminance(pic.Color(x, y)));
    return true;
}

namespace {

bool SniffPGX(const std::uint8_t* h, std::size_t n)
{
    // Detection requires exactly "PG", one space and an ML or LM mark.
    return n >= 5 && h[0] == 'P' && h[1] == 'G' && h[2] == ' ' &&
           ((h[3] == 'M' && h[4] == 'L') || (h[3] == 'L' && h[4] == 'M'));
}
bool DecodePGXFile(CImageFile& file, CFaceImage& image) { return DecodeThrough(file, image, DecodePGX); }
bool EncodePGXFile(CImageFile& file, CFaceImage& image) { return EncodeThrough(file, image, EncodePGX); }

} // namespace

} // namespace imagecodec

extern const ImageCodec kPgxCodec = {FORMAT_PGX, "PGX", imagecodec::SniffPGX, imagecodec::DecodePGXFile,
                                     imagecodec::EncodePGXFile, nullptr};
