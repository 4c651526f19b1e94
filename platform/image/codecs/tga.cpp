// Truevision TGA: colour-mapped (1, 9), true-colour (2, 10) and grey (3, 11).
#include "platform/image/codecs/bytes.h"
#include "platform/image/codecs/rawcodec.h"

namespace imagecodec {
namespace {

// Fields of the 18-byte header, in file order; the origin is not kept.
struct TgaHeader {
    unsigned idLength, mapType, imageType, mapFirst, mapLength, mapBits;
    unsigned width, height, depth, descriptor;
};

TgaHeader ReadHeader(ByteReader& r)
{
    TgaHeader h{};
    h.idLength = r.U8();
    h.mapType = r.U8();
    h.imageType = r.U8();
    h.mapFirst = r.U16LE();
    h.mapLength = r.U16LE();
    h.mapBits = r.U8();
    r.Skip(4); // origin
    h.width = r.U16LE();
    h.height = r.U16LE();
    h.depth = r.U8();
    h.descriptor = r.U8();
    return h;
}

// A colour of 15/16, 24 or 32 bits as stored in the file (blue first).
RGBQUAD ReadColour(const std::uint8_t* p, unsigned bits)
{
    if (bits <= 16) {
        // A 16-bit entry holds five bits each of blue, green and red, starting from the low end;
        // the top bit is ignored and alpha is 255. Five bits widen by repeating their top bits, so
        // 31 becomes 255 and 16 becomes 132.
        const unsigned v = p[0] | (p[1] << 8);
        auto five = [](unsigned c) { return std::uint8_t((c << 3) | (c >> 2)); };
        return {five(v & 31), five((v >> 5) & 31), five((v >> 10) & 31), 255};
    }
    return {p[0], p[1], p[2], std::uint8_t(bits == 32 ? p[3] : 255)};
}

bool ValidHeader(const TgaHeader& h)
{
    const unsigned base = h.imageType & ~8u;
    // Only bits 1, 2 and 8 may be set, so types 1-3 and 9-11 pass; base is the type without the
    // run-length bit.
    if (h.imageType & ~11u || base < 1 || base > 3 || h.mapType > 1)
        return false;
    // Any picture may carry a colour map; its entries must have a known size.
    if (h.mapType == 1 && h.mapBits != 15 && h.mapBits != 16 && h.mapBits != 24 && h.mapBits != 32)
        return false;
    if (base == 1)
        return h.mapType == 1 && h.depth == 8 && h.mapLength > 0 && h.mapFirst + h.mapLength <= 256;
    if (base == 2)
        return h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
    return h.depth == 8;
}

} // namespace

bool DecodeTGA(Buffer in, RawPicture& pic, std::string& error)
{
    ByteReader r(in.data, in.size);
    const TgaHeader h = ReadHeader(r);
    if (r.Overrun() || !ValidHeader(h)) {
        error = "not a supported Targa file";
        return false;
    }
    r.Skip(h.idLength);
    std::vector<RGBQUAD> map;
    // Bytes per map entry: 15 or 16 bits take 2, 24 bits take 3, 32 bits take 4.
    const unsigned entryBytes = (h.mapBits + 7) / 8;
    if (h.mapType == 1 && (h.imageType & ~8u) != 1) {
        r.Skip(std::size_t(entryBytes) * h.mapLength); // a map that true-colour pixels do not use
    } else if (h.mapType == 1) {
        // Each entry is read into a zeroed four-byte scratch, so a shorter entry leaves the unused
        // bytes at 0. The loop stops at the first overrun, which is reported just below.
        for (unsigned i = 0; i < h.mapLength && !r.Overrun(); ++i) {
            std::uint8_t e[4] = {};
            r.Read(e, entryBytes);
            map.push_back(ReadColour(e, h.mapBits));
        }
    }
    if (r.Overrun()) {
        error = "the file is truncated";
        return false;
    }
    const unsigned base = h.imageType & ~8u;
    const unsigned pixelBytes = (h.depth + 7) / 8;
    const bool rle = h.imageType & 8;
    const std::uint64_t total = std::uint64_t(h.width) * h.height;
    // A run-length packet of at most 128 pixels takes at least two bytes.
    if (!CheckDimensions(h.width, h.height, error) ||
        !CheckData(r.Left(), rle ? total / 64 : total * pixelBytes, error) ||
        !Allocate(pic, int(h.width), int(h.height), base == 2 ? 24 : 8, error))
        return false;
    if (base == 3) {
        SetGreyPalette(pic);
    } else if (base == 1) {
        // Map entries land at mapFirst onwards, and indices below it stay zeroed. The reserved
        // byte is cleared because alpha goes to the plane instead.
        for (unsigned i = 0; i < map.size(); ++i)
            pic.palette[h.mapFirst + i] = {map[i].rgbBlue, map[i].rgbGreen, map[i].rgbRed, 0};
    }
    // Alpha comes from 32-bit true-colour pixels only when the descriptor's low four bits declare
    // alpha bits, or else from 32-bit map entries.
    const bool hasAlpha = (base == 2 && h.depth == 32 && (h.descriptor & 15)) ||
                          (base == 1 && h.mapBits == 32);
    if (hasAlpha)
        AllocateAlpha(pic);
    const bool topDown = h.descriptor & 0x20, rightToLeft = h.descriptor & 0x10;
    std::uint8_t value[4] = {};
    unsigned run = 0;      // pixels left in the current packet
    bool repeat = false;
    // Pixels are taken in file order, and packets are not bound to rows, so a packet may carry
    // over into the next row.
    for (std::size_t i = 0; i < total; ++i) {
        if (rle) {
            if (run == 0) {
                const std::uint8_t packet = r.U8();
                // With the high bit set, one value repeats; with it clear, that many literal
                // values follow. The low seven bits plus one give 1 to 128 pixels.
                repeat = packet & 0x80;
                run = (packet & 0x7F) + 1u;
                if (repeat)
                    r.Read(value, pixelBytes);
            }
            if (!repeat)
                r.Read(value, pixelBytes);
            --run;
            if (r.Overrun()) {
                error = "the run-length data is truncated";
                return false;
            }
        } else {
            // CheckData has already ensured that enough bytes remain for every unencoded pixel.
            r.Read(value, pixelBytes);
        }
        const int fx = int(i % h.width), fy = int(i / h.width);
        const int x = rightToLeft ? int(h.width) - 1 - fx : fx;
        // File rows run bottom-up unless descriptor bit 5 is set, the same order as RawPicture, so
        // only top-down files are flipped.
        const int y = topDown ? int(h.height) - 1 - fy : fy;
        const std::size_t at = std::size_t(y) * pic.width + x;
        if (base == 2) {
            const RGBQUAD c = ReadColour(value, h.depth);
            pic.SetColor(x, y, c);
            if (hasAlpha)
                pic.alpha[at] = c.rgbReserved;
        } else {
            // This check runs before the alpha lookup below, which indexes the map by value -
            // mapFirst.
            if (base == 1 && (value[0] < h.mapFirst || value[0] >= h.mapFirst + h.mapLength)) {
                error = "a pixel lies outside the colour map";
                return false;
            }
            pic.SetIndex(x, y, value[0]);
            if (hasAlpha)
                pic.alpha[at] = map[value[0] - h.mapFirst].rgbReserved;
        }
    }
    return true;
}

namespace {

// Run-length packets over one row of pixels of `n` bytes each.
void PackRow(ByteWriter& w, const std::uint8_t* row, int count, unsigned n)
{
    auto same = [&](int a, int b) { return std::memcmp(row + a * n, row + b * n, n) == 0; };
    int i = 0;
    while (i < count) {
        int run = 1;
        while (i + run < count && run < 128 && same(i, i + run))
            ++run;
        // A repeat packet is the header 0x80 | (run - 1) followed by the pixel once.
        if (run > 1) {
            w.U8(0x80 | (run - 1));
            w.Bytes(row + i * n, n);
            i += run;
            continue;
        }
        int raw = 1;
        // A literal packet stops before a pair of equal pixels so that they can start a run. For
        // example, A A A B C D D packs as 0x82 A, 0x01 B C, 0x81 D.
        while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1)))
            ++raw;
        w.U8(raw - 1);
        w.Bytes(row + i * n, std::size_t(raw) * n);
        i += raw;
    }
}

} // namespace

bool EncodeTGA(const RawPicture& pic, bool rle, Bytes& out, std::string& error)
{
    if (pic.width <= 0 || pic.height <= 0 || pic.width > 65535 || pic.height > 65535) {
        error = "the picture size cannot be stored (1 to 65535 pixels a side)";
        return false;
    }
    // Alpha varies per pixel, so a picture with alpha is written as 32-bit colour.
    const bool alpha = !pic.alpha.empty();
    // A paletted picture without alpha keeps its indices; every other picture becomes 24-bit, or
    // 32-bit with alpha.
    const bool mapped = pic.bpp <= 8 && !alpha;
    const unsigned pixelBytes = mapped ? 1 : alpha ? 4 : 3;
    out.clear();
    ByteWriter w(out);
    w.U8(0);
    w.U8(mapped ? 1 : 0);
    // The image type is 1 or 2, plus 8 for run-length encoding.
    w.U8((mapped ? 1 : 2) | (rle ? 8 : 0));
    w.U16LE(0);
    w.U16LE(mapped ? unsigned(pic.palette.size()) : 0);
    // The map holds one 24-bit entry per palette entry, starting at index 0; four zero origin
    // bytes follow.
    w.U8(mapped ? 24 : 0);
    w.U32LE(0);
    w.U16LE(unsigned(pic.width));
    w.U16LE(unsigned(pic.height));
    w.U8(pixelBytes * 8);
    w.U8(!mapped && alpha ? 8 : 0); // rows bottom-up, as stored here
    if (mapped) {
        for (const RGBQUAD& q : pic.palette) {
            w.U8(q.rgbBlue);
            w.U8(q.rgbGreen);
            w.U8(q.rgbRed);
        }
    }
    std::vector<std::uint8_t> row(std::size_t(pic.width) * pixelBytes);
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            std::uint8_t* p = row.data() + std::size_t(x) * pixelBytes;
            if (mapped) {
                p[0] = pic.Index(x, y);
                continue;
            }
            // Color resolves paletted pixels, so a paletted picture with alpha is written as
            // 32-bit colour.
            const RGBQUAD c = pic.Color(x, y);
            p[0] = c.rgbBlue;
            p[1] = c.rgbGreen;
            p[2] = c.rgbRed;
            if (alpha)
                p[3] = pic.alpha[std::size_t(y) * pic.width + x];
        }
        // Rows are packed one at a time, so no packet crosses a row.
        if (rle)
            PackRow(w, row.data(), pic.width, pixelBytes);
        else
            w.Bytes(row.data(), row.size());
    }
    return true;
}

namespace {

// TGA has no signature: a consistent header is the best evidence.
bool SniffTGA(const std::uint8_t* h, std::size_t n)
{
    // All 18 header bytes must be present.
    if (n < 18)
        return false;
    ByteReader r(h, n);
    const TgaHeader t = ReadHeader(r);
    // Beyond passing ValidHeader, both sides must be nonzero and the descriptor's top two bits
    // must be clear.
    return ValidHeader(t) && t.width && t.height && !(t.descriptor & 0xC0);
}
bool DecodeTGAFile(CImageFile& file, CFaceImage& image) { return DecodeThrough(file, image, DecodeTGA); }
bool EncodeTGAFile(CImageFile& file, CFaceImage& image)
{
    return EncodeThrough(file, image, [](const RawPicture& pic, const CFaceImage& img, Bytes& out, std::string& error) {
        // The kTgaRle option bit selects run-length encoding; the lambda captures nothing, so it
        // converts to a RawEncoder pointer.
        return EncodeTGA(pic, img.GetCodecOption(FORMAT_TGA) & kTgaRle, out, error);
    });
}

} // namespace

} // namespace imagecodec

extern const ImageCodec kTgaCodec = {FORMAT_TGA, "TGA", imagecodec::SniffTGA, imagecodec::DecodeTGAFile,
                                     imagecodec::EncodeTGAFile, nullptr};
