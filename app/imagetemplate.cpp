// The image template (CDemoDoc in CChildFrame with CDemoView) and the
// content of the floating histogram bar.
#include "childframe.h"
#include "demoapp.h"
#include "demodoc.h"
#include "demoview.h"
#include "doctemplate.h"
#include "histogrambar.h"

CDocTemplate* CreateImageTemplate()
{
    return new CDocTemplate(
        129, "\nOrvane\nOrvane\n\n\nDemo.Document\nDemo Document", [] { return new CDemoDoc; },
        [] { return new CChildFrame; }, [] { return new CDemoView; });
}

QWidget* CreateHistogramBar(QWidget* parent)
{
    return new CHistogramBar(parent);
}
