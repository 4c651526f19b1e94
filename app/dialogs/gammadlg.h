// CGammaDlg: the gamma of the gamma correction.
#pragma once

#include "app/dialogs/imagedlg.h"

class CGammaDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CGammaDlg(QWidget* parent = nullptr);

    float m_fGamma = 0;
    QLineEdit* m_editGamma;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
