// backdrop_title_test.cpp: the title strip's geometry for the window shapes a user meets
// (caption height 19, a 200 × 200 window with a 4-pixel frame, and maximized).
#include "backdrop/backdrop.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

namespace {

// Runs ComputeTitleGeometry over six clock areas and checks the strip it leaves in a
// TitleBackdrop. The strip takes its left edge and width from the clock area and its height from
// the area's top. In the unzoomed cases an inner edge costs one row, so top 15 gives 14, yet top 0
// stays 0.
TEST(TitleGeometry, FromTheClockArea) {
    const DWORD translucent = ST_TITLE_BAR | ST_TRANSLUCENT_TITLE | ST_REAL_A;
    const struct {
        const char* name;
        RECT clockArea;
        BOOL zoomed;
        DWORD state;
        INT x, w, h, pad;
    } kCases[] = {
        {"both edges",
         {2, 15, 190, 190},
         FALSE,
         translucent | ST_OUTER_EDGE | ST_INNER_EDGE,
         2,
         188,
         14,
         0},
        {"outer edge only", {0, 15, 192, 192}, FALSE, translucent | ST_OUTER_EDGE, 0, 192, 15, 0},
        {"maximized",
         {0, 13, 1024, 740},
         TRUE,
         translucent | ST_OUTER_EDGE | ST_INNER_EDGE,
         0,
         1024,
         14,
         0},
        {"187 wide", {2, 15, 189, 190}, FALSE, translucent | ST_INNER_EDGE, 2, 187, 14, 1},
        {"no strip, inner edge", {0, 0, 192, 192}, FALSE, ST_INNER_EDGE, 0, 192, 0, 0},
        {"inverted width", {20, 15, 10, 190}, FALSE, translucent, 20, 1, 15, 3},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TitleBackdrop title;
        // A value the function has to overwrite, so the check for 0 below cannot pass on a
        // default.
        title.titleY = 99;
        ComputeTitleGeometry(c.clockArea, c.zoomed, c.state, title);
        EXPECT_EQ(title.titleX, c.x);
        EXPECT_EQ(title.titleY, 0);
        EXPECT_EQ(title.titleW, c.w);
        EXPECT_EQ(title.titleH, c.h);
        EXPECT_EQ(title.titlePad, c.pad);
        // The padded width must divide by four: 187 needs 1 more to reach 188.
        EXPECT_EQ((title.titleW + title.titlePad) % 4, 0);
        EXPECT_EQ(title.titleBitmap, nullptr); // the geometry never touches the bitmap
    }
}

} // namespace
