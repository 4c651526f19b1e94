#include "app/facedb/facerecognitionview.h"

#include "app/commandids.h"
#include "platform/image/qtconvert.h"
#include "platform/ui/document.h"
#include "app/facedb/facerecogdoc.h"
#include "app/facedb/recogids.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>

namespace {
// The form's dialog units in pixels, a little flatter than the 10-point system
// font's 2 x 2 so that the picture frame fits the 150-pixel pane.
QRect DialogRect(int x, int y, int w, int h) { return QRect(2 * x, y * 15 / 8, 2 * w, h * 15 / 8); }
}  // namespace

// Control 1044: a black frame with the probe drawn at its own size, without
// smoothing, from the control's top left corner: the pixels the module sees.
class CProbeFrame : public QFrame {
public:
    explicit CProbeFrame(QWidget* parent) : QFrame(parent) { setFrameStyle(QFrame::Box | QFrame::Plain); }
    void SetImage(QImage image)
    {
        m_image = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        if (m_image.isNull()) return;
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), m_image);
    }

private:
    QImage m_image;
};

CFaceRecognitionView::CFaceRecognitionView()
{
    m_wndPicture = new CProbeFrame(this);
    m_wndPicture->setGeometry(DialogRect(18, 14, 86, 62));

    m_btnOpen = new QPushButton("打开图像", this);
    m_btnOpen->setGeometry(DialogRect(192, 16, 34, 10));
    connect(m_btnOpen, &QPushButton::clicked, this, [this] { SendToDocument(ID_RECOG_OPEN_TEST); });

    m_btnRecognize = new QPushButton("识别", this);
    m_btnRecognize->setGeometry(DialogRect(193, 37, 34, 10));
    m_btnRecognize->setEnabled(false);
    connect(m_btnRecognize, &QPushButton::clicked, this, [this] { SendToDocument(ID_RECOG_RECOGNIZE); });

    setMinimumSize(DialogRect(0, 0, 248, 75).size());
}

void CFaceRecognitionView::SetImage(const CFaceImage* image)
{
    m_bHasImage = image != nullptr;
    m_wndPicture->SetImage(image && image->IsValid() ? ToQImage(*image) : QImage());
}

QWidget* CFaceRecognitionView::PictureControl() const { return m_wndPicture; }

void CFaceRecognitionView::OnDocumentAttached()
{
    auto* doc = dynamic_cast<CFaceRecogDoc*>(GetDocument());
    if (!doc) return;
    const auto enable = [this, doc] { m_btnRecognize->setEnabled(doc->CanRecognize()); };
    connect(doc, &CFaceRecogDoc::probeChanged, this, [this, doc, enable] {
        SetImage(doc->GetTestFace());
        enable();
    });
    // The form's WM_RECOGNITION_DONE.
    connect(doc, &CFaceRecogDoc::workDone, this, [doc, enable] {
        doc->ShowElapsedTime();
        enable();
    });
    connect(doc, &CFaceRecogDoc::stateChanged, this, enable);
}

void CFaceRecognitionView::SendToDocument(unsigned id)
{
    // The buttons are the document's commands, enabled as the menu items are.
    CDocument* doc = GetDocument();
    if (!doc) return;
    CCmdUI state(id);
    doc->OnUpdateCmdUI(state);
    if (state.m_bEnabled) doc->OnCmdMsg(id);
}
