// CJpegQualityDlg: quality and format of the JPEG compression test.
#pragma once

#include "app/dialogs/imagedlg.h"

class CJpegQualityDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CJpegQualityDlg(QWidget* parent = nullptr);

    std::int32_t m_nQuality = 0;  // 0..255
    int m_nFormat = 0;            // 0 JPEG, 1 JPEG 2000 code stream
    QLineEdit* m_editQuality;
    QButtonGroup* m_radiosFormat;

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void ReadControls() override;
};
