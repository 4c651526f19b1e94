// Start-up and the profile: defaults, writing at close, reading at the next
// start, clamping, and what the command line opens.
#include "tests/support/apptestsupport.h"

#include "app/commandids.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/document.h"
#include "platform/ui/statusbar.h"
#include "app/windowplacement.h"
#include "platform/db/database.h"
#include "app/registry/moduleregistry.h"
#include "platform/ui/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Joins the menu bar's top-level texts with commas so the whole menu layout compares as one
// string.
std::string MenuTitles(QMainWindow* w)
{
    QStringList t;
    for (QAction* a : w->menuBar()->actions())
        t << a->text();
    return t.join(",").toStdString();
}
}  // namespace

// With nothing in the profile, every setting read at start-up takes its default.
TEST(StartUp, EmptyProfileGivesTheDefaults)
{
    ProgramDir dir;
    ProgramRun run;
    ASSERT_TRUE(run.started);
    CDemoApp& app = *run.app;
    CMainFrame* frame = run.Frame();

    // The application directory is the program directory given as an absolute path.
    EXPECT_EQ(app.GetAppDir().str(), QFileInfo(dir.Path("")).absolutePath().toStdString());
    EXPECT_EQ(app.GetJpegQuality(), 90);
    EXPECT_EQ(app.GetTextInfo().faceName, "Arial");
    EXPECT_EQ(app.GetTextInfo().charSet, 238);
    EXPECT_EQ(app.GetTextInfo().textColor, 0xA0FFFFu);
    EXPECT_EQ(app.GetTextInfo().backColor, 0x6020u);
    EXPECT_EQ(app.GetTextInfo().opaque, 1);
    EXPECT_EQ(app.GetTextInfo().opacity, 0.0f);
    EXPECT_EQ(app.GetTextInfo().roundRadius, 25);

    // The saved rectangle (left 0) is not applied; the window is not maximised.
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->isMaximized());
    // 850 by 650 is the default size the WindowPlacement tests also expect.
    EXPECT_EQ(frame->size(), QSize(850, 650));
    // No document, the default menu, bars as a first start shows them.
    EXPECT_TRUE(app.ImageTemplate()->GetDocuments().empty());
    EXPECT_EQ(MenuTitles(frame), "文件(&F),编辑(&E),查看(&V),人脸数据库,帮助(&H)");
    EXPECT_EQ(frame->GetMenuStyle(), 1);
    EXPECT_FALSE(QApplication::testAttribute(Qt::AA_DontShowIconsInMenus));
    EXPECT_TRUE(frame->ToolBar()->isVisible());
    EXPECT_TRUE(frame->StatusBar()->isVisible());
    // The status bar starts with eight panes, and the first shows the idle text.
    EXPECT_EQ(frame->StatusBar()->GetCount(), 8);
    EXPECT_EQ(frame->StatusBar()->GetPaneText(0), "Ready");
    EXPECT_FALSE(frame->HistogramBar()->isVisible());
    EXPECT_FALSE(frame->IsFullScreen());
}

TEST(StartUp, SettingsAreWrittenOnCloseAndReadAtTheNextStart)
{
    ProgramDir dir;
    {
        // Closing this run at the end of the block is what writes the profile.
        ProgramRun first;
        first.app->Services().SetJpegQuality(75);
        first.app->GetTextInfo().opacity = 0.29f;
        first.app->GetTextInfo().faceName = "Noto Sans CJK SC";
        first.Frame()->move(120, 90);
        first.Frame()->resize(700, 500);
        Pump();
    }
    EXPECT_EQ(dir.Read("Options/JpegQuality").toInt(), 75);
    // Opacity is stored as a whole percentage, so 0.29 is written as 29.
    EXPECT_EQ(dir.Read("TextTool/opacity").toInt(), 29);
    EXPECT_EQ(dir.Read("TextTool/lfFaceName").toString().toStdString(), "Noto Sans CJK SC");
    EXPECT_EQ(dir.Read("TextTool/roundradius").toInt(), 25);
    EXPECT_EQ(dir.Read("TextTool/fcolor").toInt(), 0xA0FFFF);
    EXPECT_EQ(dir.Read("Screen/maximized").toInt(), 0);
    // Saved edges differ by the client size: right minus left is 700.
    EXPECT_EQ(dir.Read("Screen/right").toInt() - dir.Read("Screen/left").toInt(), 700);
    EXPECT_EQ(dir.Read("Screen/bottom").toInt() - dir.Read("Screen/top").toInt(), 500);

    // The saved left edge is kept to check where the second run places the frame.
    int left = dir.Read("Screen/left").toInt();
    {
        ProgramRun second;
        EXPECT_EQ(second.app->GetJpegQuality(), 75);
        // 29 read back as a percentage gives about 0.29, so the comparison allows float rounding.
        EXPECT_FLOAT_EQ(second.app->GetTextInfo().opacity, 0.29f);
        EXPECT_EQ(second.app->GetTextInfo().faceName, "Noto Sans CJK SC");
        EXPECT_EQ(second.Frame()->size(), QSize(700, 500));
        // The saved rectangle is the client area's.
        EXPECT_EQ(second.Frame()->geometry().x(), left);
    }
    // An unchanged value survives any number of runs.
    EXPECT_EQ(dir.Read("TextTool/opacity").toInt(), 29);
}

// A maximised window saves its earlier rectangle, not the maximised one.
TEST(StartUp, MaximisedWindowKeepsItsSavedRectangle)
{
    ProgramDir dir;
    dir.Write("Screen/maximized", 1);
    dir.Write("Screen/left", 33);
    dir.Write("Screen/top", 44);
    dir.Write("Screen/right", 633);
    dir.Write("Screen/bottom", 544);
    {
        ProgramRun run;
        EXPECT_TRUE(run.Frame()->isMaximized());
    }
    // After the run, the written rectangle still equals the one seeded, left 33 and right 633.
    EXPECT_EQ(dir.Read("Screen/maximized").toInt(), 1);
    EXPECT_EQ(dir.Read("Screen/left").toInt(), 33);
    EXPECT_EQ(dir.Read("Screen/right").toInt(), 633);
}

// Each case stores one key out of range. Only that setting is clamped, and the others keep their
// defaults of 90, 0.0 and 25. JPEG quality is clamped to 0 to 100, opacity percent to 0 to 100
// (250 gives 1.0), and the round radius to 0 to 50.
TEST(StartUp, ProfileValuesAreClampedToTheirRanges)
{
    struct Case {
        const char* key;
        int stored;
        int jpeg;
        float opacity;
        int radius;
    } cases[] = {
        {"Options/JpegQuality", 150, 100, 0.0f, 25},
        {"Options/JpegQuality", -5, 0, 0.0f, 25},
        {"TextTool/opacity", 250, 90, 1.0f, 25},
        {"TextTool/opacity", -1, 90, 0.0f, 25},
        {"TextTool/roundradius", 90, 90, 0.0f, 50},
        {"TextTool/roundradius", -3, 90, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh program directory, so an earlier key cannot leak into the next
        // run.
        ProgramDir dir;
        dir.Write(c.key, c.stored);
        ProgramRun run;
        EXPECT_EQ(run.app->GetJpegQuality(), c.jpeg) << c.key << " " << c.stored;
        EXPECT_FLOAT_EQ(run.app->GetTextInfo().opacity, c.opacity) << c.key << " " << c.stored;
        EXPECT_EQ(run.app->GetTextInfo().roundRadius, c.radius) << c.key << " " << c.stored;
    }
}

TEST(StartUp, CommandLineOpensItsWholeTextAsOneFile)
{
    ProgramDir dir;
    // A 2 x 2 24-bit bitmap.
    const unsigned char bmp[70] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,
                                   1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
    // The picture is written before the run starts, under a name that contains a space.
    QFile f(dir.Path("one pic.bmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    f.close();
    {
        // The path is passed as a single argument; the space must not split it into two files.
        ProgramRun run(CString(dir.Path("one pic.bmp").toStdString()));
        auto docs = run.app->ImageTemplate()->GetDocuments();
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0]->GetTitle(), "one pic.bmp");
        EXPECT_TRUE(run.Frame()->isVisible());
    }
    {
        // A later run without an argument opens nothing, so the document is not brought back from
        // the profile.
        ProgramRun run;
        EXPECT_TRUE(run.app->ImageTemplate()->GetDocuments().empty());
    }
}

// IsUsableWindowRect takes the rectangle, whether all four values were stored, and the screens. A
// zero edge is trusted only when all four values were stored, because a missing value reads as 0.
// An empty or reversed rectangle is always refused, as is one that lies off every screen, while
// one partly on a screen is kept.
TEST(WindowPlacement, SavedRectangleIsUsedOnlyWhenItFits)
{
    const QList<QRect> screens{QRect(0, 0, 1280, 1024)};
    struct Case {
        CRect r;
        bool stored;  // all four values in the profile
        bool usable;
    } cases[] = {
        {CRect(10, 10, 860, 660), false, true},
        {CRect(0, 10, 850, 660), false, false},       // a value missing, taken as 0
        {CRect(0, 10, 850, 660), true, true},         // closed at the left edge
        {CRect(0, 0, 850, 650), false, false},        // no rectangle saved: the defaults
        {CRect(0, 0, 850, 650), true, true},          // closed at the top-left corner
        {CRect(10, 10, 10, 660), false, false},       // no width
        {CRect(10, 10, 10, 660), true, false},
        {CRect(0, 0, 0, 0), true, false},
        {CRect(500, 10, 100, 660), false, false},     // right before left
        {CRect(3000, 3000, 3800, 3600), false, false},  // off every screen
        {CRect(3000, 3000, 3800, 3600), true, false},
        {CRect(-200, 40, 100, 400), false, true},     // partly on the screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableWindowRect({c.r, c.stored}, screens), c.usable)
            << c.r.left << "," << c.r.top << "," << c.r.right << " stored " << c.stored;

    // For this example on a 1280 by 1024 screen, left becomes 1280 - 100 and top becomes 1024 -
    // 100, while right and bottom are kept as given.
    CRect saved = RectToSave(CRect(1250, 1000, 2000, 1500), 1280, 1024);
    EXPECT_EQ(saved.left, 1180);
    EXPECT_EQ(saved.top, 924);
    EXPECT_EQ(saved.right, 2000);
    EXPECT_EQ(saved.bottom, 1500);
}

// Rectangles touching x 0 or y 0 are stored with all four keys, so the frame must be placed from
// them rather than by the system.
TEST(WindowPlacement, AWindowClosedAtTheScreensTopOrLeftEdgeComesBackThere)
{
    // As closing stores them: the client area's edges, 0 at the screen's edge.
    const QRect closedAt[] = {QRect(0, 0, 760, 540), QRect(0, 200, 760, 540), QRect(300, 0, 760, 540)};
    for (const QRect& r : closedAt) {
        SCOPED_TRACE(::testing::Message() << r.x() << "," << r.y());
        ProgramDir dir;
        dir.Write("Screen/left", r.left());
        dir.Write("Screen/top", r.top());
        dir.Write("Screen/right", r.left() + r.width());
        dir.Write("Screen/bottom", r.top() + r.height());
        ProgramRun run;
        CMainFrame* frame = run.Frame();
        // WA_Moved is set once the frame has been positioned explicitly.
        EXPECT_TRUE(frame->testAttribute(Qt::WA_Moved)) << "placed by the system";
        EXPECT_EQ(frame->size(), r.size());
        // A platform that keeps the frame on the screen puts the frame, not
        // the client area, at the edge.
        const QRect client = frame->geometry(), outer = frame->frameGeometry();
        // Either the client x or the frame's outer x may land on the stored edge.
        EXPECT_TRUE(client.x() == r.x() || outer.x() == r.x()) << client.x() << " " << outer.x();
        EXPECT_TRUE(client.y() == r.y() || outer.y() == r.y()) << client.y() << " " << outer.y();
    }
}

// Profiles that miss at least one of the four keys, including one with three, leave the position
// to the system and the size at 850 by 650, even when right and bottom say 900 by 700.
TEST(WindowPlacement, WithoutAllFourValuesTheSystemPlacesTheWindow)
{
    // Missing values read as their defaults 0, 0, 850, 650.
    const std::vector<std::vector<std::pair<const char*, int>>> profiles = {
        {},
        {{"Screen/right", 900}, {"Screen/bottom", 700}},
        {{"Screen/left", 40}, {"Screen/right", 900}, {"Screen/bottom", 700}},
    };
    for (const auto& values : profiles) {
        SCOPED_TRACE(values.size());
        ProgramDir dir;
        for (const auto& [key, value] : values)
            dir.Write(key, value);
        ProgramRun run;
        EXPECT_FALSE(run.Frame()->testAttribute(Qt::WA_Moved));
        EXPECT_EQ(run.Frame()->size(), QSize(850, 650));
    }
}

// Four ways to spoil data/module.dat must each give one message that names the file. The program
// must still start, with no detector modules.
TEST(StartUp, AnUnreadableRegistryIsReportedOnceWithItsFileName)
{
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const struct {
        const char* what;
        std::function<void(const ProgramDir&)> spoil;
    } cases[] = {
        {"garbage", [&](const ProgramDir& d) { writeFile(d.Path("data/module.dat"), QByteArray(5000, 'x')); }},
        {"truncated",
         [&](const ProgramDir& d) {
             // A valid registry is built first, so the cut-down file has a real header.
             ASSERT_TRUE(EnsureModuleRegistry());
             QFile file(d.Path("data/module.dat"));
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             const QByteArray whole = file.readAll();
             file.close();
             // The registry must exceed 4096 bytes before it is cut to its first half.
             ASSERT_GT(whole.size(), 4096);
             writeFile(d.Path("data/module.dat"), whole.left(whole.size() / 2));
         }},
        {"wrong schema",
         [](const ProgramDir& d) {
             // A database that opens and holds the right table names but not their columns.
             CDatabase db;
             ASSERT_TRUE(db.Open(CString(d.Path("data/module.dat").toStdString()),
                                 {"CREATE TABLE detector (name TEXT)", "CREATE TABLE recognizer (name TEXT)"}));
         }},
        {"a directory", [](const ProgramDir& d) { ASSERT_TRUE(QDir().mkpath(d.Path("data/module.dat"))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDir dir;
        // The data directory is created first, so each spoil step can write into it.
        ASSERT_TRUE(QDir().mkpath(dir.Path("data")));
        c.spoil(dir);
        std::vector<std::string> messages;
        // Every message box is recorded and answered with OK, so none blocks the run.
        MessageBoxHook old = SetMessageBoxHook([&](const CString& text, unsigned) {
            messages.push_back(text.str());
            return IDOK;
        });
        {
            ProgramRun run;
            EXPECT_TRUE(run.started);
            EXPECT_TRUE(run.app->Services().DetectorModules().empty());
        }
        // The hook is restored only after the run is destroyed, so messages shown at shutdown are
        // counted too.
        SetMessageBoxHook(old);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(dir.Path("data/module.dat").toStdString()), std::string::npos) << messages[0];
    }

    // A readable registry, even an empty one, says nothing.
    ProgramDir dir;
    int shown = 0;
    // The comma expression counts the box and then answers OK.
    MessageBoxHook old = SetMessageBoxHook([&](const CString&, unsigned) { return ++shown, IDOK; });
    { ProgramRun run; }
    SetMessageBoxHook(old);
    EXPECT_EQ(shown, 0);
}
