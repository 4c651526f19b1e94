// ZSoft PCX, version 5, run-length encoded.
#include "platform/image/codecs/bytes.h"
#include "platform/image/codecs/rawcodec.h"

namespace imagecodec {
namespace {

// Pixel data starts right after this fixed header.
constexpr std::size_t kHeaderSize = 128;

// Returning false lets callers set the error and fail in one statement.
bool Fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

} // namespace

bool DecodePCX(Buffer in, RawPicture& pic, std::string& error)
{
    ByteReader r(in.data, in.size);
    // The reader keeps count of missing bytes, and a single Overrun check after the whole header
    // catches a short file.
    const unsigned maker = r.U8(), version = r.U8(), encoding = r.U8(), bits = r.U8();
    const int xMin = r.U16LE(), yMin = r.U16LE(), xMax = r.U16LE(), yMax = r.U16LE();
    const unsigned hDpi = r.U16LE(), vDpi = r.U16LE();
    std::uint8_t egaPalette[48];
    r.Read(egaPalette, 48);
    // Reserved header byte.
    r.U8();
    const unsigned planes = r.U8(), bytesPerLine = r.U16LE();
    if (r.Overrun() || maker != 0x0A || version > 5 || encoding > 1)
        return Fail(error, "not a PCX file");
    // The supported layouts are one plane of 1, 2, 4 or 8 bits, two to four planes of 1 bit, and
    // three or four planes of 8 bits.
    const bool supported = (planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) ||
                           (bits == 1 && (planes == 2 || planes == 3 || planes == 4)) ||
                           (bits == 8 && (planes == 3 || planes == 4));
    if (!supported)
        return Fail(error, "unsupported combination of bits and planes");
    // The picture window is inclusive: xMin 0 and xMax 639 give 640 pixels.
    const int width = xMax - xMin + 1, height = yMax - yMin + 1;
    if (width <= 0 || height <= 0)
        return Fail(error, "bad picture window");
    // The comparison is in bits; for example, 640 pixels at 1 bit need at least 80 bytes per line.
    if (bytesPerLine * 8 < unsigned(width) * bits)
        return Fail(error, "scan lines are shorter than the picture");
    const bool trueColour = bits == 8 && planes >= 3;
    // One bit in total gives 1 bpp. Two to four bits, such as 1 bit × 3 planes or 2 bits × 1
    // plane, give 4 bpp. One plane of 8 bits gives 8 bpp.
    const int bpp = trueColour ? 24 : bits * planes == 1 ? 1 : bits * planes <= 4 ? 4 : 8;
    // A run of at most 63 bytes takes two bytes of the file.
    const std::uint64_t total = std::uint64_t(bytesPerLine) * planes * height;
    // For run-length data the least input accepted is a thirty-second of the unpacked size. For
    // example, 4 planes of 80 bytes over 100 lines is 32000 bytes, so at least 1000 bytes must
    // follow the header.
    if (!CheckDimensions(width, height, error) ||
        !CheckData(in.size - std::min(in.size, kHeaderSize), encoding ? total / 32 : total, error) ||
        !Allocate(pic, width, height, bpp, error))
        return false;
    // A resolution of zero falls back to 96.
    pic.xDpi = hDpi ? int(hDpi) : 96;
    pic.yDpi = vDpi ? int(vDpi) : 96;
    // The fourth 8-bit plane is alpha.
    if (planes == 4 && bits == 8)
        AllocateAlpha(pic);

    // Palette: 256 colours after a 0x0C marker at the end for 8 bits, else the header's 16.
    if (bpp == 8) {
        // 769 bytes are the marker plus 256 RGB triples. The palette is read only if the marker
        // lies past the header, so header bytes are never taken for it. Each triple is stored into
        // RGBQUAD as blue, green, red.
        if (in.size >= kHeaderSize + 769 && in.data[in.size - 769] == 0x0C) {
            const std::uint8_t* p = in.data + in.size - 768;
            for (int i = 0; i < 256; ++i)
                pic.palette[i] = {p[3 * i + 2], p[3 * i + 1], p[3 * i], 0};
        } else {
            SetGreyPalette(pic);
        }
    } else if (bpp == 1 && version != 5) {
        pic.palette[0] = {0, 0, 0, 0};
        pic.palette[1] = {255, 255, 255, 0};
    } else if (bpp <= 4) {
        for (std::size_t i = 0; i < pic.palette.size(); ++i)
            pic.palette[i] = {egaPalette[3 * i + 2], egaPalette[3 * i + 1], egaPalette[3 * i], 0};
        // Monochrome files often leave the header palette empty.
        if (bpp == 1 && pic.palette[0] == pic.palette[1])
            pic.palette[1] = {255, 255, 255, 0};
    }

    // Skips the rest of the header to the pixel data.
    r.Seek(kHeaderSize);
    const std::size_t lineBytes = std::size_t(bytesPerLine) * planes;
    std::vector<std::uint8_t> line(lineBytes);
    std::uint8_t value = 0;
    // Value and run live outside the line loops so that a run begun at the end of one line fills
    // the start of the next.
    unsigned run = 0; // runs may continue into the next scan line
    for (int fy = 0; fy < height; ++fy) {
        for (std::size_t i = 0; i < lineBytes; ++i) {
            if (encoding == 0) {
                line[i] = r.U8();
            } else {
                if (run == 0) {
                    const std::uint8_t b = r.U8();
                    // A byte with both top bits set holds a count in its low six bits, and the
                    // next byte is the value; for example, C5 7F gives five 0x7F bytes. Any other
                    // byte is a single literal.
                    if ((b & 0xC0) == 0xC0) {
                        run = b & 0x3F;
                        value = r.U8();
                    } else {
                        run = 1;
                        value = b;
                    }
                }
                // A C0 byte gives a run of zero, so i is stepped back and the same position takes
                // the next code. The Overrun check ends this loop once the input is used up.
                if (run == 0) { // a zero-length run carries no pixel
                    --i;
                    if (r.Overrun())
                        return Fail(error, "the file is truncated");
                    continue;
                }
                line[i] = value;
                --run;
            }
        }
        if (r.Overrun())
            return Fail(error, "the file is truncated");
        // The first line in the file goes to row height−1 of the picture.
        const int y = height - 1 - fy;
        for (int x = 0; x < width; ++x) {
            // The planes lie one after another in the line, each bytesPerLine long, holding red,
            // green, blue and then alpha.
            if (trueColour) {
                const std::uint8_t* p = line.data() + x;
                pic.SetColor(x, y, {p[2 * bytesPerLine], p[bytesPerLine], p[0], 0});
                if (planes == 4)
                    pic.alpha[std::size_t(y) * width + x] = p[3 * bytesPerLine];
                continue;
            }
            unsigned index = 0;
            // Pixels are packed from the high bits down. At 2 bits, x = 5 reads byte 1 with a
            // shift of 8 − 2 × 2 = 4.
            if (planes == 1) {
                const unsigned perByte = 8 / bits;
                const unsigned shift = 8 - bits * (1 + x % perByte);
                index = (line[x / perByte] >> shift) & ((1u << bits) - 1);
            } else {
                for (unsigned p = 0; p < planes; ++p)
                    index |= ((line[p * bytesPerLine + x / 8] >> (7 - x % 8)) & 1u) << p;
            }
            pic.SetIndex(x, y, std::uint8_t(index));
        }
    }
    return true;
}

namespace {

// Equal bytes are written as a count byte 0xC0|run followed by the value, with at most 63 per run;
// for example, 00 00 00 becomes C3 00. A lone byte with both top bits set would read as a count,
// so it gets a count of 1: C8 becomes C1 C8.
void PackLine(ByteWriter& w, const std::uint8_t* p, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 63 && p[i + run] == p[i])
            ++run;
        if (run > 1 || (p[i] & 0xC0) == 0xC0)
            w.U8(0xC0 | unsigned(run));
        w.U8(p[i]);
        i += run;
    }
}

} // namespace

bool EncodePCX(const RawPicture& pic, Bytes& out, std::string& error)
{
    // The header stores width−1 and height−1 in 16 bits, so each side is limited to 65536 pixels.
    if (pic.width <= 0 || pic.height <= 0 || pic.width > 65536 || pic.height > 65536)
        return Fail(error, "the picture size cannot be stored (1 to 65536 pixels a side)");
    const bool alpha = !pic.alpha.empty() && pic.bpp == 24;
    // 24 bpp becomes 3 planes of 8 bits, or 4 planes when alpha is present; 4 bpp becomes four
    // 1-bit planes; other depths use one plane.
    const unsigned bits = pic.bpp == 24 ? 8 : pic.bpp == 4 ? 1 : pic.bpp;
    const unsigned planes = pic.bpp == 24 ? (alpha ? 4 : 3) : pic.bpp == 4 ? 4 : 1;
    // Line length is rounded up to an even count: 13 pixels at 1 bit give 2 bytes, and 3 pixels at
    // 8 bits give 4.
    unsigned bytesPerLine = (unsigned(pic.width) * bits + 7) / 8;
    bytesPerLine += bytesPerLine & 1;
    out.clear();
    ByteWriter w(out);
    w.U8(0x0A);
    w.U8(5);
    w.U8(1);
    w.U8(bits);
    w.U16LE(0);
    w.U16LE(0);
    w.U16LE(unsigned(pic.width - 1));
    w.U16LE(unsigned(pic.height - 1));
    w.U16LE(unsigned(pic.xDpi));
    w.U16LE(unsigned(pic.yDpi));
    for (int i = 0; i < 16; ++i) {
        // The 16-colour header palette is written for depths of 4 bits or less and is zero
        // otherwise.
        const RGBQUAD q = pic.bpp <= 4 && std::size_t(i) < pic.palette.size() ? pic.palette[i] : RGBQUAD{};
        w.U8(q.rgbRed);
        w.U8(q.rgbGreen);
        w.U8(q.rgbBlue);
    }
    w.U8(0);
    w.U8(planes);
    w.U16LE(bytesPerLine);
    w.U16LE(1);
    // Pads the header out to 128 bytes.
    w.Fill(0, kHeaderSize - w.Size());
    std::vector<std::uint8_t> line(std::size_t(bytesPerLine) * planes);
    // Rows are written from the last down, matching the decoder, which puts the first line into
    // the last row.
    for (int y = pic.height - 1; y >= 0; --y) {
        // Clearing is needed because the 4-bit path ORs bits into the line, and the padding bytes
        // must be zero.
        std::fill(line.begin(), line.end(), 0);
        for (int x = 0; x < pic.width; ++x) {
            if (pic.bpp == 24) {
                const RGBQUAD c = pic.Color(x, y);
                line[x] = c.rgbRed;
                line[bytesPerLine + x] = c.rgbGreen;
                line[2 * bytesPerLine + x] = c.rgbBlue;
                if (alpha)
                    line[3 * bytesPerLine + x] = pic.alpha[std::size_t(y) * pic.width + x];
            } else if (pic.bpp == 4) {
                const unsigned index = pic.Index(x, y);
                for (unsigned p = 0; p < 4; ++p)
                    line[p * bytesPerLine + x / 8] |= std::uint8_t(((index >> p) & 1) << (7 - x % 8));
            }
        }
        // 1-bit and 8-bit rows are copied as they are packed, with the high bit first, as the
        // decoder reads them.
        if (pic.bpp == 1 || pic.bpp == 8)
            std::copy_n(pic.Row(y), (std::size_t(pic.width) * pic.bpp + 7) / 8, line.begin());
        PackLine(w, line.data(), line.size());
    }
    // The decoder reads this trailing palette only when the marker sits exactly 769 bytes before
    // the end of the file.
    if (pic.bpp == 8) {
        w.U8(0x0C);
        for (const RGBQUAD& q : pic.palette) {
            w.U8(q.rgbRed);
            w.U8(q.rgbGreen);
            w.U8(q.rgbBlue);
        }
    }
    return true;
}

namespace {

bool SniffPCX(const std::uint8_t* h, std::size_t n)
{
    // Applies the decoder's maker, version and encoding checks, and accepts the four per-plane bit
    // counts.
    return n >= 4 && h[0] == 0x0A && h[1] <= 5 && h[2] <= 1 && (h[3] == 1 || h[3] == 2 || h[3] == 4 || h[3] == 8);
}
// Adapters that pass the file through the raw decode and encode functions.
bool DecodePCXFile(CImageFile& file, CFaceImage& image) { return DecodeThrough(file, image, DecodePCX); }
bool EncodePCXFile(CImageFile& file, CFaceImage& image) { return EncodeThrough(file, image, EncodePCX); }

} // namespace

} // namespace imagecodec

extern const ImageCodec kPcxCodec = {FORMAT_PCX, "PCX", imagecodec::SniffPCX, imagecodec::DecodePCXFile,
                                     imagecodec::EncodePCXFile, nullptr};
