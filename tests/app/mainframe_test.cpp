// The main frame's commands and their enabling rules.
#include "tests/support/apptestsupport.h"

#include "app/commandids.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/document.h"
#include "platform/ui/mdichildwnd.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/menubuild.h"
#include "platform/ui/view.h"

#include <QDockWidget>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

TEST(MainFrame, FaceWindowCommandsFollowTheirTemplatesAndOpenState)
{
    ProgramDir dir;
    ProgramRun run;
    CMainFrame* frame = run.Frame();
    // The face database and recognition windows are built in.
    for (unsigned id : {ID_FACEDB_MANAGE, ID_FACEDB_BROWSE, ID_FACE_RECOGNIZE})
        EXPECT_TRUE(frame->IsCommandEnabled(id)) << id;

    CDocTemplate* db = run.app->FaceDBTemplate();
    CDocTemplate* browse = run.app->FaceBrowseTemplate();
    EXPECT_TRUE(frame->IsCommandEnabled(ID_FACEDB_MANAGE));
    // Once the manage window is open, its command is disabled, so there is only ever one such
    // window, while browse keeps adding windows.
    EXPECT_TRUE(frame->SendCommand(ID_FACEDB_MANAGE));
    EXPECT_TRUE(IsFaceDBOpen());
    EXPECT_EQ(FaceDBDocument(), db->GetDocuments().front());
    EXPECT_FALSE(frame->IsCommandEnabled(ID_FACEDB_MANAGE));

    // Browse windows: one more each time, titled alike.
    frame->SendCommand(ID_FACEDB_BROWSE);
    frame->SendCommand(ID_FACEDB_BROWSE);
    // Each browse command adds one document to the browse template, and the second one is checked
    // against the fixed browse title.
    ASSERT_EQ(browse->GetDocuments().size(), 2u);
    EXPECT_EQ(browse->GetDocuments()[1]->GetTitle(), "浏览人脸数据库");

    // "Close all" closes picture windows only.
    run.app->OpenDocumentFile(CString());
    // An untitled picture document is opened first so that Close all has something to close, while
    // the face database and browse documents must outlive it.
    frame->SendCommand(ID_WINDOW_CLOSE_ALL);
    // Pump lets the queued closing run before the documents are counted.
    Pump();
    EXPECT_TRUE(run.app->ImageTemplate()->GetDocuments().empty());
    EXPECT_EQ(db->GetDocuments().size(), 1u);
    EXPECT_EQ(browse->GetDocuments().size(), 2u);

    run.Close();
}

TEST(MainFrame, ToggleCommandsCarryTheirCheckMarks)
{
    ProgramDir dir;
    ProgramRun run;
    CMainFrame* frame = run.Frame();
    struct Toggle {
        unsigned id;
        // Each lambda reads the real widget state, so the check mark is compared with what is on
        // screen rather than with a stored flag.
        std::function<bool()> on;
    } toggles[] = {
        {ID_VIEW_HISTOGRAM, [&] { return frame->HistogramBar()->isVisible(); }},
        {ID_VIEW_TOOLBAR, [&] { return frame->ToolBar()->isVisible(); }},
        {ID_VIEW_FULLSCREEN, [&] { return frame->IsFullScreen(); }},
    };
    // Each toggle is flipped and flipped back: the check mark must match the state before and
    // after the first send, and the second send must restore the state so the next toggle starts
    // from the frame as it was.
    for (const Toggle& t : toggles) {
        bool before = t.on();
        EXPECT_EQ(frame->QueryCommand(t.id).m_nCheck != 0, before) << t.id;
        EXPECT_TRUE(frame->SendCommand(t.id));
        Pump();
        EXPECT_NE(t.on(), before) << t.id;
        EXPECT_EQ(frame->QueryCommand(t.id).m_nCheck != 0, !before) << t.id;
        frame->SendCommand(t.id);
        Pump();
        EXPECT_EQ(t.on(), before) << t.id;
    }
    // Full screen hides both bars and brings them back.
    frame->SendCommand(ID_VIEW_FULLSCREEN);
    // Full screen hides the toolbar that the loop above left visible, and leaving full screen
    // shows it again.
    EXPECT_FALSE(frame->ToolBar()->isVisible());
    frame->SendCommand(ID_VIEW_FULLSCREEN);
    EXPECT_TRUE(frame->ToolBar()->isVisible());
    // Menu look: classic hides the icons in menus.
    frame->SendCommand(ID_MENU_STYLE_DEFAULT);
    // Style 0 goes with the default menu command and style 1 with the XP command.
    EXPECT_EQ(frame->GetMenuStyle(), 0);
    frame->SendCommand(ID_MENU_STYLE_XP);
    EXPECT_EQ(frame->GetMenuStyle(), 1);
}

TEST(MainFrame, ProgramUpgradeStartsTheUpdaterOrSaysWhyNot)
{
    ProgramDir dir;
    ProgramRun run;
    std::vector<std::string> shown;
    // The hook records each message text and answers OK so no dialog waits for a click; the
    // previous hook is kept to be put back at the end.
    MessageBoxHook old = SetMessageBoxHook([&](const CString& text, unsigned) {
        shown.emplace_back(text.GetString());
        return IDOK;
    });
    // With no updater file in the program directory the command only reports, and its one message
    // must name the updater path it looked for.
    run.Frame()->SendCommand(ID_PROGRAM_UPGRADE);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(dir.Path("updater").toStdString()), std::string::npos);

    // A stand-in updater that leaves a mark when it runs.
    QFile updater(dir.Path("updater"));
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    // The script creates a marker file, so the test can see that it really ran.
    updater.write(QString("#!/bin/sh\ntouch '%1'\n").arg(dir.Path("ran")).toUtf8());
    updater.close();
    // Without the owner execute bit the file could not be started as a program.
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    shown.clear();
    run.Frame()->SendCommand(ID_PROGRAM_UPGRADE);
    // Starting the updater shows no message.
    EXPECT_TRUE(shown.empty());
    // At least ten seconds for the script to start, room for a loaded machine.
    for (int i = 0; i < 500 && !QFile::exists(dir.Path("ran")); ++i)
        QThread::msleep(20);
    // 500 waits of 20 ms make up the ten seconds; the marker must exist by then.
    EXPECT_TRUE(QFile::exists(dir.Path("ran")));
    SetMessageBoxHook(old);
}

TEST(MainFrame, ImageWindowsGetTheImageMenu)
{
    ProgramDir dir;
    ProgramRun run;
    CMainFrame* frame = run.Frame();
    // File New makes one untitled picture document, named from its base with 1 appended.
    frame->SendCommand(ID_FILE_NEW);
    Pump();
    ASSERT_EQ(run.app->ImageTemplate()->GetDocuments().size(), 1u);
    EXPECT_EQ(run.app->ImageTemplate()->GetDocuments()[0]->GetTitle(), "Orvane1");
    QMenu* menu = run.app->ImageTemplate()->GetSharedMenu();
    ASSERT_NE(menu, nullptr);
    // The detection popup sits at position 6 of the picture windows' shared menu, and its title is
    // compared with the fixed text.
    QMenu* detect = MenuBuild::PopupAt(menu, 6);
    ASSERT_NE(detect, nullptr);
    EXPECT_EQ(detect->title().toStdString(), "人脸检测");
    // Commands of later work stand in the menu, disabled until handled.
    EXPECT_FALSE(frame->IsCommandEnabled(ID_MIRROR));
    EXPECT_TRUE(frame->IsCommandEnabled(ID_WINDOW_CLOSE_ALL));
}

TEST(MainFrame, WindowMenuListsThePictureWindows)
{
    ProgramDir dir;
    ProgramRun run;
    CMainFrame* frame = run.Frame();
    frame->show();
    frame->SendCommand(ID_FILE_NEW);
    frame->SendCommand(ID_FILE_NEW);
    Pump();
    std::vector<CDocument*> docs = run.app->ImageTemplate()->GetDocuments();
    ASSERT_EQ(docs.size(), 2u);
    QMenu* window = nullptr;
    // The Window menu is found by its title text among the menu bar entries.
    for (QAction* entry : frame->menuBar()->actions())
        if (entry->text() == "窗口(&W)")
            window = entry->menu();
    ASSERT_NE(window, nullptr);
    // The list follows the arrangement items: its texts and check marks.
    auto list = [&] {
        emit window->aboutToShow();
        QStringList items;
        bool below = false;
        for (QAction* a : window->actions()) {
            if (CommandIdOf(a) == ID_WINDOW_CLOSE_ALL)
                below = true;
            else if (below)
                items << (a->isSeparator() ? "-" : a->text() + (a->isChecked() ? "*" : ""));
        }
        return items.join("|").toStdString();
    };
    // The window made last is the active one, so Orvane2 carries the check mark.
    EXPECT_EQ(list(), "-|&1 Orvane1|&2 Orvane2*");

    // Choosing an entry activates its window.
    window->actions().at(window->actions().size() - 2)->trigger();
    Pump();
    EXPECT_EQ(frame->GetActiveDocument(), docs[0]);
    EXPECT_EQ(list(), "-|&1 Orvane1*|&2 Orvane2");

    // Destroying the active child leaves one window, which is renumbered 1 and becomes the checked
    // one.
    frame->MDIGetActive()->DestroyWindow();
    Pump();
    EXPECT_EQ(list(), "-|&1 Orvane2*");
}
