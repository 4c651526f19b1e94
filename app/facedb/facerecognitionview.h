// CFaceRecognitionView: the recognition window's top pane, a form with the
// probe picture and the buttons "打开图像" and "识别", which are the
// document's commands.
#pragma once

#include "platform/image/faceimage.h"
#include "platform/ui/view.h"

#include <QWidget>

class QPushButton;
class CProbeFrame;

class CFaceRecognitionView : public QWidget, public CView {
    Q_OBJECT
public:
    CFaceRecognitionView();
    QWidget* GetWidget() override { return this; }

    // Copies the probe (92 x 112) and repaints.
    void SetImage(const CFaceImage* image);
    bool HasImage() const { return m_bHasImage; }
    QWidget* PictureControl() const;
    QPushButton* RecognizeButton() const { return m_btnRecognize; }

    void OnDocumentAttached() override;

private:
    void SendToDocument(unsigned id);

    CProbeFrame* m_wndPicture;
    QPushButton* m_btnOpen;
    QPushButton* m_btnRecognize;
    bool m_bHasImage = false;
};
