// CResampleDlg: the new size of the picture, by a factor or as width and
// height (optionally keeping the aspect ratio), and the interpolation.
#pragma once

#include "app/dialogs/imagedlg.h"

#include <cstdint>

class QCheckBox;

class CResampleDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CResampleDlg(QWidget* parent = nullptr);

    int m_nMethod = 2;  // "Bilinear 2 (pixel center)"
    int m_nMode = 1;    // 1 by factor, 0 by width and height
    float m_fRatio = 1.0f;
    std::uint32_t m_nWidth = 0;  // of the picture
    std::uint32_t m_nHeight = 0;
    float m_fFactor = 2.0f;
    std::uint32_t m_nNewHeight = 0;
    std::uint32_t m_nNewWidth = 0;

    QButtonGroup* m_radiosMode;  // 0 "缩放比例", 1 "图像宽×高"
    QLineEdit* m_editFactor;
    QLineEdit* m_editWidth;
    QLineEdit* m_editHeight;
    QCheckBox* m_checkKeepRatio;
    QComboBox* m_listMethod;

    // The command's presets for a picture of that size: factor 2, width 100
    // and the height that keeps the ratio.
    void Preset(std::uint32_t width, std::uint32_t height);
    // trunc(|factor| x side), saturated; the command computes the size of the
    // factor mode with it too.
    static std::uint32_t ScaleSide(float factor, std::uint32_t side);
    // The size the command uses: from the factor in factor mode.
    std::uint32_t ResultWidth() const;
    std::uint32_t ResultHeight() const;

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void ReadControls() override;

private:
    // The rules of user edits of the three fields.
    void OnFactorEdited(const QString& text);
    // The other side follows the typed one while the ratio is kept.
    void OnSizeEdited(bool widthTyped);
};
