// Gaussian skin-colour model in the CbCr plane: likelihood, 3 x 3 mean,
// binarisation and erosion into a skin map.
#pragma once

#include "platform/base/colour.h"

#include <cstdint>
#include <vector>

class CSkinColorModel {
public:
    // rows: height pointers to width pixels, top row first; borrowed.
    CSkinColorModel(const RGBQUAD* const* rows, int width, int height);
    virtual ~CSkinColorModel() = default;

    static void RGBToCbCr(float out[2], int r, int g, int b);
    void ComputeLikelihood();
    static void Smooth3x3(float* map, int width, int height);
    // False without any effect until the likelihood is ready.
    bool Binarize();
    // Entry 3k + l stands for the neighbour at row offset 1 - k, column offset
    // 1 - l; -1 leaves it out.
    bool Erode(const int element[9]);

    // 1 skin, 0 not; row-major, top row first.
    const std::vector<std::uint8_t>& SkinMap() const { return m_skin; }
    const std::vector<float>& Likelihood() const { return m_likelihood; }

private:
    float m_meanCb = 110.4361f;
    float m_meanCr = 150.55991f;
    float m_cov[4] = {170.13010f, 12.143f, 12.143f, 300.45740f};
    int m_width;
    int m_height;
    const RGBQUAD* const* m_rows;
    std::vector<float> m_likelihood;
    std::vector<std::uint8_t> m_skin;
    bool m_binarized = false;
    bool m_likelihoodReady = false;
};
