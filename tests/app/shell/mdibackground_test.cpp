// The empty MDI area: the tiled picture coloured like the workspace, and
// the embossed web host in its lower right corner.
#include "tests/app/shell/shelltestsupport.h"

#include "app/mdibackground.h"
#include "platform/ui/mdiclientpane.h"

#include <QMdiArea>

#include <gtest/gtest.h>

namespace {

// Pixels of the grab inside and outside a rectangle that differ from the
// plain picture (the caption's ink).
struct Ink {
    int inside = 0, outside = 0;
};

Ink CaptionInk(const QImage& grab, const QImage& plain, const QRect& caption)
{
    Ink ink;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            if (grab.pixel(x, y) != plain.pixel(x, y))
                ++(caption.contains(x, y) ? ink.inside : ink.outside);
    return ink;
}

QImage Grab(CMDIClientPane& pane)
{
    return pane.Area()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(MdiBackground, IsColourisedWithTheWorkspaceHueAndAQuietSaturation)
{
    // A fully saturated workspace colour: the hue is kept, the saturation
    // capped, so the picture stays quiet.
    QImage picture = MakeMdiBackground(QColor(0, 0, 255));
    ASSERT_FALSE(picture.isNull());
    int greyish = 0;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3) {
            QColor c = picture.pixelColor(x, y);
            // Qt's HSL saturation is on the same 0-255 scale; allow rounding.
            EXPECT_LE(c.hslSaturation(), 102) << x << "," << y;
            if (c.hslSaturation() > 20) {
                EXPECT_NEAR(c.hslHue(), 240, 12) << x << "," << y;
            }
            greyish += c.hslSaturation() <= 20;
        }
    EXPECT_LT(greyish, picture.width() * picture.height() / 9 / 2);
    EXPECT_TRUE(MakeMdiBackground(Qt::blue, ":/no/such/picture.jpg").isNull());
    EXPECT_EQ(BackgroundCaption("https://www.example.com/orvane/").toStdString(), "www.example.com ");
    EXPECT_EQ(BackgroundCaption("not an address").toStdString(), "");
}

TEST(MdiBackground, EmptyAreaShowsTheTiledPictureAndTheCaptionInTheCorner)
{
    ImageDocWorld world;
    CMainFrame* frame = world.Frame();
    frame->resize(800, 600);
    frame->show();
    Pump();
    CMDIClientPane& pane = frame->ClientPane();
    ASSERT_EQ(pane.Caption().toStdString(), "www.example.com ");

    // The same area without the caption, for comparison.
    auto check = [&](const QImage& background) {
        pane.SetBackground(background);
        QString caption = pane.Caption();
        pane.SetCaption(QString());
        QImage plain = Grab(pane);
        pane.SetCaption(caption);
        QImage grab = Grab(pane);
        QRect rect = pane.CaptionRect(grab.size());
        EXPECT_EQ(rect.right(), grab.width() - 1);
        EXPECT_EQ(rect.bottom(), grab.height() - 1);
        Ink ink = CaptionInk(grab, plain, rect);
        EXPECT_GT(ink.inside, 200);
        EXPECT_EQ(ink.outside, 0);
        return plain;
    };
    QImage picture = MakeMdiBackground(frame->MdiArea()->palette().color(QPalette::Dark));
    QImage plain = check(picture);
    // Tiled: the picture repeats from the top left corner.
    ASSERT_LT(picture.width(), plain.width());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(plain.pixel(x, y), picture.pixel(x, y) | 0xff000000u);
            ASSERT_EQ(plain.pixel(x + picture.width(), y), plain.pixel(x, y));
        }

    // After a resize the caption sits at the new corner.
    frame->resize(640, 520);
    Pump();
    check(picture);

    // Without a picture: a plain fill, and still the caption.
    plain = check(QImage());
    EXPECT_EQ(plain.pixel(3, 3), plain.pixel(plain.width() / 2, plain.height() / 3));
}

}  // namespace
