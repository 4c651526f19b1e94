/*
 * Builds a colour histogram tree from packed bitmaps and turns its leaves into a palette. AddImage
 * checks the header and the buffer's bounds and feeds each pixel's colour (read directly at 24
 * bits, through the colour table otherwise) to AddColor, which creates nodes down to a leaf at
 * depth m_colourBits. CreateNode puts each inner node on its level's m_reducible list, and
 * ReduceTree folds inner nodes into leaves until m_leafCount is within m_treeLimit. BuildPalette
 * averages each leaf and, for requests under 16 colours, merges runs of leaves.
 */
#include "app/imageops/octreequantizer.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 40;
constexpr unsigned kMergeTable = 16;  // requests below this merge the leaves' entries

std::uint32_t U32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

// Pixel x of row y as a table index: 4-bit rows hold the even pixel in the high nibble (x = 3
// reads the low nibble of byte 1), and 1-bit rows start at the most significant bit; other depths
// give 0.
std::uint8_t PixelIndex(long x, long y, unsigned bits, std::uint64_t stride, const std::uint8_t* pixels)
{
    const std::uint8_t* row = pixels + y * stride;
    switch (bits) {
    case 8: return row[x];
    case 4: return (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    default: return 0;
    }
}

std::uint8_t Mean(std::uint64_t sum, std::uint64_t count)
{
    return static_cast<std::uint8_t>(count ? sum / count : 0);
}

} // namespace

// The tree may keep 16 leaves even when fewer colours are requested, which leaves BuildPalette
// something to merge; depth stops at 8 because each level uses one bit of an 8-bit component.
COctreeQuantizer::COctreeQuantizer(unsigned maxColours, unsigned colourBits)
    : m_treeLimit(std::max(maxColours, 16u)), m_requested(maxColours), m_colourBits(std::min(colourBits, 8u))
{
}

COctreeQuantizer::~COctreeQuantizer()
{
    DeleteTree(m_root);
}

void COctreeQuantizer::DeleteTree(Node* node)
{
    if (!node) return;
    for (Node* child : node->child) DeleteTree(child);
    delete node;
}

bool COctreeQuantizer::AddImage(const std::uint8_t* dib, std::size_t size)
{
    if (!dib || size < kHeaderSize) return false;
    const std::uint32_t headerSize = U32(dib);
    const auto width = static_cast<std::int32_t>(U32(dib + 4));
    const auto height = static_cast<std::int32_t>(U32(dib + 8));
    const unsigned bits = dib[14] | (dib[15] << 8);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
    if (headerSize < kHeaderSize || width < 0 || height < 0) return false;
    // A used-colours count of 0 means the full table of the depth.
    const std::uint64_t fullTable = bits <= 8 ? 1u << bits : 0;
    std::uint64_t tableEntries = U32(dib + 32);
    if (tableEntries == 0) tableEntries = fullTable;
    // Rows are padded to 4 bytes: width 10 at 4 bits gives (40 + 31) / 32 * 4 = 8 bytes, width 3
    // at 24 bits gives 12.
    const std::uint64_t stride = ((std::uint64_t(width) * bits + 31) / 32) * 4;
    const std::uint64_t pixelStart = std::uint64_t(headerSize) + tableEntries * 4;
    // The subtraction cannot wrap because pixelStart was checked against size first.
    if (pixelStart > size || stride * std::uint64_t(height) > size - pixelStart) return false;
    const std::uint8_t* table = dib + headerSize;
    const std::uint8_t* pixels = dib + pixelStart;

    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            bool added;
            if (bits == 24) {
                const std::uint8_t* p = pixels + y * stride + x * 3;
                added = AddColor(p[2], p[1], p[0], 0);
            } else {
                const std::uint8_t index = PixelIndex(x, y, bits, stride, pixels);
                if (index < tableEntries) {
                    const std::uint8_t* e = table + index * 4;
                    added = AddColor(e[2], e[1], e[0], e[3]);
                } else {
                    added = AddColor(0, 0, 0, 0);  // beyond the table: black
                }
            }
            // A failed allocation drops the whole tree, the count and every reducible list, so the
            // next call starts empty; otherwise the tree is reduced after each pixel, so it never
            // holds more than m_treeLimit leaves between pixels.
            if (!added) {
                DeleteTree(m_root);
                m_root = nullptr;
                m_leafCount = 0;
                std::fill(std::begin(m_reducible), std::end(m_reducible), nullptr);
                return false;
            }
            while (m_leafCount > m_treeLimit) ReduceTree();
        }
    }
    return true;
}

bool COctreeQuantizer::AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
{
    Node** slot = &m_root;
    for (unsigned level = 0;; ++level) {
        if (!*slot && !(*slot = CreateNode(level))) return false;
        Node* node = *slot;
        if (node->leaf) {
            ++node->pixels;
            node->red += red;
            node->green += green;
            node->blue += blue;
            node->alpha += alpha;
            return true;
        }
        // Each level takes the next lower bit of every component, red weighted 4, green 2, blue 1:
        // at level 0, red 200, green 100 and blue 130 choose child 4 + 0 + 1 = 5.
        const unsigned mask = 0x80u >> level, shift = 7 - level;
        const unsigned index =
            ((red & mask) >> shift) * 4 + ((green & mask) >> shift) * 2 + ((blue & mask) >> shift);
        slot = &node->child[index];
    }
}

COctreeQuantizer::Node* COctreeQuantizer::CreateNode(unsigned level)
{
    Node* node = new (std::nothrow) Node;
    if (!node) return nullptr;
    // Only nodes at depth m_colourBits start as leaves; inner nodes are pushed on their level's
    // list, so the latest one made is reduced first.
    node->leaf = level == m_colourBits;
    if (node->leaf) {
        ++m_leafCount;
    } else {
        node->next = m_reducible[level];
        m_reducible[level] = node;
    }
    return node;
}

void COctreeQuantizer::ReduceTree()
{
    if (m_colourBits == 0) return;  // the root is the only leaf
    // Deeper lists are empty when a level is chosen, so every child of the chosen node is already
    // a leaf, which keeps the leaf count below exact.
    unsigned level = m_colourBits - 1;
    while (level > 0 && !m_reducible[level]) --level;
    Node* node = m_reducible[level];
    if (!node) return;
    m_reducible[level] = node->next;
    unsigned children = 0;
    for (Node*& child : node->child) {
        if (!child) continue;
        node->pixels += child->pixels;
        node->red += child->red;
        node->green += child->green;
        node->blue += child->blue;
        node->alpha += child->alpha;
        DeleteTree(child);
        child = nullptr;
        ++children;
    }
    node->leaf = true;
    // The merged children stop being leaves and the node becomes one: five children give a net
    // drop of four.
    m_leafCount = m_leafCount + 1 - children;
}

template <class Visit>
void COctreeQuantizer::CollectLeaves(const Node* node, Visit& visit)
{
    if (!node) return;
    if (node->leaf) {
        // Leaves come depth-first in child-index order, so neighbouring entries share their high
        // colour bits.
        visit(Entry{{Mean(node->blue, node->pixels), Mean(node->green, node->pixels), Mean(node->red, node->pixels),
                     Mean(node->alpha, node->pixels)},
                    node->pixels});
        return;
    }
    for (const Node* child : node->child) CollectLeaves(child, visit);
}

unsigned COctreeQuantizer::BuildPalette(RGBQUAD* out, std::size_t capacity) const
{
    const std::size_t room = std::min<std::size_t>(m_requested, capacity);
    if (!out || room == 0) return 0;
    std::vector<Entry> leaves;
    auto collect = [&leaves](const Entry& e) { leaves.push_back(e); };
    CollectLeaves(m_root, collect);

    const std::size_t count = leaves.size();
    // From 16 requested colours up the tree already holds at most that many leaves, so leaves are
    // copied as they are, as they are when there are no more leaves than requested.
    if (m_requested >= kMergeTable || count <= m_requested) {
        const std::size_t n = std::min(count, room);
        for (std::size_t i = 0; i < n; ++i) out[i] = leaves[i].colour;
        return static_cast<unsigned>(n);
    }
    // Fewer colours than the tree keeps: entry j merges a run of leaves,
    // each weighted by its pixels.
    const std::size_t wanted = m_requested;
    for (std::size_t j = 0; j < room; ++j) {
        std::uint64_t weight = 0, b = 0, g = 0, r = 0, a = 0;
        // Run j spans leaves j*count/wanted up to (j+1)*count/wanted: 10 leaves into 4 gives runs
        // 0-1, 2-4, 5-6 and 7-9, never empty since count exceeds wanted.
        for (std::size_t i = j * count / wanted; i < (j + 1) * count / wanted; ++i) {
            const Entry& e = leaves[i];
            weight += e.pixels;
            b += std::uint64_t(e.colour.rgbBlue) * e.pixels;
            g += std::uint64_t(e.colour.rgbGreen) * e.pixels;
            r += std::uint64_t(e.colour.rgbRed) * e.pixels;
            a += std::uint64_t(e.colour.rgbReserved) * e.pixels;
        }
        out[j] = {Mean(b, weight), Mean(g, weight), Mean(r, weight), Mean(a, weight)};
    }
    return static_cast<unsigned>(room);
}
