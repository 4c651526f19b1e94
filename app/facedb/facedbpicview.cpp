/*
 * Draws one person's face pictures as a scrollable grid, five cells to a row with 20-pixel
 * margins, and lets the user select, add and delete them. ShowPerson loads pictures from the
 * store, while AddPicture appends resampled copies. Every change ends in Relayout, which rebuilds
 * the cell rectangles, cached QImages and scroll ranges that painting and hit testing read;
 * m_pictures, m_cells and m_images stay index-aligned. The edit mode decides which context-menu
 * items are enabled.
 */
#include "app/facedb/facedbpicview.h"

#include "app/imagefiledialog.h"

#include "platform/image/faceimage.h"
#include "app/facedb/facedbdoc.h"
#include "app/facedb/facedbids.h"
#include "app/services/appservices.h"
#include "app/facedb/facesample.h"
#include "app/facedb/facestore.h"
#include "platform/image/qtconvert.h"
#include "platform/ui/msgbox.h"
#include "app/facedb/qtext.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kMargin = 20;
constexpr int kPerRow = 5;


// An unreadable picture keeps a cell of the face size, so it can be selected and deleted.
QSize CellSize(const CFaceImage& picture)
{
    return picture.IsValid() ? QSize(picture.GetWidth(), picture.GetHeight()) : QSize(kFaceWidth, kFaceHeight);
}

std::unique_ptr<CFaceImage> FaceCopy(const CFaceImage& source)
{
    // The copy is independent of source, so the caller may free its picture after AddPicture.
    auto copy = std::make_unique<CFaceImage>(source);
    // A failed resample (of an empty picture) leaves the picture as it was.
    if (copy->IsValid()) copy->Resample(kFaceWidth, kFaceHeight, 1);
    return copy;
}

}  // namespace

CFaceDBPicView::CFaceDBPicView()
{
    viewport()->setBackgroundRole(QPalette::Base);
    // Both commands go through OnCmdMsg, so the context menu and other panes reach the same
    // handlers by id.
    OnCommand(ID_FACEDB_ADDPICTURE, [this] { OnAddPicture(); });
    OnCommand(ID_FACEDB_DELETEPICTURE, [this] { OnDeletePicture(); });
}

CFaceDBPicView::~CFaceDBPicView() = default;

void CFaceDBPicView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    ShowFirstPerson();
}

void CFaceDBPicView::ClearPictures()
{
    m_pictures.clear();
    // -1 means nothing is selected.
    m_nSelected = -1;
    Relayout();
}

void CFaceDBPicView::ShowPerson(const CString& name, bool reload)
{
    // Setting reload lets a caller refresh the person already shown after its pictures changed in
    // the store.
    if (name.IsEmpty() || (name == m_strPerson && !reload)) return;
    ClearPictures();
    m_strPerson = name;
    CFaceStore store;
    std::vector<FacePicRow> rows;
    // After a read error the loop still uses whatever rows came back, possibly none, so the
    // previous person's pictures are never left showing.
    if (!store.ReadPicRows(name, rows)) AfxMessageBox(store.GetLastError(), MB_ICONERROR);
    for (const FacePicRow& row : rows) {
        auto picture = std::make_unique<CFaceImage>();
        const CString path = CFaceStore::PicturePath(row.picPath);
        // A row without a path, or a file that fails to load, leaves an invalid picture that still
        // gets a placeholder cell.
        if (!path.IsEmpty()) picture->Load(path);
        m_pictures.push_back(std::move(picture));
    }
    // Loading a stored person always returns the grid to browse mode.
    m_nEditMode = 0;
    Relayout();
}

void CFaceDBPicView::ShowFirstPerson()
{
    std::vector<CString> names;
    // ShowPerson skips the first listed name if it is already shown, because reload is not set.
    CFaceStore().ListPersons(names);
    if (names.empty()) {
        // Nothing stored (any more): the grid must not keep a deleted person.
        ClearPictures();
        m_strPerson.Empty();
        return;
    }
    ShowPerson(names.front());
}

void CFaceDBPicView::SetEditMode(int mode)
{
    m_nEditMode = mode;
    // Only add mode starts from an empty grid; modify mode keeps the current pictures so they can
    // be edited.
    if (mode == FACEDB_ADD) {
        ClearPictures();
        m_strPerson.Empty();
    }
}

void CFaceDBPicView::AddPicture(const CFaceImage* picture)
{
    if (!picture) return;
    m_pictures.push_back(FaceCopy(*picture));
    Relayout();
}

void CFaceDBPicView::RemovePicture(int index)
{
    // Out-of-range indices are ignored. After an erase, Relayout pulls m_nSelected back if it now
    // points past the end.
    if (index < 0 || index >= static_cast<int>(m_pictures.size())) return;
    m_pictures.erase(m_pictures.begin() + index);
    Relayout();
}

int CFaceDBPicView::HitTestPicture(int x, int y) const
{
    // Cells never overlap because each one starts a margin after the previous one, so the first
    // hit is the only one.
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i].PtInRect(CPoint(x, y))) return static_cast<int>(i);
    return -1;
}

void CFaceDBPicView::Relayout()
{
    m_nCount = static_cast<int>(m_pictures.size());
    m_cells.clear();
    m_images.clear();
    // Cells flow left to right, and a row's height is taken from its first cell. With 92 x 112
    // faces, cell 0 is at (20,20), cell 1 at (132,20), and cell 5 starts row two at (20,152).
    int left = kMargin, top = kMargin, rowHeight = 0;
    for (int i = 0; i < m_nCount; ++i) {
        const QSize size = CellSize(*m_pictures[i]);
        if (i % kPerRow == 0) {
            left = kMargin;
            if (i > 0) top += rowHeight + kMargin;
            rowHeight = size.height();
        }
        m_cells.emplace_back(left, top, left + size.width(), top + size.height());
        left += size.width() + kMargin;
        m_images.push_back(m_pictures[i]->IsValid() ? ToQImage(*m_pictures[i]) : QImage());
    }
    // After the last picture is removed, the selection moves to the new last cell, or to -1 when
    // the grid is empty.
    if (m_nSelected >= m_nCount) m_nSelected = m_nCount - 1;
    const QSize content = ContentSize();
    // Each range is the content size minus the viewport size, clamped at zero, so content smaller
    // than the view does not scroll.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    viewport()->update();
}

QSize CFaceDBPicView::ContentSize() const
{
    if (m_cells.empty()) return QSize(0, 0);
    // The width assumes every cell is as wide as the last one, plus 24 pixels each; the height is
    // the last cell's bottom. Seven 92 x 112 faces give 580 x 264.
    return QSize(kPerRow * (m_cells.back().Width() + 24), m_cells.back().bottom);
}

void CFaceDBPicView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges depend on the viewport size, so every resize lays the grid out again.
    Relayout();
}

void CFaceDBPicView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // Cells are stored in content coordinates; this translation applies the scroll offset.
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const CRect& c = m_cells[i];
        const QRect cell(c.left, c.top, c.Width(), c.Height());
        if (!m_images[i].isNull()) {
            painter.drawImage(cell, m_images[i]);
        } else {
            painter.setPen(QColor(160, 160, 160));
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            painter.drawLine(cell.topLeft(), cell.bottomRight());
            painter.drawLine(cell.topRight(), cell.bottomLeft());
        }
    }
    if (m_nSelected >= 0 && m_nSelected < static_cast<int>(m_cells.size())) {
        const CRect& c = m_cells[m_nSelected];
        painter.setPen(QColor(0, 255, 0));
        painter.setBrush(Qt::NoBrush);
        // Draws two one-pixel rectangles, the second shifted by one pixel, to give a two-pixel
        // green frame.
        for (int shift : {0, 1}) painter.drawRect(QRect(c.left + shift, c.top + shift, c.Width() - 1, c.Height() - 1));
    }
}

void CFaceDBPicView::SelectAt(const QPoint& point)
{
    // Adding the scroll offsets turns the viewport point into content coordinates. A click outside
    // every cell clears the selection.
    const int hit = HitTestPicture(point.x() + horizontalScrollBar()->value(), point.y() + verticalScrollBar()->value());
    if (hit != m_nSelected) {
        m_nSelected = hit;
        viewport()->update();
    }
}

QMenu* CFaceDBPicView::MakeContextMenu()
{
    auto* menu = new QMenu(this);
    QAction* add = menu->addAction("添加");
    QAction* del = menu->addAction("删除");
    add->setEnabled(m_nEditMode != FACEDB_BROWSE);
    del->setEnabled(m_nEditMode != FACEDB_BROWSE && m_nSelected >= 0);
    connect(add, &QAction::triggered, this, [this] { OnCmdMsg(ID_FACEDB_ADDPICTURE); });
    connect(del, &QAction::triggered, this, [this] { OnCmdMsg(ID_FACEDB_DELETEPICTURE); });
    return menu;
}

void CFaceDBPicView::mousePressEvent(QMouseEvent* event)
{
    // Both buttons select first, so the right-click menu acts on the picture under the cursor.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    SelectAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        QMenu* menu = MakeContextMenu();
        // popup does not block, so the menu is set to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPosition().toPoint());
    }
}

void CFaceDBPicView::OnAddPicture()
{
    CString file;
    auto* doc = dynamic_cast<CFaceDBDoc*>(GetDocument());
    // A window without services gives the picker no job runner.
    CJobRunner* jobs = doc && doc->Services() ? &doc->Services()->Jobs() : nullptr;
    if (PromptForFacePicture(file, this, jobs)) {
        CFaceImage picture;
        if (!picture.Load(file))
            AfxMessageBox(picture.GetLastError(), MB_ICONERROR);
        else
            AddPicture(&picture);
    }
    viewport()->update();
}

void CFaceDBPicView::OnDeletePicture()
{
    if (m_nSelected < 0) return;
    // Relayout, called by RemovePicture, moves the selection back when the last cell was deleted.
    RemovePicture(m_nSelected);
}
