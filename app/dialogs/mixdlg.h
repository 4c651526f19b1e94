// CMixDlg: destination and source documents, operation, offset and alpha
// option of the mix, with a preview of the result scaled to at most 200
// pixels a side.
#pragma once

#include "app/dialogs/imagedlg.h"
#include "app/dialogs/imagedoclist.h"
#include "platform/image/faceimage.h"

#include <QImage>

class QCheckBox;
class QLabel;

class CMixDlg : public CImageDlg {
    Q_OBJECT
public:
    // pictureOf gives the listed documents' pictures for the preview.
    CMixDlg(ImageDocList docs, PictureOf pictureOf, QWidget* parent = nullptr);

    QPointer<CDocument> m_pSrc;
    QPointer<CDocument> m_pDst;
    long m_nOpType = CFaceImage::OpAnd;
    std::int32_t m_nXOffset = 0;
    std::int32_t m_nYOffset = 0;
    int m_bMixAlpha = 0;
    QImage m_preview;  // the bitmap the preview shows
    float m_fScale = 1.0f;
    CFaceImage m_imgSrcScaled;
    CFaceImage m_imgDstScaled;

    QComboBox* m_listDst;
    QComboBox* m_listSrc;
    QComboBox* m_listOpType;
    QLabel* m_labelPreview;
    CIconButton* m_btnRefresh;
    QLineEdit* m_editXOffset;
    QLineEdit* m_editYOffset;
    QCheckBox* m_checkMixAlpha;

    // The longest preview side.
    static constexpr int kPreviewSide = 200;
    // 200 / the destination's longer side, at most 1.
    static float PreviewScale(int width, int height);
    // The preview of the lists' and fields' values; without both pictures
    // there is none.
    void MakePreview();

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    void ReadControls() override;

private:
    void ReadSelections();
    long OpOfList() const;
    void SetPreview(QImage image);

    ImageDocList m_docs;
    PictureOf m_pictureOf;
};
