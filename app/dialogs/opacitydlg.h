// COpacityDlg: the largest alpha value of the picture.
#pragma once

#include "app/dialogs/imagedlg.h"

#include <cstdint>

class COpacityDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit COpacityDlg(QWidget* parent = nullptr);

    std::uint8_t m_nLevel = 0;
    QLineEdit* m_editLevel;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
