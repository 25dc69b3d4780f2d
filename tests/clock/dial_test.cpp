// Dial marks, hand angles, rotated hand points and bevel offsets.
#include <gtest/gtest.h>

#include "clock/clock.h"
#include "test_util.h"

namespace {

// Checks the dial and hand arithmetic as plain numbers, without drawing. The dial tests take the
// marks from angle and radius to point, kind and border, and the hand tests go from time to
// angles, to rotated points, to the shifted copies of the bevel. Angles are in degrees, start at 3
// o'clock and grow clockwise, because y grows downward. This default layout is shared only by the
// mark test; the others pass their own radius or scale.
ClockLayout DefaultLayout() {
    ClockLayout layout;
    layout.radius = 83.125;
    layout.scale = 1.1096170510586074;
    layout.centerX = 100;
    layout.centerY = 106;
    return layout;
}

TEST(DrawDial, MarkPointsAndKindsOfTheDefaultLayout) {
    struct Case {
        INT angle;
        POINT point;
        DialMark kind;
    };
    // The expected points fit an offset cut toward zero before the centre is added. At 30 degrees
    // 83.125 * cos is 71.99, so x is 100 + 71 = 171, and at 180 degrees x is 100 - 83 = 17.
    // Cutting the sum instead would give 16 there.
    const Case cases[] = {
        {0, {183, 106}, DialMark::QuarterBar},  {90, {100, 189}, DialMark::QuarterBar},
        {180, {17, 106}, DialMark::QuarterBar}, {270, {100, 23}, DialMark::QuarterBar},
        {30, {171, 147}, DialMark::HourBump},   {6, {182, 114}, DialMark::MinuteDot},
    };
    ClockLayout layout = DefaultLayout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        POINT p = DialMarkPoint(layout, c.angle);
        EXPECT_EQ(p.x, c.point.x);
        EXPECT_EQ(p.y, c.point.y);
        EXPECT_EQ(DialMarkAt(c.angle, layout.radius), c.kind);
    }
}

TEST(DrawDial, QuarterBarBorders) {
    struct Case {
        INT angle, x, y;
        RECT border;
    };
    // A bar starts as a square 3 pixels to each side of the mark and is stretched along the
    // radius, 4 pixels outward and 8 inward: at angle 0, x 183 gives 175 to 187.
    const Case cases[] = {
        {0, 183, 106, {175, 103, 187, 109}}, {90, 100, 189, {97, 181, 103, 193}},
        {180, 17, 106, {13, 103, 25, 109}},  {270, 100, 23, {97, 19, 103, 31}},
        {45, 50, 50, {47, 47, 53, 53}}, // any other angle: a square, not moved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        RECT r = QuarterBarRect(c.x, c.y, c.angle, 1.1096170510586074);
        EXPECT_TRUE(RectIs(r, c.border.left, c.border.top, c.border.right, c.border.bottom));
    }
}

TEST(DrawDial, RadiusThresholdsAreStrict) {
    struct Case {
        double radius;
        int bars, bumps, dots;
    };
    const Case cases[] = {
        {-5, 0, 0, 0},   {0, 0, 0, 0},  {15, 0, 0, 0},    {15.2, 4, 0, 0},    {27, 4, 0, 0},
        {27.1, 4, 8, 0}, {53, 4, 8, 0}, {53.2, 4, 8, 48}, {83.125, 4, 8, 48},
    };
    for (const Case& c : cases) {
        int bars = 0, bumps = 0, dots = 0;
        // Steps of 6 degrees visit 60 marks, which at full size split into 4 + 8 + 48.
        for (INT angle = 0; angle < 360; angle += 6) {
            DialMark kind = DialMarkAt(angle, c.radius);
            bars += kind == DialMark::QuarterBar;
            bumps += kind == DialMark::HourBump;
            dots += kind == DialMark::MinuteDot;
        }
        EXPECT_EQ(bars, c.bars) << "radius " << c.radius;
        EXPECT_EQ(bumps, c.bumps) << "radius " << c.radius;
        EXPECT_EQ(dots, c.dots) << "radius " << c.radius;
    }
}

TEST(DrawHands, AnglesFromTheUnreducedHour) {
    struct Case {
        INT hour, minute, second;
        double hourAngle, minuteAngle, secondAngle;
    };
    // At 10:08:30 the hour hand is at 10 * 30 + 8 / 2 - 90 = 214, with the seconds left out, and
    // the minute hand at 8 * 6 + 30 / 10 - 90 = -39. Angles are not reduced to one turn, so
    // 23:59:59 gives 629.5.
    const Case cases[] = {
        {10, 8, 30, 214, -39, 90}, {23, 59, 59, 629.5, 269.9, 264}, {0, 0, 0, -90, -90, -90},
        {12, 0, 0, 270, -90, -90}, {3, 0, 0, 0, -90, -90},
    };
    for (const Case& c : cases) {
        double angles[3];
        ComputeHandAngles(c.hour, c.minute, c.second, angles);
        EXPECT_DOUBLE_EQ(angles[0], c.hourAngle);
        EXPECT_DOUBLE_EQ(angles[1], c.minuteAngle);
        EXPECT_EQ(angles[2], c.secondAngle);
    }
}

TEST(RotateHand, PointsWithRadius100) {
    struct Case {
        const char* name;
        int hand;
        double angle;
        POINT expected[5];
    };
    // The last two cases point the same way, yet -90 and 270 round differently and move some
    // points by a pixel. Reducing the angle first would change what is drawn.
    const Case cases[] = {
        {"hour at 3:00", 0, 0, {{90, 96}, {90, 104}, {160, 104}, {165, 100}, {160, 96}}},
        {"minute on the hour", 1, -90, {{96, 120}, {102, 120}, {103, 9}, {100, 4}, {97, 9}}},
        {"second at 30", 2, 90, {{100, 184}, {100, 184}, {97, 188}, {100, 195}, {102, 188}}},
        {"hour at 0:00", 0, -90, {{95, 109}, {103, 110}, {104, 40}, {100, 35}, {96, 39}}},
        {"hour at 12:00", 0, 270, {{96, 110}, {104, 109}, {103, 39}, {99, 35}, {95, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // RotateHand overwrites the points it gets, so each case rotates its own copy; hand 0 is
        // used three times.
        HandShape hand = HAND_SHAPES[c.hand];
        RotateHand(hand.points, 5, c.angle, 100);
        EXPECT_TRUE(PointsAre(hand.points, c.expected, 5));
    }
}

TEST(RotateHand, HourHandOfTheDefaultFaceAt10_08_30) {
    double angles[3];
    ComputeHandAngles(10, 8, 30, angles);
    HandShape hand = HAND_SHAPES[0];
    // The last argument is both the size and the centre: the rotated hand lies around (83, 83).
    RotateHand(hand.points, 5, angles[0], 83);
    const POINT rotated[5] = {{88, 90}, {91, 84}, {43, 52}, {38, 52}, {39, 57}};
    EXPECT_TRUE(PointsAre(hand.points, rotated, 5));

    // The three bevel copies lie at -1 (highlight), +1 (black) and 0 (face colour).
    const double scale = 1.1096170510586074;
    const INT positions[3] = {-1, 1, 0};
    for (int pass = 0; pass < 3; ++pass) {
        // Each offset is relative to the copy before it, not to the rotated hand: -1, then -1 + 2
        // = 1, then 1 - 1 = 0. The passes must therefore run in this order on the same points.
        OffsetPoints(hand.points, 5, BevelOffset(scale, pass));
        POINT expected[5];
        for (int i = 0; i < 5; ++i)
            expected[i] = {rotated[i].x + positions[pass], rotated[i].y + positions[pass]};
        EXPECT_TRUE(PointsAre(hand.points, expected, 5)) << "pass " << pass;
    }
}

TEST(DrawBeveledPolygon, OffsetsByScale) {
    struct Case {
        double scale;
        INT d0, d1, d2;
    };
    // The values fit -scale, 2.5 * scale and -1.5 * scale, each cut toward zero: 1.1999 gives
    // 2.9998 and so 2, while 1.2 gives 3.
    const Case cases[] = {
        {0.8, 0, 2, -1},  {1.0, -1, 2, -1}, {1.1999, -1, 2, -1}, {1.2, -1, 3, -1},
        {1.5, -1, 3, -2}, {2.0, -2, 5, -3}, {3.0, -3, 7, -4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BevelOffset(c.scale, 0), c.d0) << c.scale;
        EXPECT_EQ(BevelOffset(c.scale, 1), c.d1) << c.scale;
        EXPECT_EQ(BevelOffset(c.scale, 2), c.d2) << c.scale;
    }
}

TEST(OffsetPoints, MovesBothAxesAndIgnoresNonPositiveCounts) {
    POINT points[2] = {{1, 2}, {-3, 4}};
    OffsetPoints(points, 2, 5);
    const POINT moved[2] = {{6, 7}, {2, 9}};
    EXPECT_TRUE(PointsAre(points, moved, 2));
    OffsetPoints(points, 0, 100);
    // The count is signed, and a negative one must not turn into a huge unsigned loop limit.
    OffsetPoints(points, -1, 100);
    EXPECT_TRUE(PointsAre(points, moved, 2));
}

} // namespace
