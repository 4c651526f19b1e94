// CDecreaseBppDlg: colour depth, palette kind, error diffusion and the
// largest number of colours of the reduction.
#pragma once

#include "app/dialogs/imagedlg.h"

class QCheckBox;

class CDecreaseBppDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CDecreaseBppDlg(QWidget* parent = nullptr);

    int m_bOptimized = 0;
    int m_nBpp = 4;  // 1, 4 or 8
    int m_bErrorDiffusion = 0;
    std::int32_t m_nMaxColors = 256;  // 2..256

    QButtonGroup* m_radiosPalette;  // "Standard", "Optimized"
    QButtonGroup* m_radiosBpp;      // "1", "4", "8"
    QCheckBox* m_checkErrorDiffusion;
    QCheckBox* m_checkLimitColors;
    QLineEdit* m_editMaxColors;

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void OnOK() override;
};
