// The band progress control, checked on the pixels it paints.
#include "platform/ui/bandprogressctrl.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>

namespace {
constexpr COLORREF kBack = RGB(20, 180, 100);

struct Bar : CBandProgressCtrl {
    using CBandProgressCtrl::FormatLabel;
    QString Label(float value) { return FormatLabel(BandDrawInfo{nullptr, GetStyle(), {}, 0, 0, 0}, value); }
};

COLORREF At(const QImage& img, int x, int y = 5)
{
    QRgb p = img.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

bool AllBackground(const QImage& img)
{
    for (int x = 0; x < img.width(); ++x)
        if (At(img, x) != kBack)
            return false;
    return true;
}
}  // namespace

TEST(BandProgressCtrl, PositionDecidesHowMuchOfTheGradientShows)
{
    Bar bar;
    bar.SetBkColor(kBack);
    bar.SetBarColors({RGB(0, 0, 0), RGB(200, 0, 0)});
    bar.SetRange(0, 300);

    bar.SetPos(0);
    EXPECT_TRUE(AllBackground(bar.Render({300, 10})));

    bar.SetPos(300);
    QImage full = bar.Render({300, 10});
    EXPECT_EQ(At(full, 0), RGB(0, 0, 0));
    EXPECT_GE(GetRValue(At(full, 299)), 198);
    // One distinct colour per step: 200 steps in 300 pixels.
    std::set<COLORREF> colours;
    for (int x = 0; x < 300; ++x)
        colours.insert(At(full, x));
    EXPECT_EQ(colours.size(), 200u);

    // Without the rubber style a pixel keeps its colour as the bar grows.
    bar.SetPos(150);
    QImage half = bar.Render({300, 10});
    EXPECT_EQ(At(half, 100), At(full, 100));
    EXPECT_EQ(At(half, 160), kBack);
    // With it the whole gradient is squeezed into the bar.
    bar.ModifyStyle(0, BPS_RUBBER_BAR);
    QImage rubber = bar.Render({300, 10});
    EXPECT_GE(GetRValue(At(rubber, 149)), 198);
    EXPECT_EQ(At(rubber, 160), kBack);
}

TEST(BandProgressCtrl, BandsStepsAndSolidColours)
{
    Bar bar;
    bar.SetBkColor(kBack);
    bar.SetRange(0, 100);
    bar.SetPos(100);

    // 255 apart over 100 pixels: 100 steps.
    bar.SetBarColors({RGB(0, 0, 0), RGB(0, 0, 255)});
    std::set<COLORREF> steps;
    QImage img = bar.Render({100, 10});
    for (int x = 0; x < 100; ++x)
        steps.insert(At(img, x));
    EXPECT_EQ(steps.size(), 100u);

    // Equal stops, and the two-colour message with no end colour: solid.
    for (int variant = 0; variant < 2; ++variant) {
        if (variant == 0)
            bar.SetBarColors({RGB(9, 9, 9), RGB(9, 9, 9), RGB(9, 9, 9)});
        else
            EXPECT_EQ(bar.SetBarColor(0, RGB(9, 9, 9)), CLR_DEFAULT);
        QImage solid = bar.Render({100, 10});
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(At(solid, x), RGB(9, 9, 9)) << "variant " << variant << " x " << x;
    }
    EXPECT_EQ(bar.SetBkColor(RGB(1, 2, 3)), CLR_DEFAULT);
}

TEST(BandProgressCtrl, OrientationAndEmptyRange)
{
    Bar bar;
    bar.SetBkColor(kBack);
    bar.SetBarColors({RGB(255, 0, 0), RGB(255, 0, 0)});
    bar.SetRange(0, 10);
    bar.SetPos(5);

    bar.ModifyStyle(0, BPS_REVERSE);
    QImage rev = bar.Render({100, 10});
    EXPECT_EQ(At(rev, 99), RGB(255, 0, 0));
    EXPECT_EQ(At(rev, 10), kBack);

    bar.ModifyStyle(BPS_REVERSE, PBS_VERTICAL);
    QImage up = bar.Render({10, 100});
    EXPECT_EQ(At(up, 5, 99), RGB(255, 0, 0));
    EXPECT_EQ(At(up, 5, 10), kBack);

    // No length to divide by: only the background, no fault.
    bar.ModifyStyle(PBS_VERTICAL, BPS_SHOW_PERCENT);
    bar.SetRange(7, 7);
    EXPECT_TRUE(AllBackground(bar.Render({100, 10})));
}

TEST(BandProgressCtrl, LabelText)
{
    Bar bar;
    EXPECT_EQ(bar.Label(66.6f).toStdString(), "");  // no label style
    bar.ModifyStyle(0, BPS_SHOW_PERCENT);
    EXPECT_EQ(bar.Label(200.0f * 100.0f / 300.0f).toStdString(), "66%");  // truncated, not rounded
    bar.ModifyStyle(BPS_SHOW_PERCENT, BPS_SHOW_POSITION);
    EXPECT_EQ(bar.Label(200.0f).toStdString(), "200");
    bar.ModifyStyle(0, BPS_SHOW_PERCENT);
    EXPECT_EQ(bar.Label(0.0f).toStdString(), "");  // both bits: only a window text labels
    // The window text is a pattern, never a printf format.
    bar.SetWindowText("%s loaded %d%% %n");
    EXPECT_EQ(bar.Label(42.0f).toStdString(), "%s loaded 42% %n");

    // A window text without any label style draws nothing over the bar.
    Bar plain;
    plain.SetBkColor(kBack);
    plain.SetRange(0, 10);
    plain.SetWindowText("Progress1");
    EXPECT_TRUE(AllBackground(plain.Render({100, 10})));
}

TEST(BandProgressCtrl, SnakeWrapsAroundAndTurns)
{
    Bar bar;
    bar.SetRange(0, 100);
    bar.ModifyStyle(0, BPS_SNAKE);
    bar.SetStep(30);
    int moves = 0;
    while (bar.GetPos() < 100 && moves++ < 10)
        bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 100);
    EXPECT_FALSE(bar.GetStyle() & BPS_REVERSE);
    // The head stands at tail + length = 120 beyond the range; one more step
    // makes 150, 10 past 100 + 40: it comes back from 0 at 10.
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 10);
    EXPECT_TRUE(bar.GetStyle() & BPS_REVERSE);
}
