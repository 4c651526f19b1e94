// COptionsDlg: JPEG quality, resolution and the writer options of the TIFF,
// GIF, JPEG and PNG codecs, with the EXIF report of the last JPEG file read.
#pragma once

#include "app/dialogs/imagedlg.h"
#include "platform/image/faceimagejpg.h"

#include <cstdint>

class QCheckBox;

class COptionsDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit COptionsDlg(QWidget* parent = nullptr);

    std::uint32_t m_nTiffCompression = 0;
    std::uint32_t m_nGifOption = 0;
    std::uint32_t m_nJpegOption = 0;  // 8 optimise, 16 progressive
    std::uint32_t m_nPngOption = 0;
    CFaceImageJPG::EXIFINFO m_exif;   // IsExif: EXIF data was read
    std::uint8_t m_nJpegQuality = 90; // 1..255
    std::int32_t m_nXResolution = 96; // 0..10000
    std::uint32_t m_nYResolution = 96;

    QLineEdit* m_editJpegQuality;
    QLineEdit* m_editXResolution;
    QLineEdit* m_editYResolution;
    // Radios in the order of their captions (see the .cpp).
    QButtonGroup* m_radiosTiff;
    QButtonGroup* m_radiosPng;
    QButtonGroup* m_radiosGif;
    QButtonGroup* m_radiosJpeg;
    QCheckBox* m_checkOptimize;
    CIconButton* m_btnExif;

    // The EXIF report in a message box captioned "EXIF".
    void ShowExifInfo();

    // Between codec option values and radio indexes.
    static int TiffRadioOfCode(std::uint32_t code);
    static std::uint32_t TiffCodeOfRadio(int radio);

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void ReadControls() override;
};
