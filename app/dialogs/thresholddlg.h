// CThresholdDlg: the level of the binarisation.
#pragma once

#include "app/dialogs/imagedlg.h"

#include <cstdint>

class CThresholdDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CThresholdDlg(QWidget* parent = nullptr);

    std::uint8_t m_nLevel = 0;
    QLineEdit* m_editLevel;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
