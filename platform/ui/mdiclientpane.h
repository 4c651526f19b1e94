// CMDIClientPane: dresses the main frame's MDI area. The empty area shows a
// tiled background picture with the product's web host embossed in the
// lower right corner, and a tab bar below the area lists the document
// windows.
#pragma once

#include "platform/ui/mditabbar.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class CMDIFrameWnd;
class QMdiArea;
class QWidget;

class CMDIClientPane : public QObject {
    Q_OBJECT
public:
    CMDIClientPane();
    ~CMDIClientPane() override;

    // Places the tab bar below the frame's MDI area and takes over painting
    // the area's background. False when already attached.
    bool AttachToFrame(CMDIFrameWnd* frame);
    // Gives the frame its bare MDI area back. False when not attached.
    bool Detach();

    // The picture tiled over the empty area; a null picture leaves a plain
    // fill of the area's own colour.
    void SetBackground(const QImage& picture) { m_background = picture; }
    void SetCaption(const QString& caption) { m_strCaption = caption; }
    const QString& Caption() const { return m_strCaption; }

    CMDIFrameWnd* Frame() const { return m_pFrame; }
    QMdiArea* Area() const;
    CMDITabBar* TabBar() const { return m_wndTabs.data(); }
    // Where the caption is drawn in an area of the given size.
    QRect CaptionRect(const QSize& area) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintBackground(QWidget* viewport);

    CMDIFrameWnd* m_pFrame = nullptr;
    QPointer<QWidget> m_pContainer;
    QPointer<CMDITabBar> m_wndTabs;
    QFont m_font;
    QString m_strCaption;
    QImage m_background;
};
