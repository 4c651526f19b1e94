// "捕捉窗口" on a real X11 display (run under xvfb-run, no window manager):
// which windows are listed, and the captured pixels of a known window, also
// partly off the screen, of the desktop, and of a window that went away.
#include "platform/image/qtconvert.h"
#include "tests/app/acquire/acquiretestsupport.h"

#include "app/acquire/capturewindowdlg.h"
#include "app/acquire/windowcapture.h"
#include "app/acquire/x11windows.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace {
// Every pixel differs from its neighbours.
QImage Pattern(int w, int h)
{
    // RGB32 keeps no alpha, which Shows ignores anyway.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 5) & 0xFF, (y * 7) & 0xFF, (x * 3 + y * 11) & 0xFF));
    return image;
}

class PatternWindow : public QWidget {
public:
    PatternWindow(const QString& title, int w, int h) : m_pattern(Pattern(w, h))
    {
        setWindowTitle(title);
        // A fixed size makes the window's pixels exactly the pattern's.
        setFixedSize(w, h);
    }
    const QImage& Picture() const { return m_pattern; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_pattern);
    }

private:
    QImage m_pattern;
};

xcb_connection_t* Connection()
{
    // The X connection Qt itself uses; the test needs the xcb platform.
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// A bare X window: mapped or not, with a title or none.
std::uint32_t RawWindow(int w, int h, const char* title, bool mapped)
{
    xcb_connection_t* c = Connection();
    const xcb_window_t id = xcb_generate_id(c);
    // A child of the root at 10,10 with no border and no attributes set, so only mapping and title
    // vary between windows.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, X11Windows::Root(), 10, 10, static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    if (title)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(std::strlen(title)), title);
    if (mapped)
        xcb_map_window(c, id);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // a round trip: all done
    return id;
}

void DestroyRawWindow(std::uint32_t id)
{
    xcb_destroy_window(Connection(), id);
    // The same round trip as in RawWindow, so the window is gone before the test goes on.
    std::free(xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr));
}

void ShowAt(QWidget& w, int x, int y)
{
    w.move(x, y);
    w.show();
    // A failed wait fails the test but returns only from ShowAt.
    ASSERT_TRUE(WaitUntil([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }));
    // A condition that never holds just pumps events for 200 ms, time for the window to paint.
    WaitUntil([] { return false; }, 200);  // painted
}

// Runs "捕捉窗口" choosing the item with that title; the document made, if any.
CDemoDoc* Capture(AcquireWorld& world, const QString& title, const std::function<void()>& afterChoice = {})
{
    // The hook takes the place of the dialog's modal run: it selects the item with the title and
    // accepts, runs afterChoice between the choice and the capture, and cancels when no item
    // matches.
    auto previous = CCaptureWindowDlg::SetModalHook([&](CCaptureWindowDlg& dialog) {
        for (int i = 0; i < dialog.GetCount(); ++i)
            if (dialog.GetItemText(i) == title) {
                dialog.SetCurSel(i);
                dialog.accept();
                if (afterChoice)
                    afterChoice();
                return IDOK;
            }
        return IDCANCEL;
    });
    // Success is exactly one document more than before the command.
    const size_t before = world.Documents().size();
    world.Frame()->SendCommand(ID_CAPTURE_WINDOW);
    CCaptureWindowDlg::SetModalHook(previous);
    // The capture may still be running after the command returns; it is given up to 5 s.
    WaitUntil([&] { return !world.Acquire()->Capture()->IsBusy(); }, 5000);
    Pump();
    if (world.Documents().size() != before + 1)
        return nullptr;
    // The newest document; null when it is not a CDemoDoc.
    return dynamic_cast<CDemoDoc*>(world.Documents().back());
}

::testing::AssertionResult Shows(const CFaceImage& picture, const QImage& expected)
{
    // Only RGB is compared, alpha masked off; the first size or pixel difference is reported.
    const QImage got = ToQImage(picture);
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height();
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if ((got.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    return ::testing::AssertionSuccess();
}

QStringList Titles(const std::vector<X11Window>& windows)
{
    QStringList titles;
    for (const X11Window& w : windows)
        titles << w.title;
    return titles;
}
}  // namespace

TEST(WindowCapture, ListsOnlyVisibleTitledWindowsLargerThanFourPixels)
{
    ASSERT_TRUE(X11Windows::IsAvailable());
    AcquireWorld world;
    PatternWindow target("Capture target", 200, 150);
    ShowAt(target, 300, 200);
    PatternWindow hidden("Hidden window", 50, 50);
    ShowAt(hidden, 10, 10);
    // Shown first, so it existed as a mapped window before hiding.
    hidden.hide();
    // Too small, without a title, and never mapped: each must be left off the list.
    const std::uint32_t tiny = RawWindow(3, 3, "Tiny window", true);
    const std::uint32_t untitled = RawWindow(40, 40, nullptr, true);
    const std::uint32_t unmapped = RawWindow(40, 40, "Unmapped window", false);
    Pump();

    // The argument caps how many windows come back, as Collect(1) below shows.
    const std::vector<X11Window> windows = X11Windows::Collect(254);
    const QStringList titles = Titles(windows);
    EXPECT_TRUE(titles.contains("Capture target")) << titles.join(", ").toStdString();
    EXPECT_TRUE(titles.contains("OrvaneV5.0")) << "the program's own window is listed too";
    for (const char* absent : {"Hidden window", "Tiny window", "Unmapped window"})
        EXPECT_FALSE(titles.contains(absent)) << absent;
    for (const X11Window& w : windows) {
        // The untitled window has no title to look for, so it is checked by id.
        EXPECT_NE(w.id, untitled);
        EXPECT_FALSE(w.title.isEmpty());
    }
    EXPECT_EQ(X11Windows::Collect(1).size(), 1u);

    // The dialog offers "Desktop" first.
    CCaptureWindowDlg dialog(X11Windows::Root(), windows);
    EXPECT_EQ(dialog.GetItemText(0), "Desktop");
    EXPECT_EQ(dialog.GetCurSel(), 0);
    // "Desktop" plus one item for each listed window.
    EXPECT_EQ(dialog.GetCount(), static_cast<int>(windows.size()) + 1);

    // The raw windows are destroyed by hand; the Qt windows go at scope end.
    for (std::uint32_t id : {tiny, untitled, unmapped})
        DestroyRawWindow(id);
}

TEST(WindowCapture, CapturesAWindowPixelForPixelAndClipsToTheScreen)
{
    AcquireWorld world;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    PatternWindow target("Capture target", 200, 150);
    ShowAt(target, 300, 200);

    // Read before capturing, as the new document's title carries it.
    const int number = world.run->app->Services().ImageNumber();
    CDemoDoc* doc = Capture(world, "Capture target");
    ASSERT_TRUE(doc && doc->HasPicture());
    EXPECT_TRUE(Shows(*doc->GetPicture(), target.Picture()));
    CString title;
    title.Format("Captured Image %d", number);
    EXPECT_EQ(doc->GetTitle(), title);

    // Above and left of the screen: from the first visible pixel.
    target.move(-50, -30);
    // Time for the move to take effect before capturing.
    WaitUntil([] { return false; }, 200);
    doc = Capture(world, "Capture target");
    ASSERT_TRUE(doc && doc->HasPicture());
    // At -50,-30 the visible part starts at pattern pixel 50,30 and is 200-50 by 150-30, i.e. 150
    // by 120; with no window manager there is no frame around it.
    EXPECT_TRUE(Shows(*doc->GetPicture(), target.Picture().copy(50, 30, 150, 120)));

    // Beyond the right and bottom edges: up to them.
    target.move(screen.width() - 80, screen.height() - 60);
    WaitUntil([] { return false; }, 200);
    doc = Capture(world, "Capture target");
    ASSERT_TRUE(doc && doc->HasPicture());
    // Only the 80 by 60 pixels still on the screen are captured.
    EXPECT_TRUE(Shows(*doc->GetPicture(), target.Picture().copy(0, 0, 80, 60)));

    // "Desktop" is the whole screen.
    doc = Capture(world, "Desktop");
    ASSERT_TRUE(doc && doc->HasPicture());
    // The desktop capture matches the primary screen's size.
    EXPECT_EQ(doc->GetPicture()->GetWidth(), screen.width());
    EXPECT_EQ(doc->GetPicture()->GetHeight(), screen.height());
}

TEST(WindowCapture, AWindowGoneAfterTheListingMakesNothing)
{
    AcquireWorld world;
    auto target = std::make_unique<PatternWindow>("Short-lived window", 120, 90);
    ShowAt(*target, 100, 100);
    // The window is destroyed after it was chosen but before the capture, so no document is made.
    EXPECT_FALSE(Capture(world, "Short-lived window", [&] { target.reset(); }));

    const std::uint32_t raw = RawWindow(60, 60, "Raw window", true);
    // The same for a bare X window destroyed between choice and capture.
    EXPECT_FALSE(Capture(world, "Raw window", [&] { DestroyRawWindow(raw); }));
    // A vanished window adds nothing to world.messages either.
    EXPECT_TRUE(world.messages.empty());
}
