#include "app/facedb/facedbframe.h"

#include "app/facedb/facedbpicview.h"
#include "app/facedb/facedbtreeview.h"
#include "app/facedb/facedbview.h"

#include <QEvent>
#include <QShortcut>
#include <QSplitter>

namespace {

constexpr int kTreeWidth = 150;
constexpr int kFormHeight = 180;

// Gives the first pane of a splitter its pixel size once the splitter has a
// size of its own; before that QSplitter would only keep the proportions.
class CFirstPaneSize : public QObject {
public:
    CFirstPaneSize(QSplitter* splitter, int size) : QObject(splitter), m_splitter(splitter), m_size(size)
    {
        splitter->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const int total = m_splitter->orientation() == Qt::Horizontal ? m_splitter->width() : m_splitter->height();
        if (event->type() == QEvent::Resize && total > m_size) {
            m_splitter->setSizes({m_size, total - m_size - m_splitter->handleWidth()});
            m_splitter->removeEventFilter(this);
        }
        return false;
    }

private:
    QSplitter* m_splitter;
    int m_size;
};

}  // namespace

bool CFaceDBFrame::OnCreateClient(CDocument* doc)
{
    m_pRoot = new QSplitter(Qt::Horizontal);
    m_pTreeView = new CFaceDBTreeView;
    auto* right = new QSplitter(Qt::Vertical);
    m_pFormView = new CFaceDBView;
    m_pPicView = new CFaceDBPicView;
    m_pRoot->addWidget(m_pTreeView);
    m_pRoot->addWidget(right);
    right->addWidget(m_pFormView);
    right->addWidget(m_pPicView);
    m_pRoot->setStretchFactor(0, 0);
    m_pRoot->setStretchFactor(1, 1);
    right->setStretchFactor(0, 0);
    right->setStretchFactor(1, 1);
    new CFirstPaneSize(m_pRoot, kTreeWidth);
    new CFirstPaneSize(right, kFormHeight);

    m_pTreeView->SetPanes(m_pFormView, m_pPicView);
    m_pFormView->SetPanes(m_pTreeView, m_pPicView);
    // The document's views in the order AddFace relies on: tree, form, grid.
    AddView(m_pTreeView, doc);
    AddView(m_pFormView, doc);
    AddView(m_pPicView, doc);
    // Small enough to arrange beside others, never so small that the
    // form's buttons are cut off (the form places its controls itself).
    const QRect controls = m_pFormView->childrenRect();
    const QSize formSize(controls.right() + 9, kFormHeight);
    m_pFormView->setMinimumSize(formSize);
    m_pRoot->setMinimumSize(kTreeWidth + m_pRoot->handleWidth() + formSize.width(),
                            formSize.height() + right->handleWidth() + 80);
    setWidget(m_pRoot);

    auto* tree = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_1), this);
    connect(tree, &QShortcut::activated, m_pTreeView, [this] { m_pTreeView->setFocus(); });
    auto* form = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_2), this);
    connect(form, &QShortcut::activated, m_pFormView, [this] { m_pFormView->setFocus(); });
    return true;
}
