// CIncreaseBppDlg: the colour depth to raise the picture to.
#pragma once

#include "app/dialogs/imagedlg.h"

class CIncreaseBppDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CIncreaseBppDlg(QWidget* parent = nullptr);

    int m_nBpp = 24;  // 4, 8 or 24
    QButtonGroup* m_radiosBpp;

protected:
    void OnInitDialog() override;
    void ReadControls() override;
};
