// Command routing and enabling: which target runs a command, what a command
// that no one handles looks like, and how menus follow the active window.
#include "tests/platform/ui/uitestsupport.h"

#include "platform/ui/commandtable.h"
#include "platform/ui/menubuild.h"
#include "platform/ui/stdcmdids.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <string>

namespace {
// A command id that only these tests' handlers use.
constexpr unsigned kCmd = 40001;

// Opens a new untitled document and pumps events, so its child frame is active and the document is
// on the command route.
TestDoc* OpenDoc(UiWorld& w)
{
    auto* d = static_cast<TestDoc*>(w.tmpl->OpenDocumentFile(CString()));
    Pump();
    return d;
}
}  // namespace

TEST(Routing, FirstTargetOnTheRouteHandlesTheCommand)
{
    UiWorld w;
    std::string ran;
    // Both the app and the frame handle this id; the frame comes earlier on the route, so only its
    // handler runs.
    w.app.OnCommand(kCmd, [&] { ran += "app "; });
    w.frame->OnCommand(kCmd, [&] { ran += "frame "; });
    EXPECT_TRUE(w.frame->SendCommand(kCmd));
    EXPECT_EQ(ran, "frame ");

    TestDoc* doc = OpenDoc(w);
    // With an active child, its document comes before the frame on the route, so the document's
    // handler runs instead.
    doc->OnCommand(kCmd, [&] { ran += "doc "; });
    ran.clear();
    EXPECT_TRUE(w.frame->SendCommand(kCmd));
    EXPECT_EQ(ran, "doc ");

    // Without an active child the document is off the route again.
    w.frame->MDIGetActive()->DestroyWindow();
    // Destroying the child takes effect after Pump, and the route falls back to the frame.
    Pump();
    ran.clear();
    w.frame->SendCommand(kCmd);
    EXPECT_EQ(ran, "frame ");
}

TEST(Routing, EnablingFollowsTheUpdateHandlers)
{
    UiWorld w;
    bool allowed = false;
    int runs = 0;
    // The third argument is an update handler, which sets the enabled state through CCmdUI.
    w.frame->OnCommand(kCmd, [&] { ++runs; }, [&](CCmdUI& ui) { ui.Enable(allowed); });

    // A disabled command does not run, whoever sends it (menu or accelerator).
    EXPECT_FALSE(w.frame->IsCommandEnabled(kCmd));
    // SendCommand asks the update handler first and returns false without running a disabled
    // command.
    EXPECT_FALSE(w.frame->SendCommand(kCmd));
    EXPECT_EQ(runs, 0);
    allowed = true;
    EXPECT_TRUE(w.frame->SendCommand(kCmd));
    EXPECT_EQ(runs, 1);

    // Nobody on the route knows the id: disabled.
    EXPECT_FALSE(w.frame->IsCommandEnabled(kCmd + 1));
    // An update handler without a command handler decides the state alone.
    TestDoc* doc = OpenDoc(w);
    // The document's update handler comes earlier on the route and disables the command, even
    // though the frame still holds the command handler and would enable it.
    doc->OnUpdate(kCmd, [](CCmdUI& ui) { ui.Enable(false); });
    EXPECT_FALSE(w.frame->SendCommand(kCmd));
    EXPECT_EQ(runs, 1);
}

TEST(Routing, RangeHandlersReceiveTheId)
{
    UiWorld w;
    struct Ranged : CCmdTarget {
        unsigned got = 0;
        Ranged()
        {
            // The range 2000 to 2999 is inclusive and the handler receives the actual id; 3000 is
            // outside it, so OnCmdMsg returns false. The update handler checks only 2001, by
            // reading m_nID.
            OnCommandRange(2000, 2999, [this](unsigned id) { got = id; },
                           [](CCmdUI& ui) { ui.SetCheck(ui.m_nID == 2001); });
        }
    } target;
    EXPECT_TRUE(target.OnCmdMsg(2002));
    EXPECT_EQ(target.got, 2002u);
    EXPECT_FALSE(target.OnCmdMsg(3000));
    CCmdUI ui(2001);
    ASSERT_TRUE(target.OnUpdateCmdUI(ui));
    EXPECT_EQ(ui.m_nCheck, 1);
}

TEST(Routing, MenuItemsTakeStateWhenTheirPopupOpens)
{
    UiWorld w;
    // These rows give each id its default menu text, which Item uses when no text is passed.
    const CommandInfo rows[] = {{kCmd, "Undo\tCtrl+Z", "", "", ""}, {kCmd + 1, "Smooth", "", "", ""}};
    CCommandTable::Register(rows, 2);
    int level = 3;
    w.frame->OnCommand(kCmd, [] {}, [&](CCmdUI& ui) {
        ui.Enable(level > 0);
        CString t;
        t.Format("Undo (%d)\tCtrl+Z", level);
        ui.SetText(t);
    });
    w.frame->OnCommand(kCmd + 1, [] {}, [](CCmdUI& ui) { ui.SetCheck(1); });

    std::unique_ptr<QMenu> menu(MenuBuild::NewMenu());
    QMenu* edit = MenuBuild::Popup(menu.get(), "Edit");
    QAction* undo = MenuBuild::Item(edit, kCmd);
    QAction* smooth = MenuBuild::Item(edit, kCmd + 1);
    // This id has no handler anywhere, so the item is disabled whenever the popup opens.
    QAction* orphan = MenuBuild::Item(edit, kCmd + 2, "Nobody");
    EXPECT_EQ(undo->text().toStdString(), "Undo\tCtrl+Z");

    // Emitting aboutToShow by hand runs the update handlers for the popup's items, which set their
    // enabled state, text and check.
    emit edit->aboutToShow();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text().toStdString(), "Undo (3)\tCtrl+Z");
    EXPECT_TRUE(smooth->isChecked());
    EXPECT_FALSE(orphan->isEnabled());

    // A change to level shows only when the popup opens again.
    level = 0;
    emit edit->aboutToShow();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text().toStdString(), "Undo (0)\tCtrl+Z");

    // Choosing an item routes its id.
    int runs = 0;
    w.frame->OnCommand(kCmd + 3, [&] { ++runs; });
    // Triggering the action sends its id along the route to the frame's handler.
    MenuBuild::Item(edit, kCmd + 3, "Run")->trigger();
    EXPECT_EQ(runs, 1);
}

TEST(Routing, MenuBarFollowsTheActiveTemplate)
{
    UiWorld w;
    std::unique_ptr<QMenu> main(MenuBuild::NewMenu()), image(MenuBuild::NewMenu());
    MenuBuild::Popup(main.get(), "Main");
    MenuBuild::Popup(image.get(), "Image");
    MenuBuild::Popup(image.get(), "Window");
    // The template's shared menu shows while a child of one of its documents is active, and the
    // frame's default menu shows otherwise.
    w.tmpl->SetSharedMenu(image.get());
    w.frame->SetDefaultMenu(main.get());
    auto titles = [&] {
        QStringList t;
        for (QAction* a : w.frame->menuBar()->actions())
            t << a->text();
        return t.join(",").toStdString();
    };
    EXPECT_EQ(titles(), "Main");
    OpenDoc(w);
    OpenDoc(w);
    EXPECT_EQ(titles(), "Image,Window");
    w.frame->MDIGetActive()->DestroyWindow();
    Pump();
    // While one child is still open the template's menu stays; after the last one goes, the
    // default menu returns.
    EXPECT_EQ(titles(), "Image,Window");
    w.frame->MDIGetActive()->DestroyWindow();
    Pump();
    EXPECT_EQ(titles(), "Main");
}

TEST(Routing, WindowListStaysInTheArrangementPopupAndStopsAtNine)
{
    UiWorld w;
    std::unique_ptr<QMenu> menu(MenuBuild::NewMenu());
    QMenu* file = MenuBuild::Popup(menu.get(), "File");
    MenuBuild::Item(file, ID_FILE_NEW);
    QMenu* window = MenuBuild::Popup(menu.get(), "Window");
    MenuBuild::Item(window, ID_WINDOW_CASCADE);
    for (int i = 0; i < 10; ++i)
        OpenDoc(w);
    // The ampersand in this title is doubled in the menu text, so it is not read as an accelerator
    // mark.
    w.frame->GetChildFrames().front()->GetActiveDocument()->SetTitle("Tom & Jerry");

    // The File popup, which has no window-arrangement item, gets no window list.
    emit file->aboutToShow();
    EXPECT_EQ(file->actions().size(), 1);
    // Opening twice rebuilds rather than adds.
    emit window->aboutToShow();
    emit window->aboutToShow();
    QList<QAction*> items = window->actions();
    // Nine entries, then the way to the tenth.
    ASSERT_EQ(items.size(), 1 + 1 + 9 + 1);
    EXPECT_EQ(CommandIdOf(items[11]), unsigned(ID_WINDOW_MORE));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text().toStdString(), "&1 Tom && Jerry");
    EXPECT_EQ(items[10]->text().toStdString(), "&9 Pic9");
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ(items[i]->isChecked(), false) << i;

    // The list of a window that is minimised restores it.
    CMDIChildWnd* third = w.frame->GetChildFrames()[2];
    third->showMinimized();
    // The third entry's id activates the third child and restores it from its minimised state.
    EXPECT_TRUE(w.frame->SendCommand(ID_WINDOW_CHILD_FIRST + 2));
    Pump();
    EXPECT_EQ(w.frame->MdiArea()->currentSubWindow(), third);
    EXPECT_FALSE(third->isMinimized());

    // Without children the popup keeps its own items only.
    for (CMDIChildWnd* f : w.frame->GetChildFrames())
        f->DestroyWindow();
    // With every child destroyed, the list and the separator are removed, leaving only the cascade
    // item, and the child ids report disabled.
    Pump();
    emit window->aboutToShow();
    EXPECT_EQ(window->actions().size(), 1);
    EXPECT_FALSE(w.frame->IsCommandEnabled(ID_WINDOW_CHILD_FIRST));
}
