// Documents, views and templates: notification, naming, opening, closing,
// the recent-file list, and calls from worker threads.
#include "tests/platform/ui/uitestsupport.h"

#include "platform/ui/menubuild.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/uithread.h"
#include "platform/ui/recentfilelist.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/stdcmdids.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {
// Assumes the document's first view is a TestView, whose recorded hints the tests read.
TestView* ViewOf(CDocument* doc)
{
    return static_cast<TestView*>(doc->GetFirstView());
}
}  // namespace

TEST(DocView, UpdateAllViewsReachesOnlyTheDocumentsViews)
{
    UiWorld w;
    // An empty path makes a new untitled document, which gets its own child frame and view.
    CDocument* a = w.tmpl->OpenDocumentFile(CString());
    CDocument* b = w.tmpl->OpenDocumentFile(CString());
    ASSERT_TRUE(a && b);
    // The hints from each view's initial update are cleared first, so only the two calls below are
    // counted.
    ViewOf(a)->hints.clear();
    ViewOf(b)->hints.clear();
    a->UpdateAllViews(nullptr, UpdateHint::Changed);
    // Without a hint argument the view receives Redraw, the same hint the initial update delivers.
    a->UpdateAllViews(nullptr);
    EXPECT_EQ(ViewOf(a)->hints, (std::vector<UpdateHint>{UpdateHint::Changed, UpdateHint::Redraw}));
    // The other document's view is untouched; the update reaches only the views of the document it
    // is called on.
    EXPECT_TRUE(ViewOf(b)->hints.empty());
}

TEST(DocView, NewDocumentsAreNumberedAndFailedOpensLeaveNothing)
{
    UiWorld w;
    CDocument* first = w.tmpl->OpenDocumentFile(CString());
    CDocument* second = w.tmpl->OpenDocumentFile(CString());
    // Untitled documents are numbered from 1 in the order they were opened.
    EXPECT_EQ(first->GetTitle(), "Pic1");
    EXPECT_EQ(second->GetTitle(), "Pic2");
    // The view had its initial update before the window showed.
    EXPECT_EQ(ViewOf(first)->hints, std::vector<UpdateHint>{UpdateHint::Redraw});

    // The next open is made to fail; once Pump has run, the document and child frame built for it
    // must be gone, which leaves both counts at 2.
    w.nextOpenFails = true;
    EXPECT_EQ(w.tmpl->OpenDocumentFile("/tmp/x.bmp"), nullptr);
    Pump();
    EXPECT_EQ(w.tmpl->GetDocuments().size(), 2u);
    EXPECT_EQ(w.frame->GetChildFrames().size(), 2u);
}

TEST(DocView, ClosingTheFrameEndsTheDocumentUnlessItRefuses)
{
    UiWorld w;
    struct Refusing : TestDoc {
        bool allow = false;
        bool CanCloseFrame(CMDIChildWnd*) override { return allow; }
    };
    // A separate template whose document factory builds Refusing, so whether the frame may close
    // is answered by allow.
    CDocTemplate tmpl(1, "\nR", [] { return new Refusing; }, [] { return new CMDIChildWnd; },
                      [] { return new TestView; });
    auto* doc = static_cast<Refusing*>(tmpl.OpenDocumentFile(CString()));
    // QPointer turns null when its QObject is deleted, so it shows whether the document was
    // actually destroyed after the event loop ran.
    QPointer<CDocument> alive(doc);
    CMDIChildWnd* frame = doc->GetFirstView()->GetParentFrame();
    ASSERT_NE(frame, nullptr);

    // A document that refuses (a save question answered with Cancel) keeps its window.
    EXPECT_FALSE(frame->close());
    // A refused close returns false, and both the frame and the document stay.
    Pump();
    EXPECT_TRUE(alive);
    doc->allow = true;
    // Once closing is allowed, closing the only frame deletes the document after Pump and removes
    // it from the template's list.
    EXPECT_TRUE(frame->close());
    Pump();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(tmpl.GetDocuments().empty());
}

// Every way of closing defers for a document whose work runs: its window goes
// at once, the work is asked to stop once, and the document goes when the
// work has ended; a quit waiting for it then completes by itself.
TEST(DocView, ClosingABusyDocumentEndsItWhenItsWorkHasEnded)
{
    // The four ways to close are the child frame's own close, the File Close command, the
    // application-wide close of all documents, and CloseChildFrames as a quit uses it.
    enum Way { FrameClose, FileClose, CloseAll, Quit };
    for (Way way : {FrameClose, FileClose, CloseAll, Quit}) {
        SCOPED_TRACE(way);
        UiWorld w;
        auto* doc = static_cast<TestDoc*>(w.tmpl->OpenDocumentFile(CString()));
        QPointer<CDocument> alive(doc);
        QPointer<CMDIChildWnd> frame = doc->GetFirstView()->GetParentFrame();
        // While busy is set, each of the four ways leaves a pending close instead of deleting the
        // document.
        doc->busy = true;
        switch (way) {
        // The frame close returns false because the document remains, and CloseChildFrames reports
        // Waiting instead of a finished close.
        case FrameClose: EXPECT_FALSE(frame->close()); break;
        case FileClose: EXPECT_TRUE(w.frame->SendCommand(ID_FILE_CLOSE)); break;
        case CloseAll: w.app.CloseAllDocuments(); break;
        case Quit: EXPECT_EQ(w.frame->CloseChildFrames(), CMDIFrameWnd::CloseResult::Waiting); break;
        }
        Pump();
        // A second close request while the close is pending must not ask the work to stop again,
        // so stops stays at 1.
        doc->OnCloseDocument();  // asked again meanwhile
        Pump();
        ASSERT_TRUE(alive);
        ASSERT_TRUE(frame);
        // The child window is hidden at once, but the frame object still exists and the template
        // still lists the document.
        EXPECT_FALSE(frame->isVisible());
        EXPECT_TRUE(doc->IsClosePending());
        EXPECT_EQ(doc->stops, 1);
        EXPECT_EQ(w.tmpl->GetDocuments().size(), 1u);
        EXPECT_TRUE(w.frame->isVisible());

        // FinishPendingClose checks busy again and keeps the document for as long as it is set.
        doc->FinishPendingClose();  // still busy: nothing happens
        Pump();
        ASSERT_TRUE(alive);
        doc->busy = false;
        doc->FinishPendingClose();
        Pump();
        EXPECT_FALSE(alive);
        EXPECT_FALSE(frame);
        EXPECT_TRUE(w.tmpl->GetDocuments().empty());
        // Only in the quit case does the waiting quit complete by itself once the last document
        // goes, leaving the main frame no longer visible.
        EXPECT_EQ(w.frame->isVisible(), way != Quit);
    }
}

TEST(DocView, CloseAllClosesEveryDocumentWithoutAsking)
{
    UiWorld w;
    auto* doc = static_cast<TestDoc*>(w.tmpl->OpenDocumentFile(CString()));
    // One modified and one clean document; the hook counts every prompt and would answer Cancel,
    // so any question asked would show in asked.
    doc->SetModifiedFlag(true);
    w.tmpl->OpenDocumentFile(CString());
    int asked = 0;
    MessageBoxHook old = SetMessageBoxHook([&](const CString&, unsigned) { ++asked; return IDCANCEL; });
    // The template's list is empty at once, while the child frames are gone only after Pump.
    w.tmpl->CloseAllDocuments();
    EXPECT_TRUE(w.tmpl->GetDocuments().empty());
    Pump();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(w.frame->GetChildFrames().empty());
    SetMessageBoxHook(old);
}

TEST(DocView, OpeningAnOpenFileActivatesItAndFeedsTheRecentList)
{
    // The profile lives in a temporary directory, so the recent list is written to a file that is
    // removed with the test.
    QTemporaryDir dir;
    UiWorld w;
    w.app.SetProfilePath(CString((dir.path() + "/t.ini").toStdString()));
    // The profile path is set first, so the nine-entry recent list is loaded from and saved to
    // that file.
    w.app.LoadStdProfileSettings(9);
    CString path((dir.path() + "/a.png").toStdString());
    CDocument* a = w.app.OpenDocumentFile(path);
    ASSERT_NE(a, nullptr);
    // A document opened from a path takes the file name as its title.
    EXPECT_EQ(a->GetTitle(), "a.png");
    w.app.OpenDocumentFile(CString());  // File New elsewhere
    // Opening a path that is already open returns the same document, so the count stays at 2: this
    // one and the untitled one.
    EXPECT_EQ(w.app.OpenDocumentFile(path), a);
    EXPECT_EQ(w.tmpl->GetDocuments().size(), 2u);
    // The path of the opened file becomes the first entry of the recent list.
    EXPECT_EQ(w.app.GetRecentFileList()->Entries().front(), path);
}

TEST(RecentFileList, KeepsNineDistinctNewestFirstAndFillsTheMenu)
{
    CRecentFileList list(9);
    // Twelve adds to a nine-entry list keep the newest nine, 11 down to 3; adding 5 again moves it
    // to the front without making a duplicate.
    for (int i = 0; i < 12; ++i) {
        CString p;
        p.Format("/pics/%d.bmp", i);
        list.Add(p);
    }
    list.Add("/pics/5.bmp");
    ASSERT_EQ(list.Entries().size(), 9u);
    EXPECT_EQ(list.Entries()[0], "/pics/5.bmp");
    EXPECT_EQ(list.Entries()[1], "/pics/11.bmp");
    EXPECT_EQ(list.Entries()[8], "/pics/3.bmp");  // 5 moved up, 0..2 fell off

    QTemporaryDir dir;
    {
        QSettings ini(dir.path() + "/r.ini", QSettings::IniFormat);
        // The writer goes out of scope before the reader is made, and QSettings syncs to the file
        // in its destructor.
        list.WriteList(ini);
    }
    QSettings ini(dir.path() + "/r.ini", QSettings::IniFormat);
    CRecentFileList again(9);
    again.ReadList(ini);
    EXPECT_EQ(again.Entries(), list.Entries());

    std::unique_ptr<QMenu> menu(MenuBuild::NewMenu());
    QMenu* file = MenuBuild::Popup(menu.get(), "File");
    // The first-recent-file item is the placeholder that UpdateMenu fills with the entries; the
    // Exit item after it has to stay where it is.
    MenuBuild::Item(file, ID_FILE_MRU_FILE1);
    QAction* exit = MenuBuild::Item(file, ID_APP_EXIT, "Exit");
    list.UpdateMenu(file);
    list.UpdateMenu(file);  // refreshing does not add items twice
    QList<QAction*> items = file->actions();
    // Nine entries plus Exit gives 10, so the placeholder is taken over by the entries and is not
    // kept beside them.
    ASSERT_EQ(items.size(), 10);
    // Each item's text is an accelerator number followed by the file name without its directory.
    EXPECT_EQ(items[0]->text().toStdString(), "&1 5.bmp");
    EXPECT_EQ(items[8]->text().toStdString(), "&9 3.bmp");
    // An entry's command id is the first recent-file id plus its index, so the ninth entry is that
    // id plus 8.
    EXPECT_EQ(CommandIdOf(items[8]), ID_FILE_MRU_FILE1 + 8);
    EXPECT_EQ(items[9], exit);
}

TEST(WorkerCalls, StatusTextAndMessagesArriveOnTheUiThread)
{
    CStatusBar bar;
    // Pane 1 is the one the worker writes into.
    const StatusPane panes[] = {{0, ""}, {59143, "                            "}};
    bar.SetIndicators(panes, 2);
    std::vector<std::string> shown;
    bool onUi = false;
    MessageBoxHook old = SetMessageBoxHook([&](const CString& text, unsigned) {
        shown.emplace_back(text.GetString());
        onUi = IsUiThread();
        return IDOK;
    });
    int answer = 0;
    // The worker sets a pane text and asks for a message box from its own thread; both are queued
    // to the UI thread, and the box call returns IDOK at once.
    std::thread worker([&] {
        bar.SetPaneText(1, "花费时间(s): 0.125");
        answer = AfxMessageBox("没有检测到人脸");
    });
    worker.join();
    EXPECT_EQ(answer, IDOK);         // the worker did not wait
    EXPECT_TRUE(shown.empty());      // nothing ran on the worker
    // Until the event loop runs, the pane is unchanged and no box has been shown; Pump delivers
    // both, and the hook records that it ran on the UI thread.
    EXPECT_EQ(bar.GetPaneText(1), "");
    Pump();
    EXPECT_EQ(bar.GetPaneText(1), "花费时间(s): 0.125");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "没有检测到人脸");
    EXPECT_TRUE(onUi);
    SetMessageBoxHook(old);
}
