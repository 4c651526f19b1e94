// Palette files: the RIFF layout written, round trips, JASC in both line
// ends, and the refusals of broken or hostile files.
#include "app/dialogs/palettefile.h"
#include "fuzz/palettefuzzone.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, size_t at)
{
    // The top byte is widened to uint32 before the 24-bit shift, so a byte of 0x80 or more is not
    // shifted into the sign bit of an int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// A palette whose entries all differ, alpha included.
void Distinct(RGBQUAD* p, int n)
{
    // The red byte is the index, so any n up to 256 gives distinct entries; the alpha i*13+1 wraps
    // modulo 256.
    for (int i = 0; i < n; ++i)
        p[i] = RGBQUAD{std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), std::uint8_t(i * 13 + 1)};
}

std::string Jasc(int count, int entries, const char* eol)
{
    // The declared count and the number of lines written are separate, so a file can claim more
    // entries than it has.
    std::string s = std::string("JASC-PAL") + eol + "0100" + eol + std::to_string(count) + eol;
    for (int i = 0; i < entries; ++i)
        s += std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + eol;
    return s;
}

} // namespace

TEST(PaletteFile, RiffOfTwoColoursIs36BytesWithItsSizeFields)
{
    // In RGBQUAD order, {1,2,3,4} is blue 1, green 2, red 3, reserved 4.
    RGBQUAD p[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const std::vector<std::uint8_t> b = EncodeRiffPalette(p, 2);
    ASSERT_EQ(b.size(), 36u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(U32(b, 4), 28u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "PAL data");
    EXPECT_EQ(U32(b, 16), 16u);
    // Version 0x0300, little-endian, then the colour count at offset 22.
    EXPECT_EQ(b[20] | (b[21] << 8), 0x0300);
    EXPECT_EQ(b[22] | (b[23] << 8), 2);
    // Records are red, green, blue, flags.
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 24, b.begin() + 32), (std::vector<std::uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
    // The file ends with four zero bytes after the last record.
    EXPECT_EQ(U32(b, 32), 0u);
}

TEST(PaletteFile, FullPaletteWithAlphaRoundTripsByteForByte)
{
    RGBQUAD p[256], q[256] = {};
    Distinct(p, 256);
    const std::vector<std::uint8_t> b = EncodeRiffPalette(p, 256);
    // 28 fixed bytes plus 4 per entry: 1052 bytes.
    ASSERT_EQ(b.size(), 28u + 4 * 256);
    // q starts zeroed, so any entry left unread would fail the comparison.
    const PaletteReadResult r = ReadPalette(b.data(), b.size(), q, 256);
    EXPECT_EQ(r.error, PaletteError::None);
    EXPECT_FALSE(r.countMismatch);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(q[i], p[i]) << i;
    // Re-encoding gives the same bytes, so the alpha travels in the flags byte both ways.
    EXPECT_EQ(EncodeRiffPalette(q, 256), b);
}

TEST(PaletteFile, JascLoadsInBothLineEndsAndLeavesAlpha)
{
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
        RGBQUAD p[16];
        // JASC has no alpha, so the preset 77 must survive. A line "i i+1 i+2" is red, green, blue
        // and lands as RGBQUAD {i+2, i+1, i}.
        for (RGBQUAD& e : p) e = RGBQUAD{9, 9, 9, 77};
        const std::vector<std::uint8_t> b = Bytes(Jasc(16, 16, eol));
        const PaletteReadResult r = ReadPalette(b.data(), b.size(), p, 16);
        EXPECT_EQ(r.error, PaletteError::None);
        EXPECT_FALSE(r.countMismatch);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(p[i], (RGBQUAD{std::uint8_t(i + 2), std::uint8_t(i + 1), std::uint8_t(i), 77})) << i;
    }
}

TEST(PaletteFile, CountMismatchWarnsAndReadsTheSmallerCount)
{
    RGBQUAD p[256];
    for (RGBQUAD& e : p) e = RGBQUAD{9, 9, 9, 9};
    // A 16-entry JASC file into 256 colours: entries 0..15 change.
    std::vector<std::uint8_t> b = Bytes(Jasc(16, 16, "\n"));
    PaletteReadResult r = ReadPalette(b.data(), b.size(), p, 256);
    EXPECT_EQ(r.error, PaletteError::None);
    EXPECT_TRUE(r.countMismatch);
    EXPECT_EQ(p[15].rgbRed, 15);
    // Entry 16 lies past what the file holds and keeps its preset value.
    EXPECT_EQ(p[16], (RGBQUAD{9, 9, 9, 9}));
    // A 256-entry RIFF palette into 16 colours: 16 read.
    RGBQUAD src[256], q[16] = {};
    Distinct(src, 256);
    b = EncodeRiffPalette(src, 256);
    // q holds only 16 entries, so the reader must stop at the smaller of the two counts.
    r = ReadPalette(b.data(), b.size(), q, 16);
    EXPECT_EQ(r.error, PaletteError::None);
    EXPECT_TRUE(r.countMismatch);
    EXPECT_EQ(q[15], src[15]);
    // No colours at all (a picture without palette): warns, reads nothing.
    r = ReadPalette(b.data(), b.size(), q, 0);
    EXPECT_TRUE(r.countMismatch);
    EXPECT_EQ(r.error, PaletteError::None);
}

TEST(PaletteFile, BrokenFilesAreRefusedAndChangeNothing)
{
    RGBQUAD riff300[256];
    Distinct(riff300, 256);
    // The count claims 300 while the file holds 256 records.
    std::vector<std::uint8_t> tooMany = EncodeRiffPalette(riff300, 256);
    tooMany[22] = 300 & 0xFF;
    tooMany[23] = 300 >> 8;
    std::vector<std::uint8_t> shortRecords = EncodeRiffPalette(riff300, 16);
    // The file is cut to the 24-byte header plus 15 whole records.
    shortRecords.resize(24 + 4 * 15);
    std::vector<std::uint8_t> otherForm = EncodeRiffPalette(riff300, 16);
    // The form type starts at offset 8; one wrong letter makes the contents unknown.
    otherForm[8] = 'W';

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        PaletteError error;
        bool warns;
    };
    // A huge count saturates and is refused as too many. Declaring 20 with 12 lines into 16
    // colours both warns about the count and fails as truncated. kMaxJascBytes of padding after a
    // valid file is refused by size alone.
    const Case cases[] = {
        {"three bytes", Bytes("JAS"), PaletteError::UnknownContents, false},
        {"lower-case jasc", Bytes("jasc-PAL\n0100\n16\n"), PaletteError::UnknownContents, false},
        {"other magic", Bytes("GIF89a..."), PaletteError::UnknownContents, false},
        {"riff header cut", Bytes(std::string("RIFF\x14\0\0\0PAL ", 12)), PaletteError::Truncated, false},
        {"riff magic only", Bytes("RIFF"), PaletteError::Truncated, false},
        {"riff other form", otherForm, PaletteError::UnknownContents, false},
        {"riff 300 colours", tooMany, PaletteError::TooManyColors, false},
        {"riff records cut", shortRecords, PaletteError::Truncated, false},
        {"jasc two lines", Bytes("JASC-PAL\n0100\n"), PaletteError::UnknownContents, false},
        {"jasc one line", Bytes("JASC-PAL"), PaletteError::UnknownContents, false},
        {"jasc 257 colours", Bytes(Jasc(257, 257, "\n")), PaletteError::TooManyColors, false},
        {"jasc huge count", Bytes("JASC-PAL\n0100\n99999999999999999999\n1 2 3\n"), PaletteError::TooManyColors, false},
        {"jasc entries missing", Bytes(Jasc(16, 15, "\n")), PaletteError::Truncated, false},
        {"jasc blue missing", Bytes(Jasc(16, 15, "\n") + "1 2\n"), PaletteError::Truncated, false},
        {"jasc fewer than a larger file says", Bytes(Jasc(20, 12, "\n")), PaletteError::Truncated, true},
        {"jasc too large", Bytes(Jasc(16, 16, "\n") + std::string(kMaxJascBytes, ' ')), PaletteError::TooLarge,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RGBQUAD p[16], before[16];
        Distinct(p, 16);
        std::copy(p, p + 16, before);
        // p holds exactly 16 entries, so a read of more would overrun it.
        const PaletteReadResult r = ReadPalette(c.bytes.data(), c.bytes.size(), p, 16);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.countMismatch, c.warns);
        EXPECT_FALSE(PaletteErrorText(r.error).IsEmpty());
        // Every refusal must leave all 16 entries as they were.
        for (int i = 0; i < 16; ++i) ASSERT_EQ(p[i], before[i]) << i;
    }
    EXPECT_EQ(PaletteErrorText(PaletteError::TooManyColors), "Too much colors!");
    EXPECT_EQ(PaletteErrorText(PaletteError::Truncated), "Truncated palette file!");
    EXPECT_EQ(PaletteErrorText(PaletteError::TooLarge), "Palette file too large!");
    EXPECT_EQ(PaletteErrorText(PaletteError::UnknownContents), "Unknown contents!");
}

TEST(PaletteFile, ValuesTakeTheirLowByteAndNumbersSaturate)
{
    RGBQUAD p[2] = {};
    // The numbers are read as a stream: spaces, tabs, CR and LF all separate them, so "
    // 7\t8\r\n9" is one entry, 7 8 9.
    const std::vector<std::uint8_t> b = Bytes("JASC-PAL\n0100\n2\n256 -1 99999999999999999999\n  7\t8\r\n9\n");
    const PaletteReadResult r = ReadPalette(b.data(), b.size(), p, 2);
    EXPECT_EQ(r.error, PaletteError::None);
    EXPECT_EQ(p[0], (RGBQUAD{255, 255, 0, 0}));  // 256 -> 0, -1 -> 255, saturated -> 255
    EXPECT_EQ(p[1], (RGBQUAD{9, 8, 7, 0}));
}

// The reader on mangled palettes, as the fuzz target feeds it: no crash, no
// read outside the input (the sanitizer pass runs this too), and a refusal
// never changes the palette.
TEST(PaletteFile, MangledFilesNeverCrashOrHalfLoad)
{
    RGBQUAD src[256];
    Distinct(src, 256);
    const std::vector<std::vector<std::uint8_t>> seeds = {EncodeRiffPalette(src, 256), EncodeRiffPalette(src, 3),
                                                          Bytes(Jasc(16, 16, "\n")), Bytes(Jasc(256, 256, "\r\n"))};
    // A fixed seed makes any failing round repeat, and the round is reported.
    std::mt19937 random(15);
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::uint8_t> b = seeds[round % seeds.size()];
        // One to eight edits, each overwriting a byte, cutting the file at a position or inserting
        // a byte; the loop stops once a cut empties the file.
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits && !b.empty(); ++e) {
            const size_t at = random() % b.size();
            switch (random() % 3) {
            case 0: b[at] = static_cast<std::uint8_t>(random()); break;
            case 1: b.resize(at); break;
            default: b.insert(b.begin() + static_cast<long>(at), static_cast<std::uint8_t>(random())); break;
            }
        }
        // The colour count first, then the file; an exact-size copy, so any
        // read past the end is a sanitizer error.
        b.insert(b.begin(), static_cast<std::uint8_t>(random()));
        // FuzzPaletteOne reads the first byte as the colour count, with 255 standing for 256, and
        // fails if a refusal changed the palette or a success changed entries past the count.
        ASSERT_TRUE(FuzzPaletteOne(b.data(), b.size())) << "round " << round;
    }
}
