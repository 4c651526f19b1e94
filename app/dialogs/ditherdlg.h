// CDitherDlg: the method of the dithering to black and white.
#pragma once

#include "app/dialogs/imagedlg.h"

class CDitherDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CDitherDlg(QWidget* parent = nullptr);

    int m_nMethod = 0;  // 0..7, the index of the checked radio
    QButtonGroup* m_radiosMethod;

protected:
    void OnInitDialog() override;
    void ReadControls() override;
};
