// Resample: a new size by nearest pixel, bilinear or cubic B-spline filtering.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/greypalette.h"

namespace {

// Source positions and weights of every target column (or row).
struct Taps {
    // Taps are stored flat: tap k of target x sits at index and weight [x * count + k], and count
    // is the same for every target.
    int count = 0;
    std::vector<int> index;
    std::vector<float> weight;
};

Taps MakeTaps(int srcSize, int dstSize, int mode)
{
    Taps taps;
    // Mode 2 takes four cubic B-spline taps and any other mode two linear taps; Resample handles
    // mode 1 without calling this.
    taps.count = mode == 2 ? 4 : 2;
    taps.index.resize(static_cast<std::size_t>(dstSize) * taps.count);
    taps.weight.resize(taps.index.size());
    const double scale = double(srcSize) / dstSize;
    for (int x = 0; x < dstSize; ++x) {
        // Pixel centres line up. With src 4 and dst 2, scale is 2, so x = 0 gives s = 0.5: taps 0
        // and 1, weight 0.5 each.
        const double s = (x + 0.5) * scale - 0.5;
        const double base = std::floor(s);
        const double t = s - base;
        double w[4];
        int first;
        if (mode == 2) {
            // At t = 0 the four weights are 1/6, 4/6, 1/6 and 0, and they sum to 1 for every t;
            // none is negative, so the result smooths rather than sharpens.
            const double u = 1.0 - t;
            w[0] = u * u * u / 6.0;
            w[1] = (3.0 * t * t * t - 6.0 * t * t + 4.0) / 6.0;
            w[2] = (-3.0 * t * t * t + 3.0 * t * t + 3.0 * t + 1.0) / 6.0;
            w[3] = t * t * t / 6.0;
            first = static_cast<int>(base) - 1;
        } else {
            w[0] = 1.0 - t;
            w[1] = t;
            first = static_cast<int>(base);
        }
        for (int k = 0; k < taps.count; ++k) {
            const std::size_t i = static_cast<std::size_t>(x) * taps.count + k;
            // Clamping repeats the edge pixels. With src 2 and dst 4, x = 0 gives s = -0.25, base
            // -1 and t = 0.75, so both taps read pixel 0 and the weights still sum to 1.
            taps.index[i] = std::clamp(first + k, 0, srcSize - 1);
            taps.weight[i] = static_cast<float>(w[k]);
        }
    }
    return taps;
}

std::uint8_t ToByte(float v)
{
    // Adding 0.5 rounds half up, and the result saturates at 0 and 255.
    const float r = v + 0.5f;
    return static_cast<std::uint8_t>(r <= 0.0f ? 0 : r >= 255.0f ? 255 : static_cast<int>(r));
}

// Filters one plane of interleaved channels: first the taps' rows into a
// float row, then that row's columns into the target row. step(y) reports
// progress and returns false to stop.
template <int Channels, typename Step>
bool FilterPlane(const std::uint8_t* src, std::size_t srcStride, int srcW, std::uint8_t* dst, std::size_t dstStride,
                 int dstW, int dstH, const Taps& xt, const Taps& yt, Step step)
{
    // Holds one source row's width of vertically weighted floats; it is cleared and reused for
    // every target row.
    std::vector<float> row(static_cast<std::size_t>(srcW) * Channels);
    for (int y = 0; y < dstH; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        for (int k = 0; k < yt.count; ++k) {
            const std::size_t ti = static_cast<std::size_t>(y) * yt.count + k;
            const float w = yt.weight[ti];
            // Zero-weight taps skip reading a source row, as with the fourth cubic tap at t = 0.
            if (w == 0.0f) continue;
            const std::uint8_t* s = src + static_cast<std::size_t>(yt.index[ti]) * srcStride;
            // Reads srcW * Channels bytes of each row, so stride padding is never touched.
            for (std::size_t i = 0; i < row.size(); ++i) row[i] += w * s[i];
        }
        std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstStride;
        for (int x = 0; x < dstW; ++x) {
            const std::size_t base = static_cast<std::size_t>(x) * xt.count;
            float acc[Channels] = {};
            for (int k = 0; k < xt.count; ++k) {
                const float w = xt.weight[base + k];
                const float* s = &row[static_cast<std::size_t>(xt.index[base + k]) * Channels];
                for (int c = 0; c < Channels; ++c) acc[c] += w * s[c];
            }
            for (int c = 0; c < Channels; ++c) d[x * Channels + c] = ToByte(acc[c]);
        }
        // Called once per finished target row; returning false stops at once and leaves the target
        // partly written.
        if (!step(y)) return false;
    }
    return true;
}

}  // namespace

bool CFaceImage::Resample(long newWidth, long newHeight, int mode, CFaceImage* dst)
{
    if (!RequireValid("Resample")) return false;
    if (newWidth <= 0 || newHeight <= 0 || mode < 0 || mode > 2) {
        SetLastError("Resample: invalid size or mode");
        return false;
    }
    // The product is taken in 64 bits so that large widths and heights cannot wrap around before
    // the limit check.
    if (static_cast<std::uint64_t>(newWidth) * static_cast<std::uint64_t>(newHeight) > kMaxPixels) {
        SetLastError("Resample: picture too large");
        return false;
    }
    const int w = static_cast<int>(newWidth);
    const int h = static_cast<int>(newHeight);
    const bool nearest = mode == 1;
    // Blended palette indices mean nothing, so filtering keeps the depth only when the palette is
    // an identity grey ramp, where the index is the intensity.
    const bool gray = !nearest && HasIdentityGrayPalette(*this);
    const int outBpp = nearest || gray ? m_bpp : 24;

    CFaceImage out;
    if (!CreateLike(out, w, h, outBpp)) return false;
    // A palette output copies the source palette, while 24-bit output clears the transparent index
    // and the alpha palette flag.
    if (outBpp <= 8) out.m_palette = m_palette;
    else {
        out.m_transIndex = -1;
        out.m_alphaPalette = false;
    }
    if (AlphaIsValid()) out.AlphaCreate();
    auto step = [this, h](int y) { return Step(y, h); };

    if (nearest) {
        std::vector<int> sx(w);
        for (int x = 0; x < w; ++x)
            sx[x] = std::min(m_width - 1, static_cast<int>((x + 0.5) * m_width / w));
        for (int y = 0; y < h; ++y) {
            const int sy = std::min(m_height - 1, static_cast<int>((y + 0.5) * m_height / h));
            const std::uint8_t* s = GetBits(sy);
            std::uint8_t* d = out.GetBits(y);
            for (int x = 0; x < w; ++x) {
                if (m_bpp == 24) std::copy_n(s + 3 * sx[x], 3, d + 3 * x);
                else if (m_bpp == 8) d[x] = s[sx[x]];
                else out.SetPixelIndex(x, y, GetPixelIndex(sx[x], sy));
                if (AlphaIsValid()) out.AlphaSet(x, y, AlphaGet(sx[x], sy));
            }
            if (!step(y)) return false;
        }
    } else {
        const Taps xt = MakeTaps(m_width, w, mode);
        const Taps yt = MakeTaps(m_height, h, mode);
        bool ok;
        if (gray) {
            ok = FilterPlane<1>(m_bits.data(), m_effWidth, m_width, out.m_bits.data(), out.m_effWidth, w, h, xt, yt,
                                step);
        } else if (m_bpp == 24) {
            ok = FilterPlane<3>(m_bits.data(), m_effWidth, m_width, out.m_bits.data(), out.m_effWidth, w, h, xt, yt,
                                step);
        } else {
            // Other depths are filtered from a 24-bit copy, so this picture itself stays
            // unchanged.
            CFaceImage rgb(*this, true, false, false);
            ok = rgb.IncreaseBpp(24) && FilterPlane<3>(rgb.m_bits.data(), rgb.m_effWidth, m_width, out.m_bits.data(),
                                                       out.m_effWidth, w, h, xt, yt, step);
        }
        // Alpha rows are m_width bytes with no padding, and its step never stops, so progress
        // reflects the colour pass only.
        if (ok && AlphaIsValid())
            ok = FilterPlane<1>(m_alpha.data(), m_width, m_width, out.m_alpha.data(), w, w, h, xt, yt,
                                [](int) { return true; });
        if (!ok) {
            // An error message is set only when GetEscape returns 0.
            if (GetEscape() == 0) SetLastError("Resample failed");
            return false;
        }
    }
    // Only a finished result replaces dst, or this picture when dst is null; on any failure both
    // are left untouched.
    SetProgress(100);
    (dst ? dst : this)->Adopt(out);
    return true;
}
