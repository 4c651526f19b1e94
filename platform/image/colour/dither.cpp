// Dither: black and white by error diffusion or an ordered matrix.
#include <vector>

#include "platform/image/faceimage.h"
#include "platform/image/greypalette.h"
#include "platform/image/kitops.h"

namespace {

// One error diffusion kernel: weights on the rows below and to the right of
// the current pixel (row 0 is the current row, offsets from -3 to +3).
struct Kernel {
    int divisor;
    int rows;
    int weight[4][7];  // [row][dx + 3]
};

const Kernel kKernels[] = {
    // Floyd-Steinberg
    {16, 2, {{0, 0, 0, 0, 7, 0, 0}, {0, 0, 3, 5, 1, 0, 0}}},
    // Burkes
    {32, 2, {{0, 0, 0, 0, 8, 4, 0}, {0, 2, 4, 8, 4, 2, 0}}},
    // Stucki
    {42, 3, {{0, 0, 0, 0, 8, 4, 0}, {0, 2, 4, 8, 4, 2, 0}, {0, 1, 2, 4, 2, 1, 0}}},
    // Jarvis-Judice-Ninke
    {48, 3, {{0, 0, 0, 0, 7, 5, 0}, {0, 3, 5, 7, 5, 3, 0}, {0, 1, 3, 5, 3, 1, 0}}},
    // Sierra
    {32, 3, {{0, 0, 0, 0, 5, 3, 0}, {0, 2, 4, 5, 4, 2, 0}, {0, 0, 2, 3, 2, 0, 0}}},
    // Stevenson-Arce
    {200, 4, {{0, 0, 0, 0, 0, 32, 0}, {12, 0, 26, 0, 30, 0, 16}, {0, 12, 0, 26, 0, 12, 0}, {5, 0, 12, 0, 12, 0, 5}}},
};

int BayerValue(int x, int y, int n)
{
    // Recursive Bayer index: each bit pair of (x ^ y, y) from the lowest
    // gives the next base-4 digit from the highest.
    int v = 0;
    for (int bit = 1; bit < n; bit <<= 1) {
        const int xb = (x & bit) ? 1 : 0;
        const int yb = (y & bit) ? 1 : 0;
        v = (v << 2) | ((xb ^ yb) << 1) | yb;
    }
    return v;
}

}  // namespace

bool CFaceImage::Dither(long method)
{
    if (!RequireValid("Dither")) return false;
    if (method < 0 || method > 7) {
        SetLastError("Dither: unknown method");
        return false;
    }
    CFaceImage out;
    if (!MakeBlackAndWhite(out)) return false;
    const bool identity = HasIdentityGrayPalette(*this);
    const int w = m_width;
    std::vector<std::uint8_t> grey;
    std::vector<int> err;
    try {
        grey.resize(static_cast<std::size_t>(w));
        err.assign(static_cast<std::size_t>(w + 6) * 4, 0);
    } catch (const std::bad_alloc&) {
        SetLastError("Not enough memory");
        return false;
    }
    const Kernel* kernel = nullptr;
    int matrix = 0;
    if (method == 1) matrix = 8;
    else if (method == 7) matrix = 4;
    else kernel = &kKernels[method == 0 ? 0 : method - 1];
    const std::size_t stride = static_cast<std::size_t>(w + 6);
    // Rows from the top, as the picture is seen.
    for (int row = 0; row < m_height; ++row) {
        const int y = m_height - 1 - row;
        kitops::ReadRowGrey(*this, y, grey.data(), identity);
        std::uint8_t* d = out.GetBits(y);
        for (int x = 0; x < w; ++x) {
            bool white;
            if (kernel) {
                const int value = grey[x] + err[static_cast<std::size_t>(x + 3)] / kernel->divisor;
                white = value >= 128;
                const int e = value - (white ? 255 : 0);
                for (int r = 0; r < kernel->rows; ++r)
                    for (int dx = -3; dx <= 3; ++dx) {
                        const int wgt = kernel->weight[r][dx + 3];
                        if (wgt && x + dx >= 0 && x + dx < w)
                            err[r * stride + static_cast<std::size_t>(x + dx + 3)] += e * wgt;
                    }
            } else {
                const int m = BayerValue(x % matrix, row % matrix, matrix);
                white = (2 * grey[x] + 1) * matrix * matrix > (2 * m + 1) * 256;
            }
            if (white) d[x >> 3] = static_cast<std::uint8_t>(d[x >> 3] | (0x80 >> (x & 7)));
        }
        // The error rows move up by one.
        std::copy(err.begin() + static_cast<std::ptrdiff_t>(stride), err.end(), err.begin());
        std::fill(err.end() - static_cast<std::ptrdiff_t>(stride), err.end(), 0);
        if (!Step(row, m_height)) return false;
    }
    SetProgress(100);
    Adopt(out);
    return true;
}
