// CColorizeDlg: hue, saturation and blend of the colourising, or the shifts
// of red, green and blue.
#pragma once

#include "app/dialogs/imagedlg.h"

#include <cstdint>

class CColorizeDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CColorizeDlg(QWidget* parent = nullptr);

    std::uint8_t m_bHSL = 1;  // read at OK from the "HSL" radio
    std::uint8_t m_nHue = 0;
    std::uint8_t m_nSaturation = 0;
    std::int32_t m_nRed = 0;
    std::int32_t m_nGreen = 0;
    std::int32_t m_nBlue = 0;
    std::uint8_t m_nBlend = 50;  // percent

    QButtonGroup* m_radiosMode;  // 0 "HSL", 1 "RGB"
    QLineEdit* m_editHue;
    QLineEdit* m_editSaturation;
    QLineEdit* m_editBlend;
    QLineEdit* m_editRed;
    QLineEdit* m_editGreen;
    QLineEdit* m_editBlue;
    CIconButton* m_btnColor;

    // "颜色": the fields from a colour chooser opened at their colour.
    void OnColor();

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void ReadControls() override;

private:
    // The six fields and the values they show, one direction per exchange.
    void ExchangeFields(CDataExchange& dx, std::uint8_t& hue, std::uint8_t& saturation, std::int32_t& red,
                        std::int32_t& green, std::int32_t& blue, std::uint8_t& blend);
};
