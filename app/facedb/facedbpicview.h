// CFaceDBPicView: the picture grid of the face database window. It shows one
// person's pictures five to a row, and in add and modify mode holds the
// pictures that the record form's apply stores.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/ui/view.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <memory>
#include <vector>

class QMenu;
class CFaceImage;

class CFaceDBPicView : public QAbstractScrollArea, public CView {
    Q_OBJECT
public:
    CFaceDBPicView();
    ~CFaceDBPicView() override;
    QWidget* GetWidget() override { return this; }
    void OnInitialUpdate() override;

    // Loads the person's pictures; nothing happens for an empty name or the
    // person already shown, unless reload is set.
    void ShowPerson(const CString& name, bool reload = false);
    void ShowFirstPerson();
    // 0 browse, 1 add (clears the grid), 2 modify.
    void SetEditMode(int mode);
    // Appends a copy resampled to 92 x 112; the caller keeps picture.
    void AddPicture(const CFaceImage* picture);
    void ClearPictures();
    void RemovePicture(int index);
    // In view coordinates (scroll position included); -1 outside every cell.
    int HitTestPicture(int x, int y) const;
    // Selection after a click at that point of the viewport.
    void SelectAt(const QPoint& viewportPoint);
    // The context menu with its items enabled for the mode and selection.
    QMenu* MakeContextMenu();

    void OnAddPicture();
    void OnDeletePicture();

    std::vector<std::unique_ptr<CFaceImage>> m_pictures;
    std::vector<CRect> m_cells;
    int m_nSelected = -1;
    int m_nCount = 0;
    CString m_strPerson;
    int m_nEditMode = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Cells, cached images and scroll ranges from the pictures; after every change.
    void Relayout();
    QSize ContentSize() const;

    std::vector<QImage> m_images;
};
