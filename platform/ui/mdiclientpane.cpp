/*
 * Replaces the frame's central MDI area with a bordered container that holds the area above a
 * CMDITabBar. Event filters drive the rest: on the area's viewport they paint the background and
 * caption and catch windows being added or removed; on each subwindow they post tab updates on
 * show, hide and title changes. Detach undoes all of it and puts the bare area back as the central
 * widget.
 */
#include "platform/ui/mdiclientpane.h"

#include "platform/ui/mdiframewnd.h"
#include "platform/ui/mditabbar.h"

#include <QChildEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The tab bar's border around the area and its tabs, with a 3-D edge: shadow
// at the top and left, highlight at the bottom and right.
class TabBarFrame : public QWidget {
public:
    TabBarFrame() { setObjectName("MDITabFrame"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
};

}  // namespace

CMDIClientPane::CMDIClientPane()
{
    // Families are tried in the listed order, and the serif hint is used when none of them is
    // available.
    m_font.setFamilies({"Times New Roman", "Liberation Serif", "DejaVu Serif"});
    m_font.setStyleHint(QFont::Serif);
    m_font.setPixelSize(36);
    m_font.setBold(true);
    m_font.setItalic(true);
}

CMDIClientPane::~CMDIClientPane()
{
    Detach();
}

QMdiArea* CMDIClientPane::Area() const
{
    return m_pFrame ? m_pFrame->MdiArea() : nullptr;
}

bool CMDIClientPane::AttachToFrame(CMDIFrameWnd* frame)
{
    // Also refuses when the central widget is no longer the bare area, for example while another
    // pane wraps it.
    if (m_pFrame || !frame || frame->centralWidget() != frame->MdiArea())
        return false;
    m_pFrame = frame;
    QMdiArea* area = frame->MdiArea();
    // Takes the area out first, because setCentralWidget deletes a previous central widget.
    frame->takeCentralWidget();
    m_pContainer = new TabBarFrame;
    auto* layout = new QVBoxLayout(m_pContainer);
    const int margin = CMDITabBar::kMargin;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    // With stretch 1 the area gets all spare height, and the tab bar keeps its own height below
    // it.
    layout->addWidget(area, 1);
    m_wndTabs = new CMDITabBar(this, m_pContainer);
    layout->addWidget(m_wndTabs);
    frame->setCentralWidget(m_pContainer);
    // Subwindows are children of the viewport. Ones added later are caught through ChildAdded, so
    // only the existing ones need filters here.
    area->viewport()->installEventFilter(this);
    for (QMdiSubWindow* child : area->subWindowList())
        child->installEventFilter(this);
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* child) {
        if (!m_wndTabs)
            return;
        // A window without a tab gives -1, and then only an update is posted.
        int i = m_wndTabs->FindTab(child);
        if (i >= 0)
            m_wndTabs->setCurrentIndex(i);
        m_wndTabs->PostUpdate();
    });
    m_wndTabs->UpdateTabs(true);
    return true;
}

bool CMDIClientPane::Detach()
{
    if (!m_pFrame)
        return false;
    QMdiArea* area = m_pFrame->MdiArea();
    disconnect(area, nullptr, this, nullptr);
    area->viewport()->removeEventFilter(this);
    for (QMdiSubWindow* child : area->subWindowList())
        child->removeEventFilter(this);
    // The area is reparented before the container is deleted; otherwise it would die with the
    // container. It is restored only if the container is still the central widget.
    if (m_pContainer && m_pFrame->centralWidget() == m_pContainer) {
        m_pFrame->takeCentralWidget();
        area->setParent(nullptr);
        m_pFrame->setCentralWidget(area);
    }
    // Deleting the container also deletes the tab bar inside it, which clears m_wndTabs. Both are
    // guarded pointers, so a container that is already gone is deleted as null.
    delete m_pContainer;
    m_pFrame = nullptr;
    return true;
}

bool CMDIClientPane::eventFilter(QObject* watched, QEvent* event)
{
    QMdiArea* area = Area();
    if (area && watched == area->viewport()) {
        switch (event->type()) {
        case QEvent::Paint:
            PaintBackground(area->viewport());
            // Returning true skips the viewport's own painting.
            return true;
        case QEvent::Resize:
            // The caption moves with the corner: the whole area repaints.
            area->viewport()->update();
            break;
        case QEvent::ChildAdded:
            if (auto* child = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child()))
                child->installEventFilter(this);
            break;
        case QEvent::ChildRemoved:
            // The tab goes before the window does.
            if (m_wndTabs)
                m_wndTabs->RemoveTab(static_cast<QChildEvent*>(event)->child());
            break;
        default:
            break;
        }
        if (m_wndTabs && (event->type() == QEvent::ChildAdded || event->type() == QEvent::Resize))
            m_wndTabs->PostUpdate();
        // Returns false, so the area still handles every one of these events itself.
        return false;
    }
    if (m_wndTabs && qobject_cast<QMdiSubWindow*>(watched)) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowTitleChange:
            m_wndTabs->PostUpdate();
            break;
        default:
            break;
        }
    }
    return false;
}

QRect CMDIClientPane::CaptionRect(const QSize& area) const
{
    QWidget* viewport = Area() ? Area()->viewport() : nullptr;
    QFontMetrics base(viewport ? viewport->font() : QFont());
    QFontMetrics big(m_font);
    int right = area.width();
    int bottom = area.height();
    // The caption's box ends at the bottom-right corner and leaves half a character of gap on the
    // right. With an 800x600 area, averageCharWidth 6 and an advance of 300, left is 800-3-300 =
    // 497. With a base height of 15 and a big height of 42, top is 600-3-42 = 555.
    int left = right - base.averageCharWidth() / 2 - big.horizontalAdvance(m_strCaption);
    int top = bottom - base.height() / 5 - big.height();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void CMDIClientPane::PaintBackground(QWidget* viewport)
{
    QPainter p(viewport);
    QRect r = viewport->rect();
    if (!m_background.isNull())
        p.drawTiledPixmap(r, QPixmap::fromImage(m_background));
    else
        p.fillRect(r, viewport->palette().brush(QPalette::Dark));
    if (m_strCaption.isEmpty())
        return;
    // Embossed: a dark copy, a light one to its left, the face between.
    int ave = QFontMetrics(viewport->font()).averageCharWidth();
    QRect t = CaptionRect(r.size());
    p.setFont(m_font);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    p.setPen(Qt::black);
    p.drawText(t, flags, m_strCaption);
    // The text is centred, so moving the left edge shifts it by only half as much. With ave 6, the
    // white copy's edge moves 18/5 = 3 px left, and the face's edge then moves 1 px back.
    t.setLeft(t.left() - 3 * ave / 5);
    p.setPen(Qt::white);
    p.drawText(t, flags, m_strCaption);
    t.setLeft(t.left() + ave / 5);
    p.setPen(viewport->palette().color(QPalette::Button));
    p.drawText(t, flags, m_strCaption);
}
