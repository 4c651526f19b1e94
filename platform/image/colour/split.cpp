// SplitRGB, SplitHSL, SplitYUV, SplitYIQ, SplitXYZ, SplitCMYK: one grey picture per component.
#include <array>
#include <vector>

#include "platform/image/colour/colourspace.h"
#include "platform/image/faceimage.h"
#include "platform/image/kitops.h"

namespace {

// Fills planes (8-bit grey pictures of the source's size, null for an output
// not asked for) with conv(r, g, b), a array of N components per colour.
template <std::size_t N, typename Conv>
bool FillPlanes(CFaceImage& source, std::array<CFaceImage*, N> planes, Conv conv)
{
    // Palette pictures convert each entry once and then look up every pixel. 24-bit pictures call
    // conv on every pixel. Table entries past GetNumColors stay 0.
    const int w = source.GetWidth();
    if (source.GetBpp() <= 8) {
        // Palette pictures: convert each entry once.
        std::array<std::array<std::uint8_t, 256>, N> table{};
        for (int i = 0; i < source.GetNumColors(); ++i) {
            const RGBQUAD q = source.GetPaletteColor(static_cast<std::uint8_t>(i));
            const auto c = conv(q.rgbRed, q.rgbGreen, q.rgbBlue);
            for (std::size_t k = 0; k < N; ++k) table[k][i] = c[k];
        }
        return kitops::ForEachRow(source, source.GetHeight(), w, [&](int y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t index = source.GetPixelIndex(x, y);
                for (std::size_t k = 0; k < N; ++k)
                    if (planes[k]) planes[k]->GetBits(y)[x] = table[k][index];
            }
        });
    }
    return kitops::ForEachRow(source, source.GetHeight(), w, [&](int y) {
        const std::uint8_t* s = source.GetBits(y);
        std::array<std::uint8_t*, N> d{};
        for (std::size_t k = 0; k < N; ++k) d[k] = planes[k] ? planes[k]->GetBits(y) : nullptr;
        for (int x = 0; x < w; ++x, s += 3) {
            // The source row is blue, green, red, so s[2] goes first as red.
            const auto c = conv(s[2], s[1], s[0]);
            for (std::size_t k = 0; k < N; ++k)
                if (d[k]) d[k][x] = c[k];
        }
    });
}

// Passes the three channels through unchanged, so SplitRGB can share the conversion path.
struct RgbComponents {
    std::array<std::uint8_t, 3> operator()(int r, int g, int b) const
    {
        return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
    }
};

}  // namespace

// Creates an 8-bit plane only for each non-null output, and fills all of them in one pass. Each
// plane is handed over with Adopt only after the whole fill succeeds, so on failure or cancel no
// output changes. The planes are made with Create, not CreateLike, so they do not take this
// picture's metadata.
template <std::size_t N, typename Conv>
bool CFaceImage::SplitInto(const char* operation, std::array<CFaceImage*, N> outputs, Conv conv)
{
    if (!RequireValid(operation)) return false;
    std::array<CFaceImage, N> planes;
    std::array<CFaceImage*, N> wanted{};
    try {
        for (std::size_t k = 0; k < N; ++k) {
            if (!outputs[k]) continue;
            if (!planes[k].Create(m_width, m_height, 8)) {
                SetLastError(planes[k].GetLastError());
                return false;
            }
            wanted[k] = &planes[k];
        }
    } catch (const std::bad_alloc&) {
        SetLastError("Not enough memory");
        return false;
    }
    // wanted holds nulls where no output was given, and FillPlanes skips those.
    if (!FillPlanes<N>(*this, wanted, conv)) return false;
    for (std::size_t k = 0; k < N; ++k)
        if (outputs[k]) outputs[k]->Adopt(planes[k]);
    SetProgress(100);
    return true;
}

bool CFaceImage::SplitRGB(CFaceImage* r, CFaceImage* g, CFaceImage* b)
{
    return SplitInto<3>("SplitRGB", {r, g, b}, RgbComponents{});
}

bool CFaceImage::SplitHSL(CFaceImage* h, CFaceImage* s, CFaceImage* l)
{
    return SplitInto<3>("SplitHSL", {h, s, l}, colourspace::RgbToHsl);
}

bool CFaceImage::SplitYUV(CFaceImage* y, CFaceImage* u, CFaceImage* v)
{
    return SplitInto<3>("SplitYUV", {y, u, v}, colourspace::RgbToYuv);
}

bool CFaceImage::SplitYIQ(CFaceImage* y, CFaceImage* i, CFaceImage* q)
{
    return SplitInto<3>("SplitYIQ", {y, i, q}, colourspace::RgbToYiq);
}

bool CFaceImage::SplitXYZ(CFaceImage* x, CFaceImage* y, CFaceImage* z)
{
    return SplitInto<3>("SplitXYZ", {x, y, z}, colourspace::RgbToXyz);
}

bool CFaceImage::SplitCMYK(CFaceImage* c, CFaceImage* m, CFaceImage* y, CFaceImage* k)
{
    // Four components, so the arrays here have four slots.
    return SplitInto<4>("SplitCMYK", {c, m, y, k}, colourspace::RgbToCmyk);
}
