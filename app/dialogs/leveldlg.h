// CLevelDlg: a dialog of one 8-bit level, the base of the opacity and
// threshold dialogs.
#pragma once

#include "app/dialogs/imagedlg.h"

#include <cstdint>

class CLevelDlg : public CImageDlg {
    Q_OBJECT
public:
    CLevelDlg(const char* caption, const char* label, QWidget* parent);

    std::uint8_t m_nLevel = 0;  // 0..255
    QLineEdit* m_editLevel;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
