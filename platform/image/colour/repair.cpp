// Repair: edge-preserving smoothing (anisotropic diffusion) in a colour space.
#include <cmath>
#include <vector>

#include "platform/image/colour/colourspace.h"
#include "platform/image/faceimage.h"
#include "platform/image/greypalette.h"
#include "platform/image/kitops.h"

namespace {

// Conductance: small steps diffuse, edges (large steps) hold.
float Flow(float d)
{
    // A step d gives d / (1 + (d/16)²), which peaks at d = 16 (flow 8). Steps of 4 and of 64 both
    // give about 3.76, so large steps push little.
    const float r = d / 16.0f;
    return d / (1.0f + r * r);
}

// Hue is an angle: its steps take the short way round the circle of 256.
float HueStep(float d)
{
    // A step of 200 becomes -56, the shorter way round.
    if (d > 128.0f) return d - 256.0f;
    if (d < -128.0f) return d + 256.0f;
    return d;
}

// Circular values wrap: -3 becomes 253, and 255.7 rounds to 256, which masks to 0. Other values
// are rounded and clamped to 0..255.
std::uint8_t ToByte(float v, bool circular)
{
    if (circular) {
        v = std::fmod(v, 256.0f);
        if (v < 0) v += 256.0f;
        return static_cast<std::uint8_t>(static_cast<int>(std::floor(v + 0.5f)) & 0xFF);
    }
    const float r = std::floor(v + 0.5f);
    return static_cast<std::uint8_t>(r <= 0 ? 0 : r >= 255 ? 255 : r);
}

}  // namespace

// Loads the picture into float planes. That is one plane of raw bytes for a grey picture with an
// identity grey palette, otherwise three planes from `to`. Each iteration updates every pixel from
// its four neighbours into the second buffer, and the buffers are then swapped. The result is
// converted back with `from` into an 8-bit or 24-bit picture. It is adopted only if every pass
// finished.
bool CFaceImage::Repair(float radius, long iterations, long colourSpace)
{
    if (!RequireValid("Repair")) return false;
    // radius is the weight given to each of the four neighbour flows in one update.
    if (!kitops::CheckReal(*this, "Repair", "radius", radius, 1e-6, 0.25)) return false;
    if (iterations < 1 || iterations > 50) {
        SetLastError("Repair: iterations out of range");
        return false;
    }
    const colourspace::Converter to = colourspace::ToSpace(colourSpace);
    const colourspace::Converter from = colourspace::FromSpace(colourSpace);
    if (!to || !from) {
        SetLastError("Repair: unknown colour space");
        return false;
    }
    // The grey path reads the bytes as grey levels, which only holds when the palette is the
    // identity grey ramp.
    const bool grey = colourSpace == 0 && HasIdentityGrayPalette(*this);
    const int planes = grey ? 1 : 3;
    const int w = m_width, h = m_height;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    CFaceImage out;
    std::vector<float> cur, next;
    try {
        if (!CreateLike(out, w, h, grey ? 8 : 24)) return false;
        // The grey output keeps the source palette. The 24-bit output has none, so the palette
        // transparency settings are cleared.
        if (grey) out.m_palette = m_palette;
        else {
            out.m_transIndex = -1;
            out.m_alphaPalette = false;
        }
        out.m_alpha = m_alpha;
        out.m_selection = m_selection;
        cur.resize(n * planes);
        next.resize(n * planes);
    } catch (const std::bad_alloc&) {
        SetLastError("Not enough memory");
        return false;
    }
    auto plane = [&](std::vector<float>& v, int k) { return v.data() + n * static_cast<std::size_t>(k); };
    bool ok = kitops::ForEachRow(
        *this, h, static_cast<std::uint64_t>(w),
        [&](int y, std::uint8_t* bgr) {
            const std::size_t row = static_cast<std::size_t>(y) * w;
            if (grey) {
                const std::uint8_t* s = GetBits(y);
                for (int x = 0; x < w; ++x) cur[row + x] = s[x];
                return;
            }
            kitops::ReadRowBgr(*this, y, bgr);
            for (int x = 0; x < w; ++x) {
                // `to` takes red, green, blue, while the row holds blue, green, red.
                const auto c = to(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
                for (int k = 0; k < 3; ++k) plane(cur, k)[row + x] = c[k];
            }
        },
        static_cast<std::size_t>(w) * 3);
    // Only in colour space 1 is the first plane treated as circular.
    const bool hueFirst = colourSpace == 1;
    for (long it = 0; ok && it < iterations; ++it) {
        ok = kitops::ForEachRow(*this, h, static_cast<std::uint64_t>(w) * planes, [&](int y) {
            for (int k = 0; k < planes; ++k) {
                const float* c = plane(cur, k);
                float* d = plane(next, k);
                const bool circular = hueFirst && k == 0;
                const std::size_t row = static_cast<std::size_t>(y) * w;
                // At the borders the neighbour is the pixel itself. Its step is 0, so nothing
                // flows across the edge.
                const std::size_t up = y + 1 < h ? row + w : row;  // edges repeat
                const std::size_t down = y > 0 ? row - w : row;
                for (int x = 0; x < w; ++x) {
                    const float v = c[row + x];
                    const float nb[4] = {c[row + (x > 0 ? x - 1 : x)], c[row + (x + 1 < w ? x + 1 : x)], c[up + x],
                                         c[down + x]};
                    float sum = 0.0f;
                    for (float q : nb) sum += Flow(circular ? HueStep(q - v) : q - v);
                    // With radius 0.25, v = 100 and neighbours 104, 100, 100, 100, the update is
                    // 100 + 0.25 * 3.76, about 100.94.
                    d[row + x] = v + radius * sum;
                }
            }
        });
        // The next pass reads this pass's results. A failed pass sets ok to false and ends the
        // loop.
        cur.swap(next);
    }
    if (ok)
        ok = kitops::ForEachRow(*this, h, static_cast<std::uint64_t>(w), [&](int y) {
            const std::size_t row = static_cast<std::size_t>(y) * w;
            std::uint8_t* d = out.GetBits(y);
            if (grey) {
                for (int x = 0; x < w; ++x) d[x] = ToByte(cur[row + x], false);
                return;
            }
            for (int x = 0; x < w; ++x, d += 3) {
                // The first plane wraps only in the hue space; the others clamp. `from` returns
                // red, green, blue, which are written back as blue, green, red.
                const auto c = from(ToByte(plane(cur, 0)[row + x], hueFirst), ToByte(plane(cur, 1)[row + x], false),
                                    ToByte(plane(cur, 2)[row + x], false));
                d[0] = c[2];
                d[1] = c[1];
                d[2] = c[0];
            }
        });
    // On failure out is dropped, and this picture stays as it was.
    if (!ok) return false;
    SetProgress(100);
    Adopt(out);
    return true;
}
