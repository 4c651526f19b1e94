// Picture windows in a running program, and waiting for the tab bar.
#pragma once

#include "tests/support/imagedoctestsupport.h"

#include "platform/ui/mditabbar.h"
#include "platform/ui/view.h"

#include <QElapsedTimer>
#include <QMdiArea>

#include <functional>

// Runs the event loop until done() holds or the time has passed. What must
// come takes a sync period or two; the default leaves room for a machine
// loaded with other work.
inline bool WaitFor(const std::function<bool()>& done, int ms = 20 * CMDITabBar::kSyncPeriodMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline CMDIChildWnd* FrameOf(CDocument* doc)
{
    return doc->GetFirstView()->GetParentFrame();
}
