// CRepairDlg: radius, iterations and colour space of the repair.
#pragma once

#include "app/dialogs/imagedlg.h"

class CRepairDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CRepairDlg(QWidget* parent = nullptr);

    float m_fRadius = 0;
    std::int32_t m_nIterations = 1;  // 1..50
    int m_nColorSpace = 0;           // 0 RGB, 1 HSL, 2 YUV, 3 YIQ, 4 XYZ
    QComboBox* m_listColorSpace;
    QLineEdit* m_editRadius;
    QLineEdit* m_editIterations;

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void ReadControls() override;
};
