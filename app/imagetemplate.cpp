// Placeholder image template until the image document and view exist: an
// empty document in a child frame with a blank view.
#include "childframe.h"
#include "demoapp.h"
#include "doctemplate.h"
#include "document.h"
#include "view.h"

#include <QWidget>

namespace {
class CBlankView : public QWidget, public CView {
public:
    QWidget* GetWidget() override { return this; }
};
}  // namespace

CDocTemplate* CreateImageTemplate()
{
    return new CDocTemplate(
        129, "\nOrvane\nOrvane\n\n\nDemo.Document\nDemo Document", [] { return new CDocument; },
        [] { return new CChildFrame; }, [] { return new CBlankView; });
}

QWidget* CreateHistogramBar(QWidget*)
{
    return nullptr;
}
