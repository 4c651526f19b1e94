// CFftDlg: real and imaginary source documents, direction and options of the
// Fourier transform.
#pragma once

#include "app/dialogs/imagedlg.h"
#include "app/dialogs/imagedoclist.h"

class QCheckBox;

class CFftDlg : public CImageDlg {
    Q_OBJECT
public:
    explicit CFftDlg(ImageDocList docs, QWidget* parent = nullptr);

    QPointer<CDocument> m_pReal;
    QPointer<CDocument> m_pImag;
    int m_nDirection = 1;  // 1 forward, -1 inverse
    int m_bForceFFT = 1;
    int m_bMagnitude = 0;

    QComboBox* m_listReal;
    QComboBox* m_listImag;
    QCheckBox* m_checkInverse;
    QCheckBox* m_checkMagnitude;
    QCheckBox* m_checkForceFFT;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    ImageDocList m_docs;
};
