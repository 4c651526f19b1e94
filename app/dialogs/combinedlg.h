// CCombineDlg: the source documents and channels that make the components of
// a new picture, and their colour space.
#pragma once

#include "app/dialogs/imagedlg.h"
#include "app/dialogs/imagedoclist.h"

class CCombineDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CCombineDlg(ImageDocList docs, QWidget* parent = nullptr);

    // Red/H/Y/X, green/S/U/I/Y, blue/L/V/Q/Z and alpha; the alpha source may
    // be none.
    QPointer<CDocument> m_pSource[4];
    int m_nChannel[4] = {1, 2, 3, 0};  // 0 gray, 1 red, 2 green, 3 blue
    int m_nColorSpace = 0;             // 0 RGB, 1 HSL, 2 YUV, 3 YIQ, 4 XYZ

    QComboBox* m_listSource[4];
    QComboBox* m_listChannel[4];
    QComboBox* m_listColorSpace;

protected:
    void OnInitDialog() override;
    void ReadControls() override;

private:
    ImageDocList m_docs;
};
