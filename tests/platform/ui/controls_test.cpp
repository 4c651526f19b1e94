// The icon button and the link label: placement, check states, mouse
// tracking and link handling.
#include "platform/ui/iconbutton.h"
#include "platform/ui/linklabel.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/openlink.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
// Builds a solid 16×16 icon, so the placement offsets checked below can be worked out from a known
// 16-pixel width.
QIcon Icon16()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::green);
    return QIcon(pm);
}

// Sends a left-button event straight to the widget, with no event loop involved; the button counts
// as held for press, move and double click and as up only on release, so a move is a drag with the
// button down.
void Mouse(QWidget* w, QEvent::Type type, QPoint at)
{
    // Both the local point and its global counterpart are given, because the widget can read
    // either of them.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Runs the event loop several times, so that events posted while earlier ones are handled, such as
// the radio group's notice, are also delivered before the next check.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
}  // namespace

// On a 50×16 button with the 16-pixel icon, left alignment puts it at the 3-pixel margin, above
// centres it at (50 − 16) / 2 = 17, and right puts it 3 pixels in from the right edge, at 31.
TEST(IconButton, IconSitsWhereItsAlignmentSays)
{
    CIconButton button("OK");
    button.resize(50, 16);
    button.SetButtonIcons(Icon16(), CIconButton::IconLeft);
    EXPECT_EQ(button.GetIconRect().topLeft(), QPoint(3, 0));
    button.SetButtonIcons(Icon16(), CIconButton::IconAbove);
    EXPECT_EQ(button.GetIconRect().topLeft(), QPoint(17, 0));
    button.SetButtonIcons(Icon16(), CIconButton::IconRight);
    EXPECT_EQ(button.GetIconRect().topLeft(), QPoint(50 - 16 - 3, 0));
    // No normal icon: no icons at all.
    button.SetButtonIcons(QIcon(), CIconButton::IconLeft, Icon16());
    // A null normal icon clears the icons even though a second icon is passed, so the rectangle is
    // null instead of coming from that second icon.
    EXPECT_TRUE(button.GetIconRect().isNull());
}

TEST(IconButton, CheckStatesByKind)
{
    QWidget dialog;
    CIconButton push("Push", &dialog);
    push.SetCheck(1);
    EXPECT_EQ(push.GetCheck(), 0);  // a push button never stays checked

    // Two auto radio buttons with the same parent form one group; when the second is checked, the
    // first is cleared only once the posted notice is processed, which is why it still reads 1
    // until Pump runs.
    CIconButton first("A", &dialog, BS_AUTORADIOBUTTON);
    CIconButton second("B", &dialog, BS_AUTORADIOBUTTON);
    EXPECT_EQ(first.GetKind(), CIconButton::Radio);
    first.SetCheck(1);
    Pump();
    second.SetCheck(1);
    EXPECT_EQ(first.GetCheck(), 1);  // the notice is posted
    Pump();
    EXPECT_EQ(first.GetCheck(), 0);
    EXPECT_EQ(second.GetCheck(), 1);

    // The histogram bar's toggles.
    CIconButton toggle("R", &dialog);
    // With these style bits a plain button becomes the checkbox kind and keeps its check state;
    // setting the style back to 0 turns it into a push kind again, and the check is dropped.
    toggle.SetIconButtonStyle(BS_FLAT | BS_PUSHLIKE | BS_AUTOCHECKBOX, false);
    EXPECT_EQ(toggle.GetKind(), CIconButton::CheckBox);
    toggle.SetCheck(1);
    EXPECT_EQ(toggle.GetCheck(), 1);
    toggle.SetIconButtonStyle(0, false);
    EXPECT_EQ(toggle.GetCheck(), 0);
}

TEST(IconButton, DefaultButtonHasASunkenEdgeAroundARaisedOne)
{
    QDialog dialog;
    CIconButton ok("OK", &dialog), cancel("Cancel", &dialog);
    ok.setGeometry(0, 0, 60, 24);
    cancel.setGeometry(0, 30, 60, 24);
    ok.setDefault(true);
    // The two palette colours must differ, or the edge pixels below could not tell the light bevel
    // from the dark one.
    const QRgb light = ok.palette().color(QPalette::Light).rgb(), dark = ok.palette().color(QPalette::Dark).rgb();
    ASSERT_NE(light, dark);
    // Row 10 lies mid-height on the 24-pixel buttons, away from the corners, so each pixel read
    // belongs to a left or right edge line.
    const QImage def = ok.grab().toImage(), plain = cancel.grab().toImage();
    // Default: dark top-left outside, light top-left one pixel in, and the reverse at the bottom right.
    EXPECT_EQ(def.pixel(0, 10), dark);
    EXPECT_EQ(def.pixel(1, 10), light);
    EXPECT_EQ(def.pixel(59, 10), light);
    EXPECT_EQ(def.pixel(58, 10), dark);
    // Others: one light top-left, dark bottom-right line.
    EXPECT_EQ(plain.pixel(0, 10), light);
    EXPECT_EQ(plain.pixel(59, 10), dark);
    // A plain button has only one edge line, so the pixel one column in is not the light bevel.
    EXPECT_NE(plain.pixel(1, 10), light);
}

TEST(IconButton, MouseTrackingAndToggling)
{
    QWidget dialog;
    dialog.resize(200, 100);
    CIconButton box("Check", &dialog, BS_AUTOCHECKBOX);
    box.setGeometry(10, 10, 80, 24);
    dialog.show();
    // Both points are in the button's own coordinates: (20, 12) falls inside the 80×24 button and
    // (150, 12) lies to the right of it.
    const QPoint inside(20, 12), outside(150, 12);

    // Press, leave with the button held, come back: pushed off, then on.
    Mouse(&box, QEvent::MouseButtonPress, inside);
    EXPECT_TRUE(box.IsPushed());
    Mouse(&box, QEvent::MouseMove, outside);
    // Leaving while the button is still held clears the pushed state, and coming back restores it;
    // nothing is released in between.
    EXPECT_FALSE(box.IsPushed());
    Mouse(&box, QEvent::MouseMove, inside);
    EXPECT_TRUE(box.IsPushed());
    // Releasing outside does not toggle.
    Mouse(&box, QEvent::MouseMove, outside);
    Mouse(&box, QEvent::MouseButtonRelease, outside);
    EXPECT_EQ(box.GetCheck(), 0);
    // A click toggles; a double click is two presses and two releases.
    Mouse(&box, QEvent::MouseButtonPress, inside);
    Mouse(&box, QEvent::MouseButtonRelease, inside);
    EXPECT_EQ(box.GetCheck(), 1);
    Mouse(&box, QEvent::MouseButtonPress, inside);
    Mouse(&box, QEvent::MouseButtonRelease, inside);
    // The double-click event counts as a second press, so these two clicks toggle twice, from 1 to
    // 0 and back to 1.
    Mouse(&box, QEvent::MouseButtonDblClick, inside);
    Mouse(&box, QEvent::MouseButtonRelease, inside);
    EXPECT_EQ(box.GetCheck(), 1);
}

TEST(LinkLabel, OpensOnlyWebAndMailLinksAndReportsFailures)
{
    struct Case {
        const char* target;
        bool openable;
    } cases[] = {
        {"https://www.example.com/orvane/", true},
        {"http://example.com", true},
        {"mailto:support@example.com", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"https://", false},
    };
    // Only web and mail schemes are accepted; a file URL, a bare path, a script scheme and a web
    // scheme with nothing after it are all refused.
    for (const Case& c : cases)
        EXPECT_EQ(IsOpenableLink(c.target), c.openable) << c.target;

    // A known code maps to its message, and an unknown code is reported with its number inside the
    // text.
    EXPECT_EQ(CLinkLabel::LinkErrorText(2).toStdString(), "The specified file was not found.");
    EXPECT_EQ(CLinkLabel::LinkErrorText(26).toStdString(), "A sharing violation occurred. ");
    EXPECT_EQ(CLinkLabel::LinkErrorText(4).toStdString(), "Unknown Error (4) occurred.");

    std::vector<std::string> shown;
    // The hook stands in for the message box: it records the text and answers OK so the test never
    // blocks. The previous hook is kept so it can be put back at the end.
    MessageBoxHook old = SetMessageBoxHook([&](const CString& text, unsigned) {
        shown.emplace_back(text.GetString());
        return IDOK;
    });
    QWidget dialog;
    CLinkLabel link("Orvane", &dialog);
    // A file target is not openable, so the click shows the not-found text under the fixed heading
    // line, and the link is not marked visited.
    link.SetURL("file:///etc/passwd");
    dialog.show();
    // A press and a release at the same point inside the label make a click.
    Mouse(&link, QEvent::MouseButtonPress, QPoint(2, 2));
    Mouse(&link, QEvent::MouseButtonRelease, QPoint(2, 2));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Unable to open hyperlink:\n\nThe specified file was not found.");
    EXPECT_FALSE(link.GetVisited());
    SetMessageBoxHook(old);
}

TEST(LinkLabel, UnderlinedOnlyWhileThePointerIsOver)
{
    CLinkLabel link("Orvane");
    link.SetURL("https://www.example.com/");
    EXPECT_EQ(link.toolTip().toStdString(), "https://www.example.com/");
    EXPECT_FALSE(link.font().underline());
    // Entering underlines the link and shows the hover colour; leaving takes the underline away
    // again.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&link, &enter);
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.CurrentColour(), QColor(255, 0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_FALSE(link.font().underline());
    // A visited link takes its own colour, and SetUnderline(1) keeps the underline on even while
    // the pointer is away.
    link.SetVisited(true);
    EXPECT_EQ(link.CurrentColour(), QColor(85, 26, 139));
    link.SetUnderline(1);
    EXPECT_TRUE(link.font().underline());
}
