// Face layout: every worked layout to the last bit of the double, and the strict boundaries.
#include <gtest/gtest.h>

#include "clock/clock.h"
#include "settings/settings.h"
#include "test_util.h"

namespace {

// Feeds areas and state bits to ComputeClockLayoutFor and compares each field of the resulting
// ClockLayout. A row of this record holds one input and its full expected result: the centre, the
// radius and scale that follow from the smaller side, then the font height and the face rectangle,
// which also depend on whether the analog face is on. The later tests look only at the font height
// near its turning points and at the lower limit of the scale.
struct LayoutCase {
    const char* name;
    RECT area;
    DWORD state;
    INT centerX, centerY;
    double radius, scale;
    INT fontHeight;
    RECT faceRect;
};

const LayoutCase LAYOUT_CASES[] = {
    {"default options, 200 x 200 window",
     {2, 15, 198, 198},
     ST_ANALOG | ST_DIGITAL,
     100,
     106,
     83.125,
     1.1096170510586074,
     11,
     {17, 23, 183, 189}},
    {"square analog",
     {0, 0, 160, 160},
     ST_ANALOG | ST_DIGITAL,
     80,
     80,
     72.2,
     1.059245014149229,
     10,
     {8, 8, 152, 152}},
    {"digital, wide",
     {0, 0, 400, 100},
     ST_DIGITAL,
     200,
     50,
     43.699999999999996,
     0.9148770409186143,
     33,
     {106, 2, 294, 98}},
    {"digital and uptime",
     {0, 0, 300, 120},
     ST_DIGITAL | ST_UPTIME,
     150,
     60,
     53.199999999999996,
     0.9654014708917735,
     30,
     {65, 2, 235, 118}},
    {"no display bit",
     {0, 0, 200, 200},
     0,
     100,
     100,
     91.19999999999999,
     1.1454256850621083,
     38,
     {2, 73, 198, 127}},
    {"uptime alone",
     {0, 0, 200, 200},
     ST_UPTIME,
     100,
     100,
     91.19999999999999,
     1.1454256850621083,
     38,
     {2, 73, 198, 127}},
    {"digital, maximized",
     {0, 0, 1024, 740},
     ST_DIGITAL,
     512,
     370,
     347.7,
     1.969009903479411,
     170,
     {21, 117, 1003, 623}},
    {"analog, maximized",
     {0, 0, 1024, 740},
     ST_ANALOG,
     512,
     370,
     347.7,
     1.969009903479411,
     19,
     {165, 23, 859, 717}},
    {"analog 11 x 11", {0, 0, 11, 11}, ST_ANALOG, 5, 5, 1.4249999999999998, 0.8, 8, {4, 4, 6, 6}},
    {"analog 10 x 10: empty face", {0, 0, 10, 10}, ST_ANALOG, 5, 5, 0.95, 0.8, 8, {5, 5, 5, 5}},
    {"analog, inverted area", {2, 15, 190, 8}, ST_ANALOG, 96, 11, -7.125, 0.8, 8, {103, 18, 89, 4}},
    {"digital, inverted area",
     {2, 15, 190, 8},
     ST_DIGITAL,
     96,
     11,
     -7.125,
     0.8,
     5,
     {83, 17, 109, 6}},
    {"digital, 4 pixels wide", {0, 0, 4, 100}, ST_DIGITAL, 2, 50, -1.9, 0.8, 5, {2, 44, 2, 56}},
    {"analog ignores the text bits",
     {0, 0, 160, 160},
     ST_ANALOG | ST_DIGITAL | ST_UPTIME,
     80,
     80,
     72.2,
     1.059245014149229,
     10,
     {8, 8, 152, 152}},
    {"m = 48: radius exactly 19", {0, 0, 48, 60}, ST_ANALOG, 24, 30, 19.0, 0.8, 8, {5, 11, 43, 49}},
};

TEST(ComputeClockLayout, WorkedLayouts) {
    for (const LayoutCase& c : LAYOUT_CASES) {
        SCOPED_TRACE(c.name);
        ClockLayout layout;
        ComputeClockLayoutFor(c.area, c.state, layout);
        EXPECT_EQ(layout.centerX, c.centerX);
        EXPECT_EQ(layout.centerY, c.centerY);
        EXPECT_EQ(layout.radius, c.radius); // exact: several pixels depend on the last bit
        EXPECT_EQ(layout.scale, c.scale);
        EXPECT_EQ(layout.fontHeight, c.fontHeight);
        EXPECT_TRUE(RectIs(layout.faceRect, c.faceRect.left, c.faceRect.top, c.faceRect.right,
                           c.faceRect.bottom));
    }
}

TEST(ComputeClockLayout, TextRuleBoundariesAreStrict) {
    struct Case {
        RECT area;
        DWORD state;
        INT fontHeight;
    };
    // At height 101 the turn lies between widths 353 and 354, around 3.5 * 101 = 353.5. With
    // ST_DIGITAL the rows fit a third of the height or a sixth of the width, which meet at w = 2h:
    // 100 / 3 and 200 / 6 both give 33.
    const Case cases[] = {
        {{0, 0, 353, 101}, 0, 66},                      // one line: second formula
        {{0, 0, 354, 101}, 0, 67},                      // one line: first formula
        {{0, 0, 200, 100}, ST_DIGITAL, 33},             // w = 2h: both formulas agree
        {{0, 0, 201, 100}, ST_DIGITAL, 33},             // w > 2h
        {{0, 0, 150, 100}, ST_DIGITAL | ST_UPTIME, 25}, // w = 3h/2: both agree
        {{0, 0, 151, 100}, ST_DIGITAL | ST_UPTIME, 25},
        {{0, 0, 3, 3}, ST_DIGITAL, 5}, // raised to the minimum
    };
    for (const Case& c : cases) {
        ClockLayout layout;
        ComputeClockLayoutFor(c.area, c.state, layout);
        EXPECT_EQ(layout.fontHeight, c.fontHeight) << c.area.right << " x " << c.area.bottom;
    }
}

TEST(ComputeClockLayout, ScaleNeverBelowMinimumEvenWhereTheRootIsUndefined) {
    // By the radius and scale rules the table fits, side -100 gives radius -51.3 and a root of
    // -0.113, which is NaN, while -68 gives 0.039, just above zero. NaN fails every ordered
    // comparison, so a plain "less than 0.8" test would let it through.
    const RECT areas[] = {{0, 0, -100, -100}, {0, 0, -68, 500}, {0, 0, 0, 0}};
    for (const RECT& area : areas) {
        ClockLayout layout;
        ComputeClockLayoutFor(area, ST_ANALOG, layout);
        EXPECT_EQ(layout.scale, 0.8);
        // Ten times the minimum scale.
        EXPECT_EQ(layout.fontHeight, 8);
    }
}

} // namespace
