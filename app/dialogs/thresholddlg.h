// CThresholdDlg: the level of the binarisation.
#pragma once

#include "app/dialogs/leveldlg.h"

class CThresholdDlg : public CLevelDlg {
public:
    explicit CThresholdDlg(QWidget* parent = nullptr) : CLevelDlg("二值化", "阈值[0 ... 255]", parent) {}
};
