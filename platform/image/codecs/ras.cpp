// Sun raster files: 1, 8, 24 and 32 bits deep, standard, RGB or byte-encoded.
#include "platform/image/codecs/bytes.h"
#include "platform/image/codecs/rawcodec.h"

namespace imagecodec {
namespace {

// The first 32-bit word of every file, read big-endian.
constexpr std::uint32_t kMagic = 0x59A66A95;
// The values of the header's type and colour map fields.
enum { kOld = 0, kStandard = 1, kEncoded = 2, kRgb = 3 };
enum { kNoMap = 0, kRgbMap = 1 };

bool Fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

// Undoes the byte encoding: 0x80 n v is n + 1 copies of v, 0x80 0 is one 0x80.
bool Unpack(ByteReader& r, std::size_t want, std::vector<std::uint8_t>& out)
{
    out.clear();
    out.reserve(want);
    while (out.size() < want) {
        const std::uint8_t b = r.U8();
        // A read past the end makes the data count as truncated.
        if (r.Overrun())
            return false;
        if (b != 0x80) {
            out.push_back(b);
            continue;
        }
        const std::uint8_t n = r.U8();
        if (n == 0) {
            out.push_back(0x80);
            continue;
        }
        const std::uint8_t v = r.U8();
        if (r.Overrun())
            return false;
        out.insert(out.end(), std::min<std::size_t>(n + 1u, want - out.size()), v);
    }
    return true;
}

} // namespace

bool DecodeRAS(Buffer in, RawPicture& pic, std::string& error)
{
    ByteReader r(in.data, in.size);
    // The header is eight big-endian 32-bit words.
    const std::uint32_t magic = r.U32BE(), width = r.U32BE(), height = r.U32BE(), depth = r.U32BE();
    r.U32BE(); // length of the pixel data, not always filled in
    const std::uint32_t type = r.U32BE(), mapType = r.U32BE(), mapLength = r.U32BE();
    if (r.Overrun() || magic != kMagic)
        return Fail(error, "not a Sun raster file");
    if (type > kRgb || mapType > kRgbMap || (depth != 1 && depth != 8 && depth != 24 && depth != 32))
        return Fail(error, "unsupported depth, type or colour map");
    // Each side is capped at 2^30 before the sizes below are multiplied.
    if (width > (1u << 30) || height > (1u << 30))
        return Fail(error, "the picture is too large");
    std::vector<RGBQUAD> map;
    if (mapType == kRgbMap && mapLength) {
        // The map is stored as planes: n reds, then n greens, then n blues. RGBQUAD takes blue,
        // green, red. Any bytes left by a length that is not a multiple of 3 are skipped.
        const std::uint32_t n = mapLength / 3;
        if (n > 256 || mapLength > r.Left())
            return Fail(error, "bad colour map");
        const std::uint8_t* p = r.Here();
        for (std::uint32_t i = 0; i < n; ++i)
            map.push_back({p[2 * n + i], p[n + i], p[i], 0});
    }
    r.Skip(mapLength);
    // Rows are padded to 16 bits. For example, width 5 at 24 bits is 15 bytes and rounds up to 16.
    const std::size_t rowBytes = ((std::size_t(width) * depth + 15) / 16) * 2;
    const std::size_t total = rowBytes * height;
    // Encoded data turns three bytes into at most 256.
    if (!CheckDimensions(width, height, error) ||
        !CheckData(r.Left(), type == kEncoded ? total / 128 : total, error) ||
        !Allocate(pic, int(width), int(height), depth == 1 ? 1 : depth == 8 ? 8 : 24, error))
        return false;
    if (depth == 1 && map.empty()) {
        // Without a map, 1-bit pictures get white for 0 and black for 1, and 8-bit pictures get
        // grey levels.
        pic.palette[0] = {255, 255, 255, 0}; // 0 is white (background)
        pic.palette[1] = {0, 0, 0, 0};
    } else if (depth == 8 && map.empty()) {
        SetGreyPalette(pic);
    } else {
        // A supplied map is copied only as far as the picture's palette reaches.
        std::copy_n(map.begin(), std::min(map.size(), pic.palette.size()), pic.palette.begin());
    }
    std::vector<std::uint8_t> data;
    if (type == kEncoded) {
        if (!Unpack(r, total, data))
            return Fail(error, "the encoded data is truncated");
    } else {
        if (r.Left() < total)
            return Fail(error, "the file is truncated");
        data.assign(r.Here(), r.Here() + total);
    }
    const unsigned pixelBytes = depth / 8;
    for (std::uint32_t fy = 0; fy < height; ++fy) {
        const std::uint8_t* src = data.data() + fy * rowBytes;
        const int y = int(height - 1 - fy);
        if (depth <= 8) {
            // Packed 1-bit and 8-bit rows are copied as they are, without the 16-bit row padding.
            std::copy_n(src, (std::size_t(width) * depth + 7) / 8, pic.Row(y));
            continue;
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = src + x * pixelBytes + (depth == 32 ? 1 : 0); // 32 bits: pad byte first
            // Standard data stores pixels as blue, green, red, while the RGB type stores red,
            // green, blue.
            const RGBQUAD c = type == kRgb ? RGBQUAD{p[2], p[1], p[0], 0} : RGBQUAD{p[0], p[1], p[2], 0};
            pic.SetColor(int(x), y, c);
        }
    }
    return true;
}

bool EncodeRAS(const RawPicture& pic, Bytes& out, std::string& error)
{
    if (pic.width <= 0 || pic.height <= 0)
        return Fail(error, "no picture to write");
    // Pictures other than 1 and 24 bpp are written as 8-bit indices.
    const std::uint32_t depth = pic.bpp == 24 ? 24 : pic.bpp == 1 ? 1 : 8;
    const std::size_t rowBytes = ((std::size_t(pic.width) * depth + 15) / 16) * 2;
    const std::size_t mapEntries = depth == 24 ? 0 : pic.palette.size();
    // The data length must fit the header's 32-bit length field.
    if (rowBytes * pic.height > 0xFFFFFFFFu)
        return Fail(error, "the picture is too large for the format");
    out.clear();
    ByteWriter w(out);
    w.U32BE(kMagic);
    w.U32BE(std::uint32_t(pic.width));
    w.U32BE(std::uint32_t(pic.height));
    w.U32BE(depth);
    w.U32BE(std::uint32_t(rowBytes * pic.height));
    w.U32BE(kStandard);
    w.U32BE(mapEntries ? kRgbMap : kNoMap);
    w.U32BE(std::uint32_t(mapEntries * 3));
    // Channel 2 of an RGBQUAD is red, so the map is written as red, green and blue planes.
    for (const int channel : {2, 1, 0})
        for (std::size_t i = 0; i < mapEntries; ++i)
            w.U8(reinterpret_cast<const std::uint8_t*>(&pic.palette[i])[channel]);
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = pic.height - 1; y >= 0; --y) {
        // Each row is cleared so that padding bytes are written as 0.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < pic.width; ++x) {
            if (depth == 24) {
                const RGBQUAD c = pic.Color(x, y);
                row[3 * x] = c.rgbBlue;
                row[3 * x + 1] = c.rgbGreen;
                row[3 * x + 2] = c.rgbRed;
            } else if (depth == 8) {
                row[x] = pic.Index(x, y);
            }
        }
        if (depth == 1)
            std::copy_n(pic.Row(y), (std::size_t(pic.width) + 7) / 8, row.begin());
        w.Bytes(row.data(), row.size());
    }
    return true;
}

namespace {

// Detection reads only the big-endian magic word.
bool SniffRAS(const std::uint8_t* h, std::size_t n) { return n >= 4 && ByteReader(h, n).U32BE() == kMagic; }
bool DecodeRASFile(CImageFile& file, CFaceImage& image) { return DecodeThrough(file, image, DecodeRAS); }
bool EncodeRASFile(CImageFile& file, CFaceImage& image) { return EncodeThrough(file, image, EncodeRAS); }

} // namespace

} // namespace imagecodec

extern const ImageCodec kRasCodec = {FORMAT_RAS, "RAS", imagecodec::SniffRAS, imagecodec::DecodeRASFile,
                                     imagecodec::EncodeRASFile, nullptr};
