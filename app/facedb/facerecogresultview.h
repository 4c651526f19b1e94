// CFaceRecogResultView: the recognition window's gallery of results, nearest
// first, each the sample's picture with its person's name and distance. It
// paints what the document handed it on the UI thread, never a list that a
// worker is filling.
#pragma once

#include "app/facedb/recogresults.h"
#include "platform/ui/view.h"

#include <QAbstractScrollArea>

class CFaceRecogResultView : public QAbstractScrollArea, public CView {
    Q_OBJECT
public:
    CFaceRecogResultView();
    QWidget* GetWidget() override { return this; }

    void OnInitialUpdate() override;
    void OnDocumentAttached() override;

    // Replaces the shown results.
    void ShowResults(std::vector<RecogResultEntry> results);
    void ClearResults();
    const std::vector<RecogResultEntry>& GetResults() const { return m_results; }
    QSize GetScrollSize() const { return m_scrollSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    CGalleryLayout Layout() const;
    void SetScrollSizes(QSize size);

    std::vector<RecogResultEntry> m_results;
    QSize m_scrollSize;
};
