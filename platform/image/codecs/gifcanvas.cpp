/*
 * Composes GIF images onto a whole-screen buffer of 0xAARRGGBB colours and palette indices, then
 * turns the result into a picture. Draw clips each image to the screen and paints its
 * non-transparent pixels. The first Draw also fixes the palette, the transparent index and the
 * initial index fill. Remember, called before a frame's first Draw, makes the following Draws save
 * the pixels they are about to cover; Dispose afterwards restores those patches, clears the
 * frame's area, or leaves it as drawn. Store writes a palette picture while every image shared one
 * palette and one transparent index, and otherwise a 24-bit picture, with alpha where any pixel is
 * not opaque.
 */
#include "platform/image/codecs/gifcanvas.h"

#include <algorithm>

namespace gifcodec {
namespace {

// A copy of a colour table: giflib frees an image's table at the next image.
std::vector<GifColorType> MapColours(const ColorMapObject* map)
{
    // A null map, or one with no entries, gives an empty table; every index then draws black, and
    // Draw's check turns any transparent index into none.
    if (!map || map->ColorCount <= 0) return {};
    return std::vector<GifColorType>(map->Colors, map->Colors + map->ColorCount);
}

bool SameColours(const std::vector<GifColorType>& a, const std::vector<GifColorType>& b)
{
    // Compares only red, green and blue, and only over equal sizes; two empty tables count as the
    // same.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const GifColorType& p, const GifColorType& q) {
               return p.Red == q.Red && p.Green == q.Green && p.Blue == q.Blue;
           });
}

// Indices into a fresh (zeroed) row of 1, 4 or 8 bits per pixel.
void PackRow(const std::uint8_t* index, int width, int bpp, std::uint8_t* row)
{
    if (bpp == 8) {
        std::copy_n(index, width, row);
        return;
    }
    // Whole bytes at a time, the leftmost pixel in the high bits.
    const int perByte = 8 / bpp, mask = (1 << bpp) - 1;
    // Example with bpp 4 and width 3: perByte is 2 and mask 15. At x 0, index[0] goes in the high
    // nibble and index[1] in the low; at x 2, index[2] goes high and a zero nibble low. This fills
    // row[0] and row[1].
    for (int x = 0; x < width; x += perByte) {
        unsigned byte = 0;
        for (int k = 0; k < perByte; ++k) {
            byte <<= bpp;
            // Past the last pixel the shift still happens, leaving zero bits as padding in the
            // final byte; indices wider than bpp are masked down.
            if (x + k < width) byte |= index[x + k] & mask;
        }
        row[x / perByte] = static_cast<std::uint8_t>(byte);
    }
}

}  // namespace

// Both buffers hold width × height entries, row-major from the top; the product is taken in size_t
// so two large ints cannot overflow int.
GifCanvas::GifCanvas(int width, int height, int background)
    : m_width(width), m_height(height), m_background(background),
      m_rgba(static_cast<size_t>(width) * height), m_index(m_rgba.size())
{
}

// Intersects area with the screen; an area wholly outside gives left ≥ right or top ≥ bottom,
// which the callers' loops treat as empty. Example: {-5, 2, 20, 9} on a 16 × 8 screen gives {0, 2,
// 16, 8}.
Rect GifCanvas::Clip(const Rect& area) const
{
    return Rect{std::max(0, area.left), std::max(0, area.top), std::min(m_width, area.right),
                std::min(m_height, area.bottom)};
}

void GifCanvas::Remember()
{
    // Patches from an earlier frame are dropped; only the frame about to be drawn can be restored.
    m_patches.clear();
    m_remembering = true;
    // Before the first Draw there is nothing to copy, so Draw saves no patch and Dispose clears
    // the screen instead.
    m_rememberedBlank = !m_started;
}

void GifCanvas::Draw(const std::vector<GifByteType>& raster, const Rect& at, const ColorMapObject* map, int trans)
{
    const Rect clip = Clip(at);
    // Copies the clipped rectangle of both buffers row by row into a patch before this image
    // overwrites it.
    if (m_remembering && !m_rememberedBlank && clip.left < clip.right && clip.top < clip.bottom) {
        Patch patch{clip, {}, {}};
        const size_t pixels = static_cast<size_t>(clip.right - clip.left) * (clip.bottom - clip.top);
        patch.rgba.reserve(pixels);
        patch.index.reserve(pixels);
        for (int y = clip.top; y < clip.bottom; ++y) {
            const size_t from = static_cast<size_t>(y) * m_width + clip.left, to = from + (clip.right - clip.left);
            patch.rgba.insert(patch.rgba.end(), m_rgba.begin() + from, m_rgba.begin() + to);
            patch.index.insert(patch.index.end(), m_index.begin() + from, m_index.begin() + to);
        }
        m_patches.push_back(std::move(patch));
    }
    std::vector<GifColorType> colours = MapColours(map);
    // An index past the colour table names no colour: no transparency, as browsers do.
    if (trans >= static_cast<int>(colours.size())) trans = -1;
    // The first image sets the reference palette and transparent index that later images must
    // match for the result to stay a palette picture. It fills every index with the transparent
    // index, or else the background, so undrawn pixels have a defined index.
    if (!m_started) {
        m_map = colours;
        m_trans = trans;
        std::fill(m_index.begin(), m_index.end(), static_cast<std::uint8_t>(trans >= 0 ? trans : m_background));
        m_started = true;
    }
    // A differing palette or transparent index switches Store to the 24-bit path for good;
    // m_simple is never set back.
    if (!SameColours(colours, m_map) || trans != m_trans) m_simple = false;
    const int w = at.right - at.left;
    for (int y = clip.top; y < clip.bottom; ++y)
        for (int x = clip.left; x < clip.right; ++x) {
            // The raster covers the whole unclipped image, so clipped screen coordinates are
            // offset by at, with the image's own width as stride.
            const int index = raster[static_cast<size_t>(y - at.top) * w + (x - at.left)];
            if (index == trans) continue;
            const size_t p = static_cast<size_t>(y) * m_width + x;
            m_index[p] = static_cast<std::uint8_t>(index);
            GifColorType c{0, 0, 0};
            // An index beyond the table paints opaque black, and the index itself is still stored.
            if (index < static_cast<int>(colours.size())) c = colours[index];
            // Drawn pixels always get alpha 0xFF; alpha 0 remains only where nothing was drawn or
            // a disposal cleared it.
            m_rgba[p] = 0xFF000000u | (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
        }
}

void GifCanvas::Dispose(int method, const Rect& area)
{
    // Restoring applies only if Remember was called for this frame; the patches are moved out in
    // every case, so none carry into the next frame.
    const bool restore = method == DISPOSE_PREVIOUS && m_remembering;
    m_remembering = false;
    std::vector<Patch> patches;
    patches.swap(m_patches);
    if (restore && m_rememberedBlank) {
        // The screen as made, before the first image filled in its indices.
        std::fill(m_rgba.begin(), m_rgba.end(), 0u);
        std::fill(m_index.begin(), m_index.end(), std::uint8_t(0));
        return;
    }
    if (restore) {
        // Newest first, so that where a frame's images overlap the oldest pixels win.
        for (auto patch = patches.rbegin(); patch != patches.rend(); ++patch) {
            const int w = patch->area.right - patch->area.left;
            for (int y = patch->area.top; y < patch->area.bottom; ++y) {
                const size_t from = static_cast<size_t>(y - patch->area.top) * w;
                const size_t to = static_cast<size_t>(y) * m_width + patch->area.left;
                std::copy_n(patch->rgba.begin() + from, w, m_rgba.begin() + to);
                std::copy_n(patch->index.begin() + from, w, m_index.begin() + to);
            }
        }
        return;
    }
    // Any other method leaves the frame's pixels in place.
    if (method != DISPOSE_BACKGROUND) return;
    // Background disposal makes the area transparent in colour and gives it the same index the
    // first image filled the screen with.
    const auto fill = static_cast<std::uint8_t>(m_trans >= 0 ? m_trans : m_background);
    const Rect clip = Clip(area);
    for (int y = clip.top; y < clip.bottom; ++y)
        for (int x = clip.left; x < clip.right; ++x) {
            m_rgba[static_cast<size_t>(y) * m_width + x] = 0;
            m_index[static_cast<size_t>(y) * m_width + x] = fill;
        }
}

bool GifCanvas::Store(CFaceImage& image) const
{
    // m_map is empty only if the first image had no colour table; then there is no palette to
    // write.
    if (m_simple && !m_map.empty()) {
        const int colours = static_cast<int>(m_map.size());
        // Example: 2 colours take 1 bit per pixel, 3 to 16 take 4, and 17 or more take 8.
        const int bpp = colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
        if (!image.Create(m_width, m_height, bpp)) return false;
        for (int i = 0; i < colours && i < 256; ++i)
            image.SetPaletteColor(static_cast<std::uint8_t>(i),
                                  RGBQUAD{m_map[i].Blue, m_map[i].Green, m_map[i].Red, 0});
        // Row by row: a screen can be 16384 pixels square, stored once per frame.
        for (int y = 0; y < m_height; ++y) {
            // Picture rows count from the bottom, so canvas row y goes to picture row height − 1 −
            // y.
            std::uint8_t* row = image.GetBits(m_height - 1 - y);
            const std::uint8_t* index = &m_index[static_cast<size_t>(y) * m_width];
            PackRow(index, m_width, bpp, row);
        }
        image.SetTransIndex(m_trans);
        return true;
    }
    if (!image.Create(m_width, m_height, 24)) return false;
    // An alpha channel is made only when some pixel has alpha 0.
    const bool alpha = std::any_of(m_rgba.begin(), m_rgba.end(), [](std::uint32_t c) { return c >> 24 == 0; });
    if (alpha) image.AlphaCreate();
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* row = image.GetBits(m_height - 1 - y);
        std::uint8_t* a = alpha ? image.AlphaGetPointer(0, m_height - 1 - y) : nullptr;
        for (int x = 0; x < m_width; ++x) {
            const std::uint32_t c = m_rgba[static_cast<size_t>(y) * m_width + x];
            // Bytes go out as blue, green, red from the 0xAARRGGBB value.
            row[3 * x] = static_cast<std::uint8_t>(c);
            row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
            if (a) a[x] = static_cast<std::uint8_t>(c >> 24);
        }
    }
    return true;
}

}  // namespace gifcodec
