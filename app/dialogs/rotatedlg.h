// CRotateDlg: angle, interpolation and overflow of the rotation by any angle.
#pragma once

#include "app/dialogs/imagedlg.h"

class QCheckBox;

class CRotateDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CRotateDlg(QWidget* parent = nullptr);

    float m_fAngle = 0;     // degrees
    int m_nMethod = 1;      // interpolation list entry, "Bilinear"
    int m_nOverflow = 0;    // overflow list entry, "Background (or [0,0] color)"
    int m_bKeepSize = 1;    // "保持原始大小"
    QLineEdit* m_editAngle;
    QComboBox* m_listMethod;
    QComboBox* m_listOverflow;
    QCheckBox* m_checkKeepSize;

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void ReadControls() override;
};
