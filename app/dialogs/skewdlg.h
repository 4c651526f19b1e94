// CSkewDlg: pivot and skew of the skew command, with the slope and angle that
// the skew gives on the picture's size.
#pragma once

#include "app/dialogs/imagedlg.h"

class QCheckBox;

class CSkewDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CSkewDlg(QWidget* parent = nullptr);

    std::int32_t m_nWidth = 0;   // of the picture
    std::int32_t m_nHeight = 0;
    int m_bInterpolate = 0;
    std::int32_t m_nPivotX = 0;
    std::int32_t m_nPivotY = 0;
    float m_fSkewX = 5.5f;
    float m_fSkewY = -5.0f;
    float m_fAngleX = 0.4f;  // degrees
    float m_fAngleY = 0.5f;
    float m_fSlopeX = 0.6f;
    float m_fSlopeY = 0.7f;

    QLineEdit* m_editPivotX;
    QLineEdit* m_editPivotY;
    QLineEdit* m_editSkewX;
    QLineEdit* m_editSkewY;
    QLineEdit* m_editAngleX;
    QLineEdit* m_editAngleY;
    QLineEdit* m_editSlopeX;
    QLineEdit* m_editSlopeY;
    QCheckBox* m_checkInterpolate;

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

private:
    // Slope and angle from the skew fields; quiet while a field does not
    // hold a number yet.
    void Compute();
};
