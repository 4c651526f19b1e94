/*
 * Splits the recognition window vertically into the probe form and the result gallery and attaches
 * both to the document as views. The gallery's stretch factor gives it all the height the window
 * gains on resizing.
 */
#include "app/facedb/facerecognitionframe.h"

#include "app/facedb/facerecogresultview.h"
#include "app/facedb/facerecognitionview.h"

#include <QShortcut>
#include <QSplitter>

namespace {
constexpr int kFormHeight = 150;

void AddFocusKey(QWidget* frame, Qt::Key key, QWidget* pane)
{
    // The frame owns the shortcut, so it works wherever focus is inside the window.
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), frame);
    QObject::connect(shortcut, &QShortcut::activated, pane, [pane] { pane->setFocus(); });
}
}  // namespace

bool CFaceRecognitionFrame::OnCreateClient(CDocument* doc)
{
    m_pRoot = new QSplitter(Qt::Vertical);
    m_pRoot->setObjectName("Test");
    m_pFormView = new CFaceRecognitionView;
    m_pResultView = new CFaceRecogResultView;
    m_pRoot->addWidget(m_pFormView);
    m_pRoot->addWidget(m_pResultView);
    m_pRoot->setStretchFactor(1, 1);
    m_pRoot->setSizes({kFormHeight, 10000});
    // The form is the document's first view, the gallery its second.
    AddView(m_pFormView, doc);
    AddView(m_pResultView, doc);
    setWidget(m_pRoot);
    AddFocusKey(this, Qt::Key_1, m_pFormView);
    AddFocusKey(this, Qt::Key_2, m_pResultView);
    return true;
}
