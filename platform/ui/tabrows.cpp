/*
 * Lays tabs out in rows along the bottom of a pane, starting a new row whenever the next tab would
 * overflow the width. Each tab caches the size the style asks for, recomputed when its text, the
 * font or the style changes, plus the rectangle it occupies now. Relayout turns those sizes into
 * rows and rectangles after every change of tabs, selection or width, then repaints. The current
 * tab is drawn last so it overlaps its neighbours, and tabAt tests it first for the same reason.
 * The row count feeds heightForWidth, so the parent layout grows the bar as rows are added.
 */
#include "platform/ui/tabrows.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>

namespace {

constexpr int kIconSize = 16;
constexpr int kIconPadding = 4;

}  // namespace

CTabRows::CTabRows(QWidget* parent) : QWidget(parent)
{
    // Highlighted under the pointer.
    setMouseTracking(true);
    // Hover state lets the style highlight a tab; mouse tracking delivers moves without a pressed
    // button so m_hover follows the pointer.
    setAttribute(Qt::WA_Hover);
    // Fixed vertical policy with height-for-width: the layout asks heightForWidth for the height
    // instead of taking the size hint's.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int CTabRows::addTab(const QIcon& icon, const QString& text)
{
    Tab tab{text, icon, {}, {}};
    // The size is measured before the tab joins the list, so Relayout sees it.
    tab.size = TabSize(tab);
    m_tabs.push_back(tab);
    Relayout();
    return count() - 1;
}

void CTabRows::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    m_tabs.erase(m_tabs.begin() + index);
    // Removing the current tab leaves no selection rather than picking a neighbour; a current tab
    // after the removed one shifts down with it, e.g. current 3, remove 1 gives 2.
    if (m_current == index)
        m_current = -1;
    else if (m_current > index)
        --m_current;
    // The hovered index may now name another tab; the next mouse move sets it again.
    m_hover = -1;
    Relayout();
}

QString CTabRows::tabText(int index) const
{
    return index >= 0 && index < count() ? m_tabs[size_t(index)].text : QString();
}

void CTabRows::setTabText(int index, const QString& text)
{
    if (index < 0 || index >= count())
        return;
    Tab& tab = m_tabs[size_t(index)];
    tab.text = text;
    tab.size = TabSize(tab);
    Relayout();
}

QIcon CTabRows::tabIcon(int index) const
{
    return index >= 0 && index < count() ? m_tabs[size_t(index)].icon : QIcon();
}

void CTabRows::setCurrentIndex(int index)
{
    // -1 is accepted and clears the selection; the same index returns without a relayout. A change
    // relayouts because the current tab's row moves next to the pane.
    if (index < -1 || index >= count() || index == m_current)
        return;
    m_current = index;
    Relayout();
}

QRect CTabRows::tabRect(int index) const
{
    return index >= 0 && index < count() ? m_tabs[size_t(index)].rect : QRect();
}

int CTabRows::tabAt(const QPoint& point) const
{
    // The current tab is drawn over its neighbours: it wins where they meet.
    if (m_current >= 0 && tabRect(m_current).contains(point))
        return m_current;
    // Tabs in one row do not overlap, so the first hit in tab order is the only one.
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(point))
            return i;
    return -1;
}

QSize CTabRows::TabSize(const Tab& tab) const
{
    // The option mirrors the one DrawTab builds, so the measured size matches what the style
    // paints.
    QStyleOptionTab opt;
    opt.initFrom(this);
    opt.shape = QTabBar::RoundedSouth;
    opt.text = tab.text;
    opt.icon = tab.icon;
    opt.iconSize = QSize(kIconSize, kIconSize);
    const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this);
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this);
    const QFontMetrics fm = fontMetrics();
    // Room for an icon only when the tab has one.
    const int icon = tab.icon.isNull() ? 0 : kIconSize + kIconPadding;
    // Text width as drawn with mnemonics shown, plus the icon and the style's horizontal and
    // vertical tab spacing; the height is at least the icon's.
    const QSize contents(fm.size(Qt::TextShowMnemonic, tab.text).width() + icon + hframe,
                         std::max(fm.height(), kIconSize) + vframe);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, contents, this);
}

int CTabRows::RowHeight() const
{
    // An empty bar keeps the height of one row: its space still takes clicks.
    int height = TabSize(Tab{QStringLiteral("X"), QIcon(), {}, {}}).height();
    for (const Tab& tab : m_tabs)
        height = std::max(height, tab.size.height());
    return height;
}

std::vector<std::vector<int>> CTabRows::Rows(int width) const
{
    // Starts with one empty row, so an empty bar still counts one row.
    std::vector<std::vector<int>> rows(1);
    int used = 0;
    for (int i = 0; i < count(); ++i) {
        const int w = m_tabs[size_t(i)].size.width();
        // A new row starts only after a non-empty one: a tab wider than the bar sits alone instead
        // of leaving an empty row. Width 100 with tabs 40, 40, 40 gives rows {0, 1} and {2}.
        if (!rows.back().empty() && used + w > width) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(i);
        used += w;
    }
    return rows;
}

int CTabRows::heightForWidth(int width) const
{
    // E.g. two rows of 22 pixels ask for 44.
    return int(Rows(width).size()) * RowHeight();
}

QSize CTabRows::sizeHint() const
{
    return {width(), heightForWidth(width())};
}

QSize CTabRows::minimumSizeHint() const
{
    // May be squeezed to no width but never below one row.
    return {0, RowHeight()};
}

void CTabRows::Relayout()
{
    // An unsized bar is laid out as 1 pixel wide, which puts each tab in a row of its own.
    const int width = std::max(1, this->width());
    m_rows = Rows(width);
    const int rows = int(m_rows.size());
    m_rowOf.assign(m_tabs.size(), 0);
    for (int r = 0; r < rows; ++r)
        for (int i : m_rows[size_t(r)])
            m_rowOf[size_t(i)] = r;
    // With no selection the rows keep tab order.
    const int currentRow = m_current >= 0 ? m_rowOf[size_t(m_current)] : 0;
    const int height = RowHeight();
    for (int r = 0; r < rows; ++r) {
        const std::vector<int>& row = m_rows[size_t(r)];
        // Rows are rotated so the current one is at the top: with 3 rows and the current tab in
        // row 1, row 1 goes to y 0, row 2 to one row height, row 0 to two. Adding rows keeps the
        // left operand of % non-negative.
        const int y = ((r - currentRow + rows) % rows) * height;
        int natural = 0;
        for (int i : row)
            natural += m_tabs[size_t(i)].size.width();
        // Several rows fill the width; a lone row keeps its tabs' own widths.
        const int extra = rows > 1 ? std::max(0, width - natural) : 0;
        int x = 0;
        for (size_t k = 0; k < row.size(); ++k) {
            Tab& tab = m_tabs[size_t(row[k])];
            // The extra width is shared evenly and the last tab takes the remainder: width 300,
            // natural 280 over 3 tabs gives each 6 more and the last 2 on top.
            int w = tab.size.width() + extra / int(row.size());
            if (k + 1 == row.size())
                w += extra % int(row.size());
            // Clamped to the space left, so a lone tab wider than the bar ends at its edge and
            // DrawTab elides its text.
            w = std::min(w, width - x);
            tab.rect = QRect(x, y, w, height);
            x += w;
        }
    }
    // updateGeometry only when the row count changes, making the layout ask heightForWidth again.
    if (rows != m_rowCount) {
        m_rowCount = rows;
        updateGeometry();
    }
    update();
}

void CTabRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width may wrap the tabs differently.
    Relayout();
}

void CTabRows::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Cached sizes depend on the font and style; the geometry is updated even with the same row
    // count because the row height may have changed.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        for (Tab& tab : m_tabs)
            tab.size = TabSize(tab);
        Relayout();
        updateGeometry();
    }
}

void CTabRows::DrawTab(QStylePainter& painter, int index, const std::vector<int>& row) const
{
    const Tab& tab = m_tabs[size_t(index)];
    QStyleOptionTab opt;
    opt.initFrom(this);
    // initFrom copies the widget's focus and hover; they are cleared so only m_hover marks a tab.
    opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    opt.shape = QTabBar::RoundedSouth;
    opt.rect = tab.rect;
    opt.icon = tab.icon;
    opt.iconSize = QSize(kIconSize, kIconSize);
    opt.row = m_rowOf[size_t(index)];
    opt.text = tab.text;
    // A tab narrowed by the clamp in Relayout loses its text's share of the shortfall: size 120 in
    // a 90-pixel rect elides the text to 30 pixels less than its advance.
    if (tab.rect.width() < tab.size.width())
        opt.text = fontMetrics().elidedText(tab.text, Qt::ElideRight,
                                            fontMetrics().horizontalAdvance(tab.text) - (tab.size.width() - tab.rect.width()));
    if (index == m_current)
        opt.state |= QStyle::State_Selected;
    if (index == m_hover && isEnabled())
        opt.state |= QStyle::State_MouseOver;
    // Position within its own row, so the style draws both ends of every row.
    const auto at = std::find(row.begin(), row.end(), index) - row.begin();
    const bool first = at == 0, last = size_t(at) + 1 == row.size();
    opt.position = first && last ? QStyleOptionTab::OnlyOneTab
                   : first       ? QStyleOptionTab::Beginning
                   : last        ? QStyleOptionTab::End
                                 : QStyleOptionTab::Middle;
    opt.selectedPosition = QStyleOptionTab::NotAdjacent;
    // Neighbours by index on another row are not next to the selected tab on screen, so they keep
    // NotAdjacent.
    if (m_current >= 0 && m_rowOf[size_t(m_current)] == m_rowOf[size_t(index)]) {
        if (m_current == index - 1)
            opt.selectedPosition = QStyleOptionTab::PreviousIsSelected;
        else if (m_current == index + 1)
            opt.selectedPosition = QStyleOptionTab::NextIsSelected;
    }
    // Styles draw a bottom tab as if its row were the bar's first one.
    opt.rect.moveTop(0);
    // The painter is moved to the row's top so the style's row-0 drawing lands there.
    painter.save();
    painter.translate(0, tab.rect.top());
    painter.drawControl(QStyle::CE_TabBarTab, opt);
    painter.restore();
}

void CTabRows::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    // Every other tab first, the current one last, so it is drawn over its neighbours.
    for (const std::vector<int>& row : m_rows)
        for (int i : row)
            if (i != m_current)
                DrawTab(painter, i, row);
    if (m_current >= 0)
        DrawTab(painter, m_current, m_rows[size_t(m_rowOf[size_t(m_current)])]);
}

void CTabRows::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are left to the base class.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The second press of a double click selects nothing: the first may
    // have moved the rows under the pointer, and the double click acts on
    // the tab that one selected.
    if (event->flags().testFlag(Qt::MouseEventCreatedDoubleClick)) {
        event->accept();
        return;
    }
    // A press on empty space selects nothing and emits nothing, yet is still accepted.
    const int index = tabAt(event->position().toPoint());
    if (index >= 0) {
        // Selected before the signal, so handlers see the new current index and the rows already
        // moved.
        setCurrentIndex(index);
        emit tabBarClicked(index);
    }
    event->accept();
}

void CTabRows::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Reports the selected tab, not the one under the pointer; nothing is emitted when none is
    // selected.
    if (event->button() == Qt::LeftButton && m_current >= 0)
        emit tabBarDoubleClicked(m_current);
    event->accept();
}

void CTabRows::mouseMoveEvent(QMouseEvent* event)
{
    SetHover(tabAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void CTabRows::leaveEvent(QEvent* event)
{
    SetHover(-1);
    QWidget::leaveEvent(event);
}

void CTabRows::SetHover(int index)
{
    // Repaints only when the hovered tab changes.
    if (index == m_hover)
        return;
    m_hover = index;
    update();
}
