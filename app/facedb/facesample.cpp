/*
 * Turns a colour face picture of exactly 92 x 112 into the stored grey sample, one byte per pixel.
 */
#include "app/facedb/facesample.h"

#include "platform/image/faceimage.h"

int FaceGreyLevel(int red, int green, int blue)
{
    // For (255, 0, 0): 0.299 x 255 = 76.245, cut to 76.
    const double grey = 0.587 * green + 0.299 * red + 0.114 * blue;
    return static_cast<int>(grey);
}

bool MakeFaceSample(const CFaceImage& picture, CByteArray& sample, CString& error)
{
    if (!picture.IsValid() || picture.GetWidth() != kFaceWidth || picture.GetHeight() != kFaceHeight) {
        error.Format("人脸图像为 %d x %d,应为 %d x %d", picture.IsValid() ? picture.GetWidth() : 0,
                     picture.IsValid() ? picture.GetHeight() : 0, kFaceWidth, kFaceHeight);
        return false;
    }
    sample.resize(kFaceSampleSize);
    for (int y = 0; y < kFaceHeight; ++y)
        for (int x = 0; x < kFaceWidth; ++x) {
            const RGBQUAD c = picture.GetPixelColor(x, y, false);
            // Pixel (3, 1) lands at byte 92 x 1 + 3 = 95.
            sample[y * kFaceWidth + x] = static_cast<std::uint8_t>(FaceGreyLevel(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
    return true;
}
