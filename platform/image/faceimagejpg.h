// JPEG picture with the camera data (EXIF) of the file it came from.
#pragma once

#include <cstdio>
#include <string>

#include "platform/image/faceimage.h"

class CFaceImageJPG : public CFaceImage {
public:
    // What the markers of a JPEG file say. Floats are 0 when the file does
    // not give them; FlashUsed is -1 then.
    struct EXIFINFO {
        std::string Version;      // EXIF version, e.g. "0220"
        std::string CameraMake;
        std::string CameraModel;
        std::string DateTime;     // "YYYY:MM:DD HH:MM:SS", when taken
        int Width = 0;            // of the JPEG frame
        int Height = 0;
        int Orientation = 0;      // 1..8, 0 unknown
        int IsColor = 0;          // 1 for three or more components
        int Process = 0;          // start-of-frame marker: 192 baseline, 194 progressive, ...
        int FlashUsed = -1;       // flash tag value
        float FocalLength = 0;    // mm
        float ExposureTime = 0;   // s
        float ApertureFNumber = 0;
        float Distance = 0;       // subject distance in m, negative = infinite
        float CCDWidth = 0;       // mm, from the focal-plane resolution
        float ExposureBias = 0;
        int Whitebalance = 0;
        int MeteringMode = 0;
        int ExposureProgram = 0;
        int ISOequivalent = 0;
        int CompressionLevel = 0;  // compressed bits per pixel, rounded
        float FocalplaneXRes = 0;
        float FocalplaneYRes = 0;
        float FocalplaneUnits = 0;  // mm per focal-plane resolution unit
        float Xresolution = 0;
        float Yresolution = 0;
        float ResolutionUnit = 0;  // inches per unit (1 inch, 1/2.54 cm): resolution / unit = dpi
        float Brightness = 0;
        std::string Comments;      // the file's comment marker
        bool IsExif = false;       // an EXIF block was read
    };

    // Reads the markers of the JPEG stream at the file's position up to the
    // image data. True when an EXIF block was found; the frame size,
    // process and comment are filled in any case.
    bool DecodeExif(CImageFile* file);
    bool DecodeExif(std::FILE* file);
    const EXIFINFO& GetExifInfo() const { return m_exifInfo; }

private:
    EXIFINFO m_exifInfo;
};
