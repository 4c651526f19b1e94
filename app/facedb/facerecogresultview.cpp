/*
 * Shows the document's results in a hand-painted scroll area. ShowResults copies the list and
 * sizes the scroll range from CGalleryLayout. paintEvent then draws each result's picture and
 * caption in its layout cell, offset by the scroll bars' values.
 */
#include "app/facedb/facerecogresultview.h"

#include "app/facedb/facerecogdoc.h"
#include "app/facedb/facesample.h"
#include "app/facedb/recogids.h"

#include <QPainter>
#include <QScrollBar>

CFaceRecogResultView::CFaceRecogResultView()
{
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

CGalleryLayout CFaceRecogResultView::Layout() const
{
    return CGalleryLayout(QSize(kFaceWidth, kFaceHeight), fontMetrics().height());
}

void CFaceRecogResultView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // A placeholder extent until the first results set the real one.
    SetScrollSizes(QSize(100, 100));
}

void CFaceRecogResultView::OnDocumentAttached()
{
    if (auto* doc = dynamic_cast<CFaceRecogDoc*>(GetDocument()))
        connect(doc, &CFaceRecogDoc::resultsChanged, this, [this, doc] { ShowResults(doc->GetResults()); });
}

void CFaceRecogResultView::ShowResults(std::vector<RecogResultEntry> results)
{
    m_results = std::move(results);
    SetScrollSizes(Layout().ScrollSize(m_results));
    viewport()->update();
}

void CFaceRecogResultView::ClearResults() { m_results.clear(); }

void CFaceRecogResultView::SetScrollSizes(QSize size)
{
    m_scrollSize = size;
    const QSize page = viewport()->size();
    // The range is content minus viewport, never negative: content 500 wide in a 300-pixel
    // viewport scrolls from 0 to 200.
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - page.width()));
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setRange(0, std::max(0, size.height() - page.height()));
    verticalScrollBar()->setPageStep(page.height());
    // One hundredth of the extent plus one: 500 pixels gives a step of 6.
    horizontalScrollBar()->setSingleStep(size.width() / 100 + 1);
    verticalScrollBar()->setSingleStep(size.height() / 100 + 1);
}

void CFaceRecogResultView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The viewport size changed, so the ranges are recomputed for the same content.
    SetScrollSizes(m_scrollSize);
}

// paintEvent translates by the scroll values itself, so a repaint takes the place of scrolling the
// pixels.
void CFaceRecogResultView::scrollContentsBy(int, int) { viewport()->update(); }

void CFaceRecogResultView::paintEvent(QPaintEvent*)
{
    if (m_results.empty()) return;
    QPainter painter(viewport());
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QFontMetrics metrics = fontMetrics();
    const std::vector<GalleryCell> cells = Layout().Cells(m_results);
    for (size_t i = 0; i < cells.size(); ++i) {
        // cells[i] is paired with m_results[i]; a null picture leaves its cell empty.
        if (!m_results[i].picture.isNull()) painter.drawImage(cells[i].picture.topLeft(), m_results[i].picture);
        const CString caption = ResultCaption(m_results[i].name, m_results[i].distance);
        // A long name is shortened in its middle so it never runs into the next caption.
        const QString text = metrics.elidedText(QString::fromUtf8(caption.GetString()), Qt::ElideMiddle,
                                                cells[i].captionWidth);
        painter.drawText(cells[i].caption + QPoint(0, metrics.ascent()), text);
    }
}
