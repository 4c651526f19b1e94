// COpacityDlg: the largest alpha value of the picture.
#pragma once

#include "app/dialogs/leveldlg.h"

class COpacityDlg : public CLevelDlg {
public:
    explicit COpacityDlg(QWidget* parent = nullptr) : CLevelDlg("Opacity", "Level [0 ... 255]", parent) {}
};
