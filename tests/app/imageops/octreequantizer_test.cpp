// The octree quantizer on small bitmaps built byte by byte.
#include "app/imageops/octreequantizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A packed bitmap: 40-byte header, colour table, rows padded to 4 bytes.
struct Dib {
    std::vector<std::uint8_t> bytes;
    int width, height, bits;
    std::size_t stride, pixels;

    Dib(int w, int h, int bpp, std::vector<RGBQUAD> table = {}, std::uint32_t used = 0)
        : width(w), height(h), bits(bpp), stride(((std::size_t(w) * bpp + 31) / 32) * 4)
    {
        const std::size_t entries = used ? used : (bpp <= 8 ? std::size_t(1) << bpp : 0);
        pixels = 40 + entries * 4;
        bytes.assign(pixels + stride * h, 0);
        Put(0, 40);
        Put(4, w);
        Put(8, h);
        bytes[12] = 1;
        bytes[14] = static_cast<std::uint8_t>(bpp);
        Put(32, used);
        for (std::size_t i = 0; i < table.size() && i < entries; ++i) std::memcpy(&bytes[40 + i * 4], &table[i], 4);
    }
    void Put(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void Rgb(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        std::uint8_t* p = &bytes[pixels + y * stride + x * 3];
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }
    void Fill(std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) Rgb(x, y, r, g, b);
    }
};

std::vector<RGBQUAD> Palette(COctreeQuantizer& q, unsigned room, unsigned* written = nullptr)
{
    std::vector<RGBQUAD> out(room, RGBQUAD{1, 2, 3, 4});
    const unsigned n = q.BuildPalette(out.data(), out.size());
    if (written) *written = n;
    return out;
}

RGBQUAD Bgra(int b, int g, int r, int a)
{
    return {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(r),
            static_cast<std::uint8_t>(a)};
}

} // namespace

TEST(OctreeQuantizer, ThreeColoursComeBackExactlyInTreeOrder)
{
    Dib dib(3, 1, 24);
    dib.Rgb(0, 0, 200, 10, 10);  // red bit 1 at level 0: slot 4
    dib.Rgb(1, 0, 10, 10, 200);  // slot 1
    dib.Rgb(2, 0, 10, 200, 10);  // slot 2
    COctreeQuantizer q(256, 8);
    ASSERT_TRUE(q.AddImage(dib.bytes.data(), dib.bytes.size()));
    unsigned n = 0;
    auto out = Palette(q, 256, &n);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(out[0], Bgra(200, 10, 10, 0));
    EXPECT_EQ(out[1], Bgra(10, 200, 10, 0));
    EXPECT_EQ(out[2], Bgra(10, 10, 200, 0));
    EXPECT_EQ(out[3], Bgra(1, 2, 3, 4)) << "entries beyond those written stay";
}

TEST(OctreeQuantizer, SevenBitsMergeColoursDifferingInTheLowestBit)
{
    Dib dib(4, 1, 24);
    dib.Rgb(0, 0, 100, 50, 20);
    for (int x = 1; x < 4; ++x) dib.Rgb(x, 0, 101, 51, 21);
    COctreeQuantizer q(256, 7);
    ASSERT_TRUE(q.AddImage(dib.bytes.data(), dib.bytes.size()));
    unsigned n = 0;
    auto out = Palette(q, 256, &n);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(out[0], Bgra((20 + 63) / 4, (50 + 153) / 4, (100 + 303) / 4, 0)) << "the pixel-weighted mean";
}

// Fewer than 16 colours: output entry j merges leaves j*L/R .. (j+1)*L/R - 1,
// each weighted by its pixels.
TEST(OctreeQuantizer, FewColoursMergeRunsOfLeaves)
{
    struct Row {
        int leaves;
        unsigned requested;
        std::vector<std::pair<int, int>> runs;
    };
    const Row rows[] = {{16, 2, {{0, 7}, {8, 15}}}, {10, 2, {{0, 4}, {5, 9}}}, {10, 3, {{0, 2}, {3, 5}, {6, 9}}}};
    for (const Row& row : rows) {
        // Leaf i: grey level 16 i + 8 (distinct at the first level for i < 8,
        // then by the next bits), i + 1 pixels of it.
        std::vector<int> levels, counts;
        int total = 0;
        for (int i = 0; i < row.leaves; ++i) {
            levels.push_back(16 * i + 8);
            counts.push_back(i + 1);
            total += i + 1;
        }
        Dib dib(total, 1, 24);
        int x = 0;
        for (int i = 0; i < row.leaves; ++i)
            for (int k = 0; k < counts[i]; ++k, ++x) dib.Rgb(x, 0, levels[i], levels[i], levels[i]);
        COctreeQuantizer q(row.requested, 8);
        ASSERT_TRUE(q.AddImage(dib.bytes.data(), dib.bytes.size()));
        ASSERT_EQ(q.GetLeafCount(), unsigned(row.leaves));
        auto out = Palette(q, 16);
        for (std::size_t j = 0; j < row.runs.size(); ++j) {
            long long sum = 0, weight = 0;
            for (int i = row.runs[j].first; i <= row.runs[j].second; ++i) {
                sum += static_cast<long long>(levels[i]) * counts[i];
                weight += counts[i];
            }
            const int mean = static_cast<int>(sum / weight);
            EXPECT_EQ(out[j], Bgra(mean, mean, mean, 0)) << row.leaves << " leaves, entry " << j;
        }
        EXPECT_EQ(out[row.runs.size()], Bgra(1, 2, 3, 4));
    }
}

TEST(OctreeQuantizer, AskingMoreThanTheLeavesCopiesThem)
{
    Dib dib(3, 1, 24);
    dib.Rgb(0, 0, 255, 0, 0);
    dib.Rgb(1, 0, 0, 255, 0);
    dib.Rgb(2, 0, 0, 0, 255);
    COctreeQuantizer q(4, 8);
    ASSERT_TRUE(q.AddImage(dib.bytes.data(), dib.bytes.size()));
    unsigned n = 0;
    auto out = Palette(q, 4, &n);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(out[3], Bgra(1, 2, 3, 4));
}

TEST(OctreeQuantizer, PaletteBitmapsGiveTheirTableEntriesWithAlpha)
{
    std::vector<RGBQUAD> table(16);
    table[15] = Bgra(30, 60, 90, 120);
    Dib four(5, 3, 4, table);
    for (std::size_t i = four.pixels; i < four.bytes.size(); ++i) four.bytes[i] = 0xFF;  // index 15 everywhere
    COctreeQuantizer q(16, 8);
    ASSERT_TRUE(q.AddImage(four.bytes.data(), four.bytes.size()));
    unsigned n = 0;
    auto out = Palette(q, 16, &n);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(out[0], table[15]);

    // A table of 2 used colours: index 200 lies beyond it and counts as black.
    Dib eight(2, 1, 8, {Bgra(5, 6, 7, 8), Bgra(9, 9, 9, 9)}, 2);
    eight.bytes[eight.pixels] = 1;
    eight.bytes[eight.pixels + 1] = 200;
    COctreeQuantizer q8(256, 8);
    ASSERT_TRUE(q8.AddImage(eight.bytes.data(), eight.bytes.size()));
    out = Palette(q8, 256, &n);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(out[0], Bgra(0, 0, 0, 0));
    EXPECT_EQ(out[1], Bgra(9, 9, 9, 9));

    // 1 bit: bit 7 - x of each byte.
    Dib one(8, 1, 1, {Bgra(0, 0, 0, 0), Bgra(255, 255, 255, 255)});
    one.bytes[one.pixels] = 0x01;  // only x = 7 is white
    COctreeQuantizer q1(256, 8);
    ASSERT_TRUE(q1.AddImage(one.bytes.data(), one.bytes.size()));
    out = Palette(q1, 256, &n);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(out[0], Bgra(0, 0, 0, 0));
    EXPECT_EQ(out[1], Bgra(255, 255, 255, 255));
}

TEST(OctreeQuantizer, RefusesOtherDepthsAndBitmapsTheBufferDoesNotHold)
{
    for (int bits : {16, 32, 0, 2}) {
        Dib dib(4, 4, 24);
        dib.bytes[14] = static_cast<std::uint8_t>(bits);
        COctreeQuantizer q(256, 8);
        EXPECT_FALSE(q.AddImage(dib.bytes.data(), dib.bytes.size())) << bits;
        unsigned n = 7;
        auto out = Palette(q, 4, &n);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(out[0], Bgra(1, 2, 3, 4));
    }
    Dib dib(4, 4, 24);
    COctreeQuantizer q(256, 8);
    EXPECT_FALSE(q.AddImage(dib.bytes.data(), dib.bytes.size() - 1)) << "a row short";
    EXPECT_FALSE(q.AddImage(dib.bytes.data(), 39)) << "no header";
    Dib huge(4, 4, 24);
    huge.Put(4, 0x7FFFFFFF);
    huge.Put(8, 0x7FFFFFFF);
    EXPECT_FALSE(q.AddImage(huge.bytes.data(), huge.bytes.size()));
    huge.Put(0, 0xFFFFFFF0);  // header size beyond the buffer
    EXPECT_FALSE(q.AddImage(huge.bytes.data(), huge.bytes.size()));
    EXPECT_EQ(q.GetLeafCount(), 0u);
}

// With many colours the deepest level's newest inner node is merged first,
// and the tree never keeps more than its limit.
TEST(OctreeQuantizer, ReducesTheNewestDeepestNodeAndStaysWithinItsLimit)
{
    // Two pairs of colours that differ in the last bit only: two inner nodes
    // at level 7 with two leaves each. Thirteen more colours make 17 leaves,
    // each with a level-7 node of one leaf, created later: merging those
    // frees nothing, so the merges go on to the second pair's node.
    Dib dib(17, 1, 24);
    dib.Rgb(0, 0, 0, 0, 0);
    dib.Rgb(1, 0, 0, 0, 1);
    dib.Rgb(2, 0, 0, 0, 128);
    dib.Rgb(3, 0, 0, 0, 129);  // the newest level-7 node with two leaves
    for (int i = 0; i < 13; ++i) dib.Rgb(4 + i, 0, 255, 16 * i, 0);
    COctreeQuantizer q(16, 8);
    ASSERT_TRUE(q.AddImage(dib.bytes.data(), dib.bytes.size()));
    EXPECT_EQ(q.GetLeafCount(), 16u);
    auto out = Palette(q, 16);
    // (0, 0, 128) and (0, 0, 129) merged into (0, 0, 128); 0 and 1 stay apart.
    EXPECT_EQ(out[0], Bgra(0, 0, 0, 0));
    EXPECT_EQ(out[1], Bgra(1, 0, 0, 0));
    EXPECT_EQ(out[2], Bgra(128, 0, 0, 0));
}

// Sums of 18 million white pixels pass 2^32.
TEST(OctreeQuantizer, EighteenMegapixelsOfWhiteGiveWhite)
{
    Dib dib(6000, 3000, 24);
    std::memset(dib.bytes.data() + dib.pixels, 0xFF, dib.bytes.size() - dib.pixels);
    COctreeQuantizer q(16, 8);
    ASSERT_TRUE(q.AddImage(dib.bytes.data(), dib.bytes.size()));
    auto out = Palette(q, 16);
    EXPECT_EQ(out[0], Bgra(255, 255, 255, 0));
    EXPECT_EQ(out[1], Bgra(1, 2, 3, 4));
}
