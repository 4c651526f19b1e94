// A key written beside a menu item runs that item, in every window's menu.
#include "tests/app/shell/shelltestsupport.h"

#include "app/commandids.h"
#include "app/facedb/facerecogdoc.h"
#include "app/services/appservices.h"
#include "platform/ui/menubuild.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Each key the menu bar writes beside an item, with that item's command.
void ShownKeys(const QList<QAction*>& actions, std::map<std::string, unsigned>& keys)
{
    // Recurses into every submenu; only leaf items count, and only those with a command id and a
    // tab in their text, whose part after the last tab is the key written beside them.
    for (const QAction* a : actions) {
        if (a->menu()) {
            ShownKeys(a->menu()->actions(), keys);
            continue;
        }
        const qsizetype tab = a->text().lastIndexOf('\t');
        // The key text goes through QKeySequence so it is written the same way as the shortcuts
        // compared in RunBy; emplace keeps the first item for a key, so a key shown twice is
        // checked against that first command only.
        if (CommandIdOf(a) && tab >= 0)
            keys.emplace(QKeySequence(a->text().mid(tab + 1)).toString().toStdString(), CommandIdOf(a));
    }
}

// The commands of the frame's actions that the key triggers.
std::vector<unsigned> RunBy(CMainFrame* frame, const std::string& key)
{
    // Collects every frame action bound to the key, so a clash shows up as more than one id and an
    // unbound key as an empty vector.
    std::vector<unsigned> ids;
    for (const QAction* a : frame->actions())
        for (const QKeySequence& k : a->shortcuts())
            if (k.toString().toStdString() == key)
                ids.push_back(CommandIdOf(a));
    return ids;
}

TEST(MenuKeys, EveryKeyShownBesideAnItemRunsThatItemOnly)
{
    ImageDocWorld world;
    CMainFrame* frame = world.Frame();
    frame->show();
    // Each shown key has to be bound to exactly one action, the one whose menu item shows it.
    auto check = [&](const char* window) {
        std::map<std::string, unsigned> shown;
        ShownKeys(frame->menuBar()->actions(), shown);
        EXPECT_FALSE(shown.empty()) << window;
        for (const auto& [key, id] : shown)
            EXPECT_EQ(RunBy(frame, key), std::vector<unsigned>{id}) << window << ": " << key;
    };
    check("no window");
    world.NewDocument(Gradient(20, 20));
    check("picture");
    // The menu bar changes with the active window, so the check is repeated after each kind of
    // window opens.
    frame->SendCommand(ID_FACEDB_MANAGE);
    Pump();
    check("face database");
    frame->SendCommand(ID_FACE_RECOGNIZE);
    Pump();
    check("recognition");
}

TEST(MenuKeys, CtrlOOpensTheProbeInTheRecognitionWindowAndAPictureElsewhere)
{
    ImageDocWorld world;
    CMainFrame* frame = world.Frame();
    frame->show();
    QApplication::setActiveWindow(frame);
    int probePrompts = 0;
    // The hook stands in for the probe picture prompt: it counts the calls and returns false; the
    // earlier hook comes back from the call and is put back at the end.
    auto previous = CFaceRecogDoc::SetProbePrompt([&](CString&) {
        ++probePrompts;
        return false;
    });
    CDemoDoc* picture = world.NewDocument(Gradient(20, 20));
    frame->SendCommand(ID_FACE_RECOGNIZE);
    Pump();
    ASSERT_TRUE(IsRecognitionOpen());

    QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(probePrompts, 1);
    // world.proposed stays empty while no picture dialog has been offered.
    EXPECT_TRUE(world.proposed.empty()) << "the picture dialog opened";

    // Back in the picture window the key opens a picture again.
    FrameOf(picture)->MDIActivate();
    Pump();
    QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(probePrompts, 1);
    EXPECT_EQ(world.proposed.size(), 1u);
    CFaceRecogDoc::SetProbePrompt(previous);
}

}  // namespace
