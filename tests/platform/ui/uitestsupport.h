// A bare application and main frame for tests of the window layer.
#pragma once

#include "platform/ui/cmdtarget.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/document.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/mdiframewnd.h"
#include "platform/ui/view.h"
#include "platform/ui/winapp.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>
#include <vector>

struct TestView : QWidget, CView {
    QWidget* GetWidget() override { return this; }
    void OnUpdate(CView*, UpdateHint hint) override { hints.push_back(hint); }
    std::vector<UpdateHint> hints;
};

struct TestDoc : CDocument {
    bool openResult = true;
    bool OnOpenDocument(const CString&) override { return openResult; }
    using CCmdTarget::OnCommand;
    using CCmdTarget::OnUpdate;
    // Work a close must wait for, and how often it was asked to stop.
    bool busy = false;
    int stops = 0;
    bool IsBusy() const override { return busy; }
    void StopWork() override { ++stops; }
    using CDocument::FinishPendingClose;
};

struct TestApp : CWinApp {
    TestApp() : CWinApp("Test") {}
    using CCmdTarget::OnCommand;
};

struct TestFrame : CMDIFrameWnd {
    using CCmdTarget::OnCommand;
};

inline void Pump()
{
    // Deleting a frame posts its document's deletion: several rounds.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// App, frame and one template whose documents are TestDoc.
struct UiWorld {
    TestApp app;
    std::unique_ptr<TestFrame> frame = std::make_unique<TestFrame>();
    std::unique_ptr<CDocTemplate> tmpl;
    bool nextOpenFails = false;

    UiWorld()
    {
        tmpl = std::make_unique<CDocTemplate>(
            129, "\nPic\nPic", [this] {
                auto* d = new TestDoc;
                d->openResult = !nextOpenFails;
                return d;
            },
            [] { return new CMDIChildWnd; }, [] { return new TestView; });
        app.AddDocTemplate(tmpl.get());
        app.SetMainWnd(frame.get());
        frame->show();
    }
    ~UiWorld()
    {
        frame.reset();
        Pump();
    }
};
