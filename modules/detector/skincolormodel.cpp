/*
 * Builds a per-pixel skin map from borrowed RGB rows. Each pixel's CbCr pair is scored by an
 * unnormalised Gaussian around a fixed mean and covariance. The scores are averaged over 3 x 3
 * blocks and scaled so the largest is 1, then thresholded at 0.5 and eroded twice.
 * ComputeLikelihood must run first: Binarize checks m_likelihoodReady and otherwise changes
 * nothing.
 */
#include "modules/detector/skincolormodel.h"

#include <cmath>

CSkinColorModel::CSkinColorModel(const RGBQUAD* const* rows, int width, int height)
    : m_width(width), m_height(height), m_rows(rows),
      m_likelihood(static_cast<size_t>(width) * height), m_skin(static_cast<size_t>(width) * height)
{
}

void CSkinColorModel::RGBToCbCr(float out[2], int r, int g, int b)
{
    out[0] = static_cast<float>(128.0 - r * 0.1482235294117647 - g * 0.2909921568627451 + (112 * b) / 255);
    out[1] = static_cast<float>((112 * r) / 255 + 128.0 - g * 0.36778823529411764 - b * 0.07142745098039215);
}

void CSkinColorModel::ComputeLikelihood()
{
    // q is the quadratic form of (u, v) with the inverse of the 2 x 2 covariance, written out
    // through its determinant; a pixel at the mean scores exp(0) = 1, and the score falls toward 0
    // with distance.
    const double c11 = m_cov[0], c12 = m_cov[1], c21 = m_cov[2], c22 = m_cov[3];
    const double det = c22 * c11 - c21 * c12;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const RGBQUAD& p = m_rows[y][x];
            float cbcr[2];
            RGBToCbCr(cbcr, p.rgbRed, p.rgbGreen, p.rgbBlue);
            const double u = static_cast<double>(cbcr[0]) - m_meanCb;
            const double v = static_cast<double>(cbcr[1]) - m_meanCr;
            const double q = (v * (v * c11 - u * c12) + u * (u * c22 - v * c21)) / det;
            m_likelihood[static_cast<size_t>(y) * m_width + x] = static_cast<float>(std::exp(-0.5 * q));
        }
    }
    Smooth3x3(m_likelihood.data(), m_width, m_height);
    // After dividing by the peak, Binarize's 0.5 is half the best pixel's score; an all-zero map
    // stays zero.
    float max = 0;
    for (float v : m_likelihood)
        if (v > max) max = v;
    for (float& v : m_likelihood) v = max > 0 ? v / max : 0.0f;
    m_likelihoodReady = true;
}

void CSkinColorModel::Smooth3x3(float* map, int width, int height)
{
    // With zero padding, border pixels average in zeros but still divide by 9, so a corner pixel
    // in a field of 1s becomes 4/9.
    const int pw = width + 2;
    std::vector<float> padded(static_cast<size_t>(pw) * (height + 2), 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) padded[static_cast<size_t>(y + 1) * pw + x + 1] = map[static_cast<size_t>(y) * width + x];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx) sum += padded[static_cast<size_t>(y + dy) * pw + x + dx];
            map[static_cast<size_t>(y) * width + x] = sum * 0.11111111f;
        }
    }
}

bool CSkinColorModel::Binarize()
{
    if (!m_likelihoodReady) return false;
    for (size_t i = 0; i < m_skin.size(); ++i) m_skin[i] = m_likelihood[i] > 0.5f ? 1 : 0;
    // No entry is -1, so all nine neighbours must be skin; the two passes together keep a pixel
    // only if its whole 5 x 5 block was skin.
    const int element[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    Erode(element);
    Erode(element);
    m_binarized = true;
    return true;
}

bool CSkinColorModel::Erode(const int element[9])
{
    // out starts at 0 and the loops skip the outer frame, so after two passes the two outermost
    // rings of the map are always 0.
    std::vector<std::uint8_t> out(m_skin.size(), 0);
    for (int y = 1; y < m_height - 1; ++y) {
        for (int x = 1; x < m_width - 1; ++x) {
            bool all = true;
            for (int k = 0; k < 3 && all; ++k)
                for (int l = 0; l < 3 && all; ++l)
                    if (element[3 * k + l] != -1 && !m_skin[static_cast<size_t>(y + 1 - k) * m_width + x + 1 - l]) all = false;
            out[static_cast<size_t>(y) * m_width + x] = all ? 1 : 0;
        }
    }
    m_skin.swap(out);
    return true;
}
