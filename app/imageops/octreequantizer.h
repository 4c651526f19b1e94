// COctreeQuantizer: an optimised palette of at most a requested number of
// colours for a picture. Pixels go down an octree one bit of each colour
// component per level; whenever the tree has more leaves than it may keep,
// the newest inner node of the deepest level with one is merged into a leaf.
// A quantizer serves one picture: fed once, asked once.
#pragma once

#include "platform/base/colour.h"

#include <cstddef>
#include <cstdint>

class COctreeQuantizer {
public:
    // colourBits of 8 or more count as 8; the tree keeps at least 16 leaves.
    COctreeQuantizer(unsigned maxColours, unsigned colourBits);
    virtual ~COctreeQuantizer();
    COctreeQuantizer(const COctreeQuantizer&) = delete;
    COctreeQuantizer& operator=(const COctreeQuantizer&) = delete;

    // Adds every pixel of a packed device-independent bitmap of size bytes
    // (40-byte header, colour table, rows) of 1, 4, 8 or 24 bits. False,
    // adding nothing, for another depth or a header the buffer does not
    // hold; false with an empty tree when memory runs out.
    bool AddImage(const std::uint8_t* dib, std::size_t size);
    // Writes at most min(requested colours, capacity) entries (blue, green,
    // red, alpha); entries beyond those written keep their contents.
    // Returns the number written.
    unsigned BuildPalette(RGBQUAD* out, std::size_t capacity) const;

    unsigned GetLeafCount() const { return m_leafCount; }

private:
    struct Node {
        bool leaf = false;
        std::uint64_t pixels = 0;
        // 64 bits: a 20-megapixel white scan sums to 5.1e9 per channel.
        std::uint64_t red = 0, green = 0, blue = 0, alpha = 0;
        Node* child[8] = {};
        Node* next = nullptr;
    };
    struct Entry {
        RGBQUAD colour;
        std::uint64_t pixels;
    };

    bool AddColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);
    Node* CreateNode(unsigned level);
    void ReduceTree();
    template <class Visit>
    static void CollectLeaves(const Node* node, Visit& visit);
    static void DeleteTree(Node* node);

    Node* m_root = nullptr;
    unsigned m_leafCount = 0;
    Node* m_reducible[9] = {};
    unsigned m_treeLimit;
    unsigned m_requested;
    unsigned m_colourBits;
};
