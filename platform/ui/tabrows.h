// CTabRows: tabs along the bottom of a pane, in as many rows as they need.
// When there is more than one row each row is stretched to the full width,
// and the row holding the current tab lies next to the pane, the rows after
// it below and the rows before it moved to the far side. The bar grows in
// height with its rows (height for width).
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <vector>

class QStylePainter;

class CTabRows : public QWidget {
    Q_OBJECT
public:
    explicit CTabRows(QWidget* parent = nullptr);

    int count() const { return int(m_tabs.size()); }
    int addTab(const QIcon& icon, const QString& text);
    void removeTab(int index);
    QString tabText(int index) const;
    void setTabText(int index, const QString& text);
    QIcon tabIcon(int index) const;
    // -1 selects no tab.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    // Where the tab lies in the bar; empty for an index out of range.
    QRect tabRect(int index) const;
    // The tab under the point, or -1 (empty space).
    int tabAt(const QPoint& point) const;
    int RowCount() const { return m_rowCount; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tabBarClicked(int index);
    // The selected tab: the one the double click's first click selected, or
    // the one already selected when that click hit empty space. Not the tab
    // under the second click, since the first may have moved the rows.
    void tabBarDoubleClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Tab {
        QString text;
        QIcon icon;
        QSize size;  // as the style wants it
        QRect rect;  // where it lies now
    };

    QSize TabSize(const Tab& tab) const;
    int RowHeight() const;
    // Tab indices of each row, in tab order, for a bar of that width.
    std::vector<std::vector<int>> Rows(int width) const;
    // Places every tab for the current width and selection.
    void Relayout();
    void DrawTab(QStylePainter& painter, int index, const std::vector<int>& row) const;
    void SetHover(int index);

    std::vector<Tab> m_tabs;
    std::vector<int> m_rowOf;  // row (in tab order) of each tab
    std::vector<std::vector<int>> m_rows;
    int m_current = -1;
    int m_hover = -1;
    int m_rowCount = 1;
};
