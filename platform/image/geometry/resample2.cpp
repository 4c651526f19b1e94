// Resample2: a new size through the interpolation core, one axis at a time;
// shrinking averages the area each target pixel covers unless told not to.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "platform/image/argcheck.h"
#include "platform/image/channelview.h"
#include "platform/image/faceimage.h"
#include "platform/image/kitops.h"
#include "platform/image/geometry/interpolate.h"
#include "platform/image/rowbands.h"

namespace {

// The taps of every target position of one axis: target t reads the source
// indices index[start[t] .. start[t + 1]) (-1 = background colour).
struct AxisPlan {
    std::vector<int> start;
    std::vector<int> index;
    std::vector<float> weight;
    std::vector<char> outside;
};

AxisPlan PlanAxis(int srcSize, int dstSize, int method, int overflow, bool average)
{
    AxisPlan plan;
    plan.start.reserve(dstSize + 1);
    const double scale = double(srcSize) / dstSize;
    // Room for every tap up front (boxes overlap by at most one source pixel
    // each): a long axis would otherwise copy its plan as it grows.
    const std::size_t taps = average && scale > 1 ? std::size_t(srcSize) + dstSize
                                                  : std::size_t(interp::TapCount(method)) * dstSize;
    plan.index.reserve(taps);
    plan.weight.reserve(taps);
    plan.outside.reserve(taps);
    for (int t = 0; t < dstSize; ++t) {
        plan.start.push_back(static_cast<int>(plan.index.size()));
        if (average && scale > 1) {
            // Box over [t, t + 1) target pixels, in source pixel edges.
            const double from = t * scale, to = (t + 1) * scale;
            for (int p = static_cast<int>(std::floor(from)); p < to && p < srcSize; ++p) {
                const double cover = std::min<double>(p + 1, to) - std::max<double>(p, from);
                if (cover <= 0) continue;
                plan.index.push_back(p);
                plan.weight.push_back(static_cast<float>(cover / scale));
                plan.outside.push_back(0);
            }
            continue;
        }
        interp::Taps taps;
        const double pos = (t + 0.5) * scale - 0.5;
        int count = 0;
        interp::WithMethod(method, [&](auto m) {
            constexpr int M = decltype(m)::value;
            interp::AxisTaps<M>(pos, srcSize, overflow, taps);
            count = interp::TapCount(M);
        });
        for (int k = 0; k < count; ++k) {
            plan.index.push_back(taps.index[k]);
            plan.weight.push_back(taps.weight[k]);
            plan.outside.push_back(taps.outside[k]);
        }
    }
    plan.start.push_back(static_cast<int>(plan.index.size()));
    return plan;
}


// What both orders of the two passes read and write.
struct Passes {
    const ChannelSource& source;
    const std::uint8_t* alpha;  // the source's alpha channel, null without
    const AxisPlan& xs;
    const AxisPlan& ys;
    bool withAlpha;
    bool transparent;
    CFaceImage& out;
};

// The background (no colour is named here) is opaque white: 255 in every channel.
constexpr float kBackground = 255;

// Columns first: each target row sums its source rows, then samples across.
bool ColumnsFirst(CFaceImage& image, const Passes& p)
{
    const int sw = p.source.Width(), c = p.source.Channels(), w = p.out.GetWidth(), h = p.out.GetHeight();
    const AxisPlan &xs = p.xs, &ys = p.ys;
    return RunRowBands(image, h, w, [&](int begin, int end) {
        // One source row's worth of channels (and alpha) summed down the taps.
        std::vector<float> column(static_cast<std::size_t>(sw) * c), columnAlpha(p.withAlpha ? sw : 0);
        for (int y = begin; y < end; ++y) {
            std::fill(column.begin(), column.end(), 0.0f);
            std::fill(columnAlpha.begin(), columnAlpha.end(), 0.0f);
            for (int k = ys.start[y]; k < ys.start[y + 1]; ++k) {
                const float wt = ys.weight[k];
                const int sy = ys.index[k];
                float* col = column.data();
                if (sy < 0) {
                    for (int i = 0; i < sw * c; ++i) col[i] += wt * kBackground;
                    for (float& a : columnAlpha) a += wt * kBackground;
                    continue;
                }
                const std::uint8_t* row = p.source.Row(sy);
                for (int i = 0; i < sw * c; ++i) col[i] += wt * row[i];
                if (p.withAlpha && !(p.transparent && ys.outside[k])) {
                    const std::uint8_t* ar = p.alpha ? p.alpha + static_cast<std::size_t>(sy) * sw : nullptr;
                    for (int i = 0; i < sw; ++i) columnAlpha[i] += wt * (ar ? ar[i] : 255);
                }
            }
            std::uint8_t* d = p.out.GetBits(y);
            std::uint8_t* da = p.withAlpha ? p.out.AlphaGetPointer(0, y) : nullptr;
            for (int x = 0; x < w; ++x) {
                float acc[4] = {0, 0, 0, 0};
                for (int k = xs.start[x]; k < xs.start[x + 1]; ++k) {
                    const float wt = xs.weight[k];
                    const int sx = xs.index[k];
                    if (sx < 0) {
                        for (int ch = 0; ch <= c; ++ch) acc[ch] += wt * kBackground;
                        continue;
                    }
                    const float* v = &column[static_cast<std::size_t>(sx) * c];
                    for (int ch = 0; ch < c; ++ch) acc[ch] += wt * v[ch];
                    if (p.withAlpha && !(p.transparent && xs.outside[k])) acc[c] += wt * columnAlpha[sx];
                }
                for (int ch = 0; ch < c; ++ch) d[x * c + ch] = interp::ToByte(acc[ch]);
                if (da) da[x] = interp::ToByte(acc[c]);
            }
        }
    });
}

// Rows first: each source row sampled across once into floats, then every
// target row summed from those.
bool RowsFirst(CFaceImage& image, const Passes& p)
{
    const int sw = p.source.Width(), sh = p.source.Height(), c = p.source.Channels();
    const int w = p.out.GetWidth(), h = p.out.GetHeight();
    const AxisPlan &xs = p.xs, &ys = p.ys;
    std::vector<float> across, acrossAlpha;
    try {
        across.resize(static_cast<std::size_t>(sh) * w * c);
        acrossAlpha.resize(p.withAlpha ? static_cast<std::size_t>(sh) * w : 0);
    } catch (const std::bad_alloc&) {
        image.SetLastError("Resample2: not enough memory");
        return false;
    }
    const bool sampled = RunRowBands(image, sh, std::int64_t(sw) + w, [&](int begin, int end) {
        for (int sy = begin; sy < end; ++sy) {
            const std::uint8_t* row = p.source.Row(sy);
            const std::uint8_t* ar = p.alpha ? p.alpha + static_cast<std::size_t>(sy) * sw : nullptr;
            float* d = &across[static_cast<std::size_t>(sy) * w * c];
            float* da = p.withAlpha ? &acrossAlpha[static_cast<std::size_t>(sy) * w] : nullptr;
            for (int x = 0; x < w; ++x) {
                float acc[4] = {0, 0, 0, 0};
                for (int k = xs.start[x]; k < xs.start[x + 1]; ++k) {
                    const float wt = xs.weight[k];
                    const int sx = xs.index[k];
                    if (sx < 0) {
                        for (int ch = 0; ch <= c; ++ch) acc[ch] += wt * kBackground;
                        continue;
                    }
                    for (int ch = 0; ch < c; ++ch) acc[ch] += wt * row[sx * c + ch];
                    if (p.withAlpha && !(p.transparent && xs.outside[k])) acc[c] += wt * (ar ? ar[sx] : 255);
                }
                for (int ch = 0; ch < c; ++ch) d[x * c + ch] = acc[ch];
                if (da) da[x] = acc[c];
            }
        }
    }, 0, 50);
    return sampled && RunRowBands(image, h, w, [&](int begin, int end) {
        std::vector<float> acc(static_cast<std::size_t>(w) * c), accAlpha(p.withAlpha ? w : 0);
        for (int y = begin; y < end; ++y) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            std::fill(accAlpha.begin(), accAlpha.end(), 0.0f);
            for (int k = ys.start[y]; k < ys.start[y + 1]; ++k) {
                const float wt = ys.weight[k];
                const int sy = ys.index[k];
                if (sy < 0) {
                    for (float& v : acc) v += wt * kBackground;
                    for (float& a : accAlpha) a += wt * kBackground;
                    continue;
                }
                const float* row = &across[static_cast<std::size_t>(sy) * w * c];
                for (std::size_t i = 0; i < acc.size(); ++i) acc[i] += wt * row[i];
                if (p.withAlpha && !(p.transparent && ys.outside[k])) {
                    const float* ar = &acrossAlpha[static_cast<std::size_t>(sy) * w];
                    for (int i = 0; i < w; ++i) accAlpha[i] += wt * ar[i];
                }
            }
            std::uint8_t* d = p.out.GetBits(y);
            for (std::size_t i = 0; i < acc.size(); ++i) d[i] = interp::ToByte(acc[i]);
            if (std::uint8_t* da = p.withAlpha ? p.out.AlphaGetPointer(0, y) : nullptr)
                for (int x = 0; x < w; ++x) da[x] = interp::ToByte(accAlpha[x]);
        }
    }, 50, 100);
}

}  // namespace

bool CFaceImage::Resample2(long newWidth, long newHeight, int method, int overflow, CFaceImage* dst,
                           bool disableAveraging)
{
    if (!RequireValid("Resample2")) return false;
    if (!kitops::CheckSize(*this, "Resample2", newWidth, newHeight)) return false;
    const int w = static_cast<int>(newWidth), h = static_cast<int>(newHeight);
    if (method == interp::kNearest) {
        // Nearest pixel keeps palette pictures as they are: the warp samples indices.
        const double sx = double(m_width) / w, sy = double(m_height) / h;
        return Warp("Resample2", w, h, method, overflow, nullptr,
                    [=](int y, double* xs, double* ys) {
                        for (int x = 0; x < w; ++x) {
                            xs[x] = (x + 0.5) * sx - 0.5;
                            ys[x] = (y + 0.5) * sy - 0.5;
                        }
                    },
                    dst);
    }
    if (!CheckInterpolation(*this, "Resample2", method, overflow)) return false;
    ChannelSource source;
    if (!source.Init(*this)) return false;
    const bool withAlpha = !m_alpha.empty() || overflow == interp::kTransparent;
    const bool transparent = overflow == interp::kTransparent;
    CFaceImage out;
    AxisPlan xs, ys;
    try {
        if (!CreateLike(out, w, h, source.Bpp())) return false;
        DropPaletteTransparency(out, source);
        if (withAlpha) out.m_alpha.resize(static_cast<std::size_t>(w) * h);
        xs = PlanAxis(m_width, w, method, overflow, !disableAveraging);
        ys = PlanAxis(m_height, h, method, overflow, !disableAveraging);
    } catch (const std::bad_alloc&) {
        SetLastError("Resample2: not enough memory");
        return false;
    }
    const Passes passes{source, m_alpha.empty() ? nullptr : m_alpha.data(), xs, ys, withAlpha, transparent, out};
    // Columns first sums whole source rows into every target row; rows first
    // samples each source row once. The cheaper order is taken, so shrinking
    // one axis while growing the other costs what the pixels cost; rows first
    // holds a float copy of the source rows, so only when they are no more
    // than the target's.
    const double taps = double(xs.index.size()), rowTaps = double(ys.index.size());
    const double columnsFirst = rowTaps * m_width + double(h) * taps;
    const double rowsFirst = double(m_height) * taps + rowTaps * w;
    const bool done = rowsFirst < columnsFirst && m_height <= h ? RowsFirst(*this, passes) : ColumnsFirst(*this, passes);
    if (!done) return false;
    SetProgress(100);
    (dst ? dst : this)->Adopt(out);
    return true;
}
