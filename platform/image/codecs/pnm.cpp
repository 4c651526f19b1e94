// Portable anymap: bitmap (P1/P4), greymap (P2/P5) and pixmap (P3/P6).
#include "platform/image/codecs/bytes.h"
#include "platform/image/codecs/rawcodec.h"

#include <cstdio>

namespace imagecodec {
namespace {

// The same six characters that isspace accepts in the C locale.
bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads a decimal header number or plain-format sample, skipping white space and
// comments; -1 when none is there or it exceeds `max`.
long ReadNumber(ByteReader& r, long max)
{
    // Comments run to the line break. The break itself is then skipped as white space on the next
    // pass.
    for (;;) {
        if (!r.Left())
            return -1;
        const std::uint8_t c = *r.Here();
        if (c == '#') {
            while (r.Left() && *r.Here() != '\n' && *r.Here() != '\r')
                r.U8();
        } else if (IsSpace(c)) {
            r.U8();
        } else {
            break;
        }
    }
    long v = 0;
    bool any = false;
    while (r.Left() && *r.Here() >= '0' && *r.Here() <= '9') {
        v = v * 10 + (r.U8() - '0');
        any = true;
        // The check runs after every digit, so v never goes past max * 10 + 9. For example, with
        // max 65535 the text "70000" gives -1 at its last digit.
        if (v > max)
            return -1;
    }
    return any ? v : -1;
}

// Plain bitmaps may run their digits together ("0101"), so each digit is a sample.
int ReadBit(ByteReader& r)
{
    // Only '0' and '1' count as samples. Any other character that is neither white space nor a
    // comment gives -1, and so does the end of data.
    while (r.Left()) {
        const std::uint8_t c = r.U8();
        if (c == '0' || c == '1')
            return c - '0';
        if (c == '#') {
            while (r.Left() && *r.Here() != '\n' && *r.Here() != '\r')
                r.U8();
        } else if (!IsSpace(c)) {
            return -1;
        }
    }
    return -1;
}

// Rounds to the nearest 8-bit level. maxval 1 maps to 0 or 255, and v 512 of 1023 gives (130560 +
// 511) / 1023 = 128.
std::uint8_t Scale(long v, long maxval) { return std::uint8_t((v * 255 + maxval / 2) / maxval); }

bool Truncated(std::string& error)
{
    error = "the file is truncated or holds a bad sample";
    return false;
}

} // namespace

bool DecodePNM(Buffer in, RawPicture& pic, std::string& error)
{
    ByteReader r(in.data, in.size);
    const std::uint8_t p = r.U8(), kind = r.U8();
    if (p != 'P' || kind < '1' || kind > '6') {
        error = "not a portable anymap (P1-P6)";
        return false;
    }
    const int type = kind - '0';
    const bool plain = type <= 3;
    const bool bitmap = type == 1 || type == 4;
    const bool colour = type == 3 || type == 6;
    const long width = ReadNumber(r, 1L << 30), height = ReadNumber(r, 1L << 30);
    // Bitmaps have no maxval field, so they take 1.
    const long maxval = bitmap ? 1 : ReadNumber(r, 65535);
    if (width < 0 || height < 0 || maxval < 1) {
        error = "bad header";
        return false;
    }
    // In raw formats a single white space character follows the last header number. A comment in
    // that place is not accepted.
    if (!plain && !IsSpace(r.U8())) // exactly one white space character before raster data
        return Truncated(error);
    const int channels = colour ? 3 : 1;
    const int sampleBytes = maxval > 255 ? 2 : 1;
    // Plain files need at least one character a sample.
    const std::uint64_t rowBytes = plain ? std::uint64_t(width) * channels
                                  : bitmap ? (std::uint64_t(width) + 7) / 8 : std::uint64_t(width) * channels * sampleBytes;
    if (!CheckDimensions(width, height, error) || !CheckData(r.Left(), rowBytes * height, error) ||
        !Allocate(pic, int(width), int(height), bitmap ? 1 : colour ? 24 : 8, error))
        return false;
    if (bitmap) {
        pic.palette[0] = {0, 0, 0, 0};
        pic.palette[1] = {255, 255, 255, 0};
    } else if (!colour) {
        SetGreyPalette(pic);
    }
    for (int y = 0; y < pic.height; ++y) {
        const int row = pic.height - 1 - y; // files run top-down
        if (type == 4) {
            // 1 is black in the file, white is palette index 1 here.
            std::uint8_t* dst = pic.Row(row);
            for (std::size_t i = 0; i < (std::size_t(width) + 7) / 8; ++i)
                dst[i] = std::uint8_t(~r.U8());
            continue;
        }
        for (int x = 0; x < pic.width; ++x) {
            if (type == 1) {
                const int b = ReadBit(r);
                if (b < 0)
                    return Truncated(error);
                // 1 - b maps the file's 1 (black) to index 0 and 0 (white) to index 1.
                pic.SetIndex(x, row, std::uint8_t(1 - b));
                continue;
            }
            std::uint8_t s[3];
            for (int c = 0; c < channels; ++c) {
                long v;
                if (plain)
                    v = ReadNumber(r, maxval);
                else
                    v = sampleBytes == 2 ? r.U16BE() : r.U8();
                if (v < 0)
                    return Truncated(error);
                // Raw samples above maxval are clamped. Plain ones were already refused by
                // ReadNumber's limit.
                s[c] = Scale(v > maxval ? maxval : v, maxval);
            }
            if (colour)
                pic.SetColor(x, row, {s[2], s[1], s[0], 0});
            else
                pic.SetIndex(x, row, s[0]);
        }
    }
    // Raw bitmaps: the padding bits past the width were inverted too; clear them.
    if (type == 4 && width % 8) {
        for (int y = 0; y < pic.height; ++y)
            pic.Row(y)[width / 8] &= std::uint8_t(0xFF00 >> (width % 8));
    }
    return true;
}

namespace {

bool IsBlackAndWhite(const RawPicture& pic)
{
    if (pic.bpp != 1 || pic.palette.size() != 2)
        return false;
    const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0};
    // The reserved byte is zeroed so palette alpha does not affect the comparison.
    auto opaque = [](RGBQUAD q) { return RGBQUAD{q.rgbBlue, q.rgbGreen, q.rgbRed, 0}; };
    const RGBQUAD a = opaque(pic.palette[0]), b = opaque(pic.palette[1]);
    // Either order is accepted, because the encoder picks each bit from the pixel's luminance, not
    // from its index.
    return (a == black && b == white) || (a == white && b == black);
}

bool IsGreyPalette(const RawPicture& pic)
{
    // A palette of grey entries in any order is enough, because samples are written from each
    // pixel's colour.
    if (pic.bpp > 8)
        return false;
    for (const RGBQUAD& q : pic.palette)
        if (q.rgbRed != q.rgbGreen || q.rgbGreen != q.rgbBlue)
            return false;
    return true;
}

void PutNumber(ByteWriter& w, unsigned v, char after)
{
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%u%c", v, after);
    w.Bytes(buf, std::size_t(n));
}

} // namespace

bool EncodePNM(const RawPicture& pic, bool plain, Bytes& out, std::string& error)
{
    // The picture is refused when its pixel buffer is shorter than Stride() times height.
    if (pic.width <= 0 || pic.height <= 0 || pic.bits.size() < pic.Stride() * pic.height) {
        error = "no picture to write";
        return false;
    }
    // 4, 5 and 6 are the raw bitmap, greymap and pixmap. Plain output subtracts 3 to give P1, P2
    // and P3.
    const int type = IsBlackAndWhite(pic) ? 4 : IsGreyPalette(pic) ? 5 : 6;
    ByteWriter w(out);
    out.clear();
    w.U8('P');
    w.U8('0' + type - (plain ? 3 : 0));
    w.U8('\n');
    PutNumber(w, unsigned(pic.width), ' ');
    PutNumber(w, unsigned(pic.height), '\n');
    if (type != 4)
        w.Text("255\n");
    for (int y = pic.height - 1; y >= 0; --y) {
        int column = 0; // plain files keep lines under 70 characters
        for (int x = 0; x < pic.width; ++x) {
            const RGBQUAD c = pic.Color(x, y);
            if (type == 4) {
                // Pixels with luminance below 128 are written as 1, which is black in the format.
                const unsigned bit = Luminance(c) < 128 ? 1 : 0;
                if (plain) {
                    w.U8('0' + bit);
                    // A line break goes after every 64 digits.
                    if (++column % 64 == 0)
                        w.U8('\n');
                } else {
                    // A zero byte starts at every eighth pixel and bits are set from the most
                    // significant end. Each row starts again at x 0, so the last byte's unused
                    // bits stay 0.
                    if (x % 8 == 0)
                        w.U8(0);
                    out.back() |= std::uint8_t(bit << (7 - x % 8));
                }
                continue;
            }
            const std::uint8_t s[3] = {c.rgbRed, c.rgbGreen, c.rgbBlue};
            for (int i = 0; i < (type == 6 ? 3 : 1); ++i) {
                if (plain) {
                    // Each number takes at most four characters, such as "255 ", and a line breaks
                    // after every 16 of them, giving at most 64 characters a line.
                    PutNumber(w, s[i], ++column % 16 == 0 ? '\n' : ' ');
                } else {
                    w.U8(s[i]);
                }
            }
        }
        if (plain)
            w.U8('\n');
    }
    return true;
}

namespace {

bool SniffPNM(const std::uint8_t* h, std::size_t n)
{
    // The third byte must be white space or '#', as the decoder's ReadNumber expects.
    return n >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6' && (IsSpace(h[2]) || h[2] == '#');
}
bool DecodePNMFile(CImageFile& file, CFaceImage& image) { return DecodeThrough(file, image, DecodePNM); }
bool EncodePNMFile(CImageFile& file, CFaceImage& image)
{
    return EncodeThrough(file, image, [](const RawPicture& pic, const CFaceImage& img, Bytes& out, std::string& error) {
        // The kPnmPlain bit of the PNM codec option selects the plain text formats.
        return EncodePNM(pic, img.GetCodecOption(FORMAT_PNM) & kPnmPlain, out, error);
    });
}

} // namespace

} // namespace imagecodec

extern const ImageCodec kPnmCodec = {FORMAT_PNM, "PNM", imagecodec::SniffPNM, imagecodec::DecodePNMFile,
                                     imagecodec::EncodePNMFile, nullptr};
