// The image template (CDemoDoc in CChildFrame with CDemoView) and the
// content of the floating histogram bar.
#include "app/childframe.h"
#include "app/demoapp.h"
#include "app/demodoc.h"
#include "app/demoview.h"
#include "platform/ui/doctemplate.h"
#include "app/histogrambar.h"

CDocTemplate* CreateImageTemplate(CAppServices& services)
{
    return new CDocTemplate(
        129, "\nOrvane\nOrvane\n\n\nDemo.Document\nDemo Document", [&services] { return new CDemoDoc(services); },
        [] { return new CChildFrame; }, [] { return new CDemoView; });
}

QWidget* CreateHistogramBar(QWidget* parent)
{
    return new CHistogramBar(parent);
}
