// Pages as scanners send them, turned into pictures: every sample format,
// padded lines, arbitrary pieces, unknown heights, and announcements that
// must be refused before anything is allocated.
#include "platform/scan/scanpagebuilder.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
struct Rgb {
    int r, g, b;
};
using Pattern = std::function<Rgb(int x, int y)>;

// Each sample is (7x + 13y) masked to a byte and used for all three channels, so x=1, y=1 gives
// 20/20/20; 16-bit frames carry it in their high byte.
const Pattern kGrey = [](int x, int y) {
    int v = (x * 7 + y * 13) & 0xFF;
    return Rgb{v, v, v};
};
const Pattern kBlackWhite = [](int x, int y) {
    // Only 0 or 255, in runs of three columns and two rows: x=3, y=0 gives (1 + 0) % 2 = 1, white.
    // A 1-bit grey page can carry it exactly.
    int v = (x / 3 + y / 2) % 2 ? 255 : 0;
    return Rgb{v, v, v};
};
// Three independent channels, so a three-pass page that puts a colour in the wrong plane shows up
// as wrong pixels.
const Pattern kColour = [](int x, int y) { return Rgb{(x * 7) & 0xFF, (y * 11) & 0xFF, (x ^ y) & 0xFF}; };
// Every channel is 0 or 255, so 1-bit colour can carry it: red flips every column, green every
// row, blue every two columns.
const Pattern kColourBits = [](int x, int y) { return Rgb{x % 2 ? 255 : 0, y % 2 ? 255 : 0, (x / 2) % 2 ? 255 : 0}; };

// Picks the sample a frame of that format carries. Gray falls to the default and takes red, which
// equals green and blue in the grey patterns. For Rgb, i selects the channel.
int Channel(const Rgb& c, int format, int i)
{
    switch (format) {
    case ScanFrame::Red: return c.r;
    case ScanFrame::Green: return c.g;
    case ScanFrame::Blue: return c.b;
    case ScanFrame::Rgb: return i == 0 ? c.r : i == 1 ? c.g : c.b;
    default: return c.r;
    }
}

ScanFrame Frame(int format, int depth, int w, int lines, int pad = 0, bool last = true)
{
    const int channels = format == ScanFrame::Rgb ? 3 : 1;
    // 1-bit lines round up to whole bytes per channel: w=37 gives 5 bytes grey and 15 colour.
    // Deeper samples take w·channels·depth/8, e.g. 37·3·16/8 = 222.
    const int bytes = depth == 1 ? (w + 7) / 8 * channels : w * channels * depth / 8;
    // The fields are format, last frame, bytes per line, pixels per line, lines, depth. Padding
    // widens only the bytes per line, not the pixel count.
    return ScanFrame{format, last, bytes + pad, w, lines, depth};
}

// The bytes of h lines of a frame. 16-bit samples carry noise in their low
// byte, which the picture must not show; 1-bit grey and single-colour
// samples set black; 1-bit colour sets full intensity, in byte triples of
// eight red, eight green and eight blue pixels.
std::vector<std::uint8_t> Encode(const ScanFrame& f, int h, const Pattern& pattern)
{
    const int channels = f.format == ScanFrame::Rgb ? 3 : 1;
    // Prefilled with 0xA5 so padding bytes stay non-zero and must be skipped by the builder rather
    // than drawn.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(f.bytesPerLine) * h, 0xA5);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* line = bytes.data() + static_cast<std::size_t>(y) * f.bytesPerLine;
        // 1-bit pixels are OR'd in below, so their bytes are cleared first; the padding after them
        // keeps 0xA5.
        if (f.depth == 1)
            std::memset(line, 0, (f.pixelsPerLine + 7) / 8 * channels);
        for (int x = 0; x < f.pixelsPerLine; ++x)
            for (int c = 0; c < channels; ++c) {
                const int v = Channel(pattern(x, y), f.format, c);
                const int i = x * channels + c;
                if (f.depth == 8) {
                    line[i] = static_cast<std::uint8_t>(v);
                } else if (f.depth == 16) {
                    // The high byte is the pattern value and the low byte varies with x and c. The
                    // sample is copied in host byte order.
                    const std::uint16_t s = static_cast<std::uint16_t>(v << 8 | ((x * 31 + c) & 0xFF));
                    std::memcpy(line + 2 * i, &s, 2);
                } else if (f.format == ScanFrame::Rgb) {
                    // Packed per group of eight pixels as one byte per channel: x=10, c=1 sets bit
                    // 0x20 of byte 3·1+1 = 4.
                    if (v)
                        line[3 * (x / 8) + c] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                } else if (!v) {
                    // Single-channel 1-bit sets the bit for black (value 0), the reverse of the
                    // colour case above.
                    line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
    }
    return bytes;
}

bool Feed(CScanPageBuilder& b, const std::vector<std::uint8_t>& bytes, std::size_t piece)
{
    // Cuts the stream into pieces of that size with a shorter last one: 25 bytes by 7 go as 7, 7,
    // 7, 4. Stops at the first refused piece.
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        if (!b.Feed(bytes.data() + at, std::min(piece, bytes.size() - at)))
            return false;
    return true;
}

// Compares the picture (rows of the kit from the bottom) with the pattern.
::testing::AssertionResult Shows(const CFaceImage& picture, int w, int h, const Pattern& pattern)
{
    if (picture.GetWidth() != w || picture.GetHeight() != h)
        return ::testing::AssertionFailure() << "size " << picture.GetWidth() << "x" << picture.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stored from the bottom, so pattern row y is picture row h-1-y.
            const RGBQUAD p = picture.GetPixelColor(x, h - 1 - y, false);
            const Rgb e = pattern(x, y);
            if (p.rgbRed != e.r || p.rgbGreen != e.g || p.rgbBlue != e.b)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << int(p.rgbRed) << "/" << int(p.rgbGreen) << "/"
                       << int(p.rgbBlue) << ", expected " << e.r << "/" << e.g << "/" << e.b;
        }
    return ::testing::AssertionSuccess();
}

struct PageCase {
    const char* name;
    std::vector<int> formats;  // one frame, or the colours of a three-pass page
    int depth;
    int pad;               // bytes beyond the pixels of each line
    std::size_t piece;     // bytes per Feed, 0 for a whole frame at once
    bool unknownHeight;
    const Pattern* pattern;
    // Bits per pixel the picture must have: 16-bit grey comes out as 8, every colour page as 24,
    // and 1-bit grey stays 1.
    int bpp;
};
}  // namespace

TEST(ScanPageBuilder, EveryFormatGivesThePattern)
{
    // With 37 pixels a 1-bit line ends in its fifth byte after 5 bits.
    const int w = 37, h = 11;  // odd sizes: bit lines end inside a byte
    using F = ScanFrame;
    const PageCase cases[] = {
        {"grey 8", {F::Gray}, 8, 0, 0, false, &kGrey, 8},
        {"grey 16", {F::Gray}, 16, 0, 0, false, &kGrey, 8},
        {"grey 1", {F::Gray}, 1, 0, 0, false, &kBlackWhite, 1},
        {"colour 8", {F::Rgb}, 8, 0, 0, false, &kColour, 24},
        {"colour 16", {F::Rgb}, 16, 0, 0, false, &kColour, 24},
        {"colour 1", {F::Rgb}, 1, 0, 0, false, &kColourBits, 24},
        {"three-pass 8", {F::Red, F::Green, F::Blue}, 8, 0, 0, false, &kColour, 24},
        {"three-pass blue first", {F::Blue, F::Red, F::Green}, 8, 0, 0, false, &kColour, 24},
        {"three-pass 16", {F::Red, F::Green, F::Blue}, 16, 0, 0, false, &kColour, 24},
        {"three-pass 1", {F::Green, F::Blue, F::Red}, 1, 0, 0, false, &kColourBits, 24},
        {"padded grey", {F::Gray}, 8, 5, 0, false, &kGrey, 8},
        {"padded colour 16", {F::Rgb}, 16, 3, 0, false, &kColour, 24},
        {"padded grey 1", {F::Gray}, 1, 2, 0, false, &kBlackWhite, 1},
        {"one byte at a time", {F::Gray}, 8, 1, 1, false, &kGrey, 8},
        {"pieces across pixels", {F::Rgb}, 16, 0, 7, false, &kColour, 24},
        {"unknown height", {F::Gray}, 8, 0, 13, true, &kGrey, 8},
        {"unknown height, three-pass", {F::Red, F::Green, F::Blue}, 8, 0, 0, true, &kColour, 24},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        CScanPageBuilder b;
        for (std::size_t i = 0; i < c.formats.size(); ++i) {
            // With unknown height every frame announces -1 lines, yet h lines are fed. Only the
            // final frame of a three-pass page is marked last.
            const ScanFrame f = Frame(c.formats[i], c.depth, w, c.unknownHeight ? -1 : h, c.pad,
                                      i + 1 == c.formats.size());
            ASSERT_TRUE(b.BeginFrame(f)) << b.GetError();
            const std::vector<std::uint8_t> bytes = Encode(f, h, *c.pattern);
            // A piece of 0 sends the whole frame in one Feed.
            ASSERT_TRUE(Feed(b, bytes, c.piece ? c.piece : bytes.size())) << b.GetError();
            EXPECT_EQ(b.LinesDone(), h);
            ASSERT_TRUE(b.EndFrame()) << b.GetError();
        }
        std::unique_ptr<CFaceImage> picture = b.TakePicture();
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->GetBpp(), c.bpp);
        EXPECT_TRUE(Shows(*picture, w, h, *c.pattern));
        // The second call must return null.
        EXPECT_FALSE(b.TakePicture()) << "a page is handed out once";
    }
}

TEST(ScanPageBuilder, ShortPagesKeepTheirTopAndExtraLinesAreDropped)
{
    const int w = 20;
    // The frame announces 10 lines while 12 are encoded, to test both short and long input.
    const ScanFrame f = Frame(ScanFrame::Rgb, 8, w, 10);
    const std::vector<std::uint8_t> twelve = Encode(f, 12, kColour);

    CScanPageBuilder shortPage;
    ASSERT_TRUE(shortPage.BeginFrame(f));
    // Four whole lines and 3 bytes of a fifth: the picture keeps the four complete top lines and
    // drops the fragment.
    ASSERT_TRUE(shortPage.Feed(twelve.data(), f.bytesPerLine * 4 + 3));  // 4 lines and a piece
    ASSERT_TRUE(shortPage.EndFrame());
    std::unique_ptr<CFaceImage> top = shortPage.TakePicture();
    ASSERT_TRUE(top);
    EXPECT_TRUE(Shows(*top, w, 4, kColour));

    CScanPageBuilder longPage;
    ASSERT_TRUE(longPage.BeginFrame(f));
    // Feeding 12 lines into a frame of 10 is still accepted, but the picture holds only the
    // announced 10.
    ASSERT_TRUE(longPage.Feed(twelve.data(), twelve.size()));
    ASSERT_TRUE(longPage.EndFrame());
    std::unique_ptr<CFaceImage> all = longPage.TakePicture();
    ASSERT_TRUE(all);
    EXPECT_TRUE(Shows(*all, w, 10, kColour));
}

TEST(ScanPageBuilder, AFrameTakesNoMoreThanItsAnnouncedLines)
{
    // The first two frames of a three-pass page: the second may bring as
    // many lines as it announced or, announcing none, as the first did.
    struct Case {
        const char* name;
        int firstLines;   // announced, -1 when unknown
        int firstSent;    // lines the first frame brought
        int secondLines;  // announced by the second
        int allowed;      // lines the second may bring
    };
    const Case cases[] = {
        {"both announced", 10, 10, 10, 10},
        {"second unknown", 10, 10, -1, 10},
        {"both unknown", -1, 6, -1, 6},
        {"first ended early", 10, 4, 10, 10},
        {"first ended early, second unknown", 10, 4, -1, 10},
    };
    const int w = 20;
    // True only when exactly that many bytes still fit: the count itself is accepted and one byte
    // more is refused.
    auto room = [](const CScanPageBuilder& b, std::size_t bytes) {
        return b.FitsFrame(bytes) && !b.FitsFrame(bytes + 1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScanPageBuilder b;
        const ScanFrame red = Frame(ScanFrame::Red, 8, w, c.firstLines, 0, false);
        const std::size_t line = static_cast<std::size_t>(red.bytesPerLine);
        ASSERT_TRUE(b.BeginFrame(red));
        // Sent in 7-byte pieces, so lines arrive split across calls.
        ASSERT_TRUE(Feed(b, Encode(red, c.firstSent, kColour), 7));
        // "first ended early": 10 announced, 4 sent, and 20 bytes per line leave room for exactly
        // (10-4)·20 = 120 bytes.
        if (c.firstLines > 0)
            EXPECT_TRUE(room(b, (c.firstLines - c.firstSent) * line));
        else
            EXPECT_TRUE(b.FitsFrame(std::size_t(1) << 30));
        ASSERT_TRUE(b.EndFrame());

        const ScanFrame green = Frame(ScanFrame::Green, 8, w, c.secondLines, 0, false);
        ASSERT_TRUE(b.BeginFrame(green));
        // "both unknown": the first brought 6 lines, so the second gets 6·20 = 120 bytes. A known
        // first height of 10 allows 10 lines even when only 4 came.
        EXPECT_TRUE(room(b, c.allowed * line));
        ASSERT_TRUE(Feed(b, Encode(green, 1, kColour), line));
        // One line fed shrinks the room by exactly one line.
        EXPECT_TRUE(room(b, (c.allowed - 1) * line));
    }
}

TEST(ScanPageBuilder, RefusesWhatCannotBeAPicture)
{
    using F = ScanFrame;
    struct Refusal {
        const char* name;
        std::vector<ScanFrame> frames;  // the last one is refused at BeginFrame
        const char* error;
    };
    // The error is checked only for that word. "line too short": 10 colour pixels need 30 bytes
    // but 29 are given. "above the pixel limit": 20000·20000 exceeds the builder's limit.
    const Refusal cases[] = {
        {"unknown format", {{7, true, 10, 10, 10, 8}}, "format"},
        {"depth 4", {{F::Gray, true, 10, 20, 10, 4}}, "depth"},
        {"no width", {{F::Gray, true, 10, 0, 10, 8}}, "size"},
        {"no height", {{F::Gray, true, 10, 10, 0, 8}}, "size"},
        {"negative height", {{F::Gray, true, 10, 10, -2, 8}}, "size"},
        {"line too short", {{F::Rgb, true, 29, 10, 10, 8}}, "line length"},
        {"negative line", {{F::Gray, true, -1, 10, 10, 8}}, "line length"},
        {"absurd padding", {{F::Gray, true, 10 + 70000, 10, 10, 8}}, "line length"},
        {"above the pixel limit", {{F::Gray, true, 20000, 20000, 20000, 8}}, "too large"},
        {"wider than the limit", {{F::Gray, true, (1 << 24) + 1, (1 << 24) + 1, -1, 8}}, "too large"},
        {"grey then a colour", {Frame(F::Gray, 8, 10, 10, 0, false), Frame(F::Red, 8, 10, 10)}, "sequence"},
        {"red twice", {Frame(F::Red, 8, 10, 10, 0, false), Frame(F::Red, 8, 10, 10)}, "sequence"},
        {"colour after red", {Frame(F::Red, 8, 10, 10, 0, false), Frame(F::Rgb, 8, 10, 10)}, "sequence"},
        {"narrower green", {Frame(F::Red, 8, 10, 10, 0, false), Frame(F::Green, 8, 9, 10)}, "sizes"},
        {"taller blue", {Frame(F::Red, 8, 10, 10, 0, false), Frame(F::Blue, 8, 10, 11)}, "sizes"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is (1<<28)>>4 = 2^24 = 16,777,216; every case below the size checks stays well
        // under it.
        CScanPageBuilder b(std::uint64_t(1) << 28 >> 4);
        for (std::size_t i = 0; i + 1 < c.frames.size(); ++i) {
            ASSERT_TRUE(b.BeginFrame(c.frames[i]));
            // Frames before the last are fed whole and ended, so the refusal comes only from how
            // the last frame relates to them.
            std::vector<std::uint8_t> bytes = Encode(c.frames[i], c.frames[i].lines, kColour);
            ASSERT_TRUE(b.Feed(bytes.data(), bytes.size()));
            ASSERT_TRUE(b.EndFrame());
        }
        EXPECT_FALSE(b.BeginFrame(c.frames.back()));
        EXPECT_NE(b.GetError().find(c.error), std::string::npos) << b.GetError();
        // Even frames accepted before the refusal yield no picture.
        EXPECT_FALSE(b.TakePicture());
    }
}

TEST(ScanPageBuilder, StreamsThatBreakOffGiveNoPicture)
{
    // A hand scanner that keeps sending stops at the pixel limit.
    CScanPageBuilder capped(100 * 50);
    ASSERT_TRUE(capped.BeginFrame(Frame(ScanFrame::Gray, 8, 100, -1)));
    std::vector<std::uint8_t> line(100, 7);
    bool fed = true;
    for (int i = 0; i < 60 && fed; ++i)
        fed = capped.Feed(line.data(), line.size());
    EXPECT_FALSE(fed);
    EXPECT_NE(capped.GetError().find("too large"), std::string::npos) << capped.GetError();
    // After the refusal the frame cannot be ended.
    EXPECT_FALSE(capped.EndFrame());
    EXPECT_FALSE(capped.TakePicture());

    CScanPageBuilder empty;
    ASSERT_TRUE(empty.BeginFrame(Frame(ScanFrame::Gray, 8, 10, 10)));
    // A frame begun with no bytes fed cannot be ended.
    EXPECT_FALSE(empty.EndFrame());
    EXPECT_FALSE(empty.TakePicture());

    CScanPageBuilder early;
    // A Feed with no frame begun is refused.
    EXPECT_FALSE(early.Feed(line.data(), 10));
    EXPECT_NE(early.GetError().find("outside"), std::string::npos);

    // Two of three colours: the page is not finished.
    CScanPageBuilder partial;
    const ScanFrame red = Frame(ScanFrame::Red, 8, 10, 2, 0, false);
    ASSERT_TRUE(partial.BeginFrame(red));
    std::vector<std::uint8_t> bytes = Encode(red, 2, kColour);
    ASSERT_TRUE(partial.Feed(bytes.data(), bytes.size()));
    ASSERT_TRUE(partial.EndFrame());
    // The red frame is not marked last, so no picture is available.
    EXPECT_FALSE(partial.TakePicture());
}
