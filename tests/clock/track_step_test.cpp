// track_step_test.cpp: the drag frame's arithmetic on plain data: the split of a mouse
// position, the drag threshold, moves, edge changes and refused size steps.
#include "track/track.h"

#include <gtest/gtest.h>

namespace {

// Exercises the arithmetic of a mouse drag without creating a window: unpacking a position,
// deciding whether the pointer has gone far enough, and stepping the rectangle. Each function is
// tested alone with a table of cases. The threshold and size tests share these limits, so their
// boundary rows depend on the values here.
const DragLimits kClassic = {4, 4, 1032, 776}; // threshold 4, maximized size on 1024 × 768

// x is the low half and y the high half, each a signed 16-bit number: 0xFFFEFFFF splits into FFFF,
// which is -1, and FFFE, which is -2. Without sign extension, positions left of or above the
// origin would turn into large positive ones.
TEST(SplitPoint, SignExtendsEachHalf) {
    const struct {
        LPARAM lParam;
        LONG x, y;
    } kCases[] = {
        {LPARAM(0xFFFEFFFF), -1, -2},
        {LPARAM(0x00280014), 20, 40},
        {LPARAM(0x80007FFF), 32767, -32768},
        {LPARAM(0), 0, 0},
    };
    for (const auto& c : kCases) {
        const POINT point = SplitPoint(c.lParam);
        EXPECT_EQ(point.x, c.x) << std::hex << c.lParam;
        EXPECT_EQ(point.y, c.y) << std::hex << c.lParam;
    }
}

// A distance of exactly 4 is still within the threshold. Going past it on one axis is enough, in
// either direction.
TEST(DragThreshold, InclusiveOnBothAxes) {
    const struct {
        INT dx, dy;
        bool beyond;
    } kCases[] = {
        {4, 4, false}, {-4, -4, false}, {5, 0, true},  {0, -5, true},
        {-5, 4, true}, {0, 0, false},   {4, -5, true},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(IsBeyondThreshold(c.dx, c.dy, kClassic), c.beyond) << c.dx << "," << c.dy;
    }
}

// Moves shift all four edges and have no screen bounds. Sizing moves only the edges named by the
// hit code, and an unlisted code such as 2 changes nothing yet counts as kept. Both limits are
// exclusive: from a width of 200, -179 leaves 21 and is kept, while -180 leaves 20 and is refused;
// +831 gives 1031 and passes, +832 reaches 1032 and fails. A step is taken whole or not at all,
// and the unchanged dimension is checked too, so a window 20 high refuses a change of width.
TEST(StepTrackRect, MovesAndEdgeChanges) {
    const RECT window = {100, 100, 300, 300};
    const struct {
        const char* name;
        INT mode, hitCode, dx, dy;
        RECT start;
        bool kept;
        RECT expected;
    } kCases[] = {
        {"move", TRACK_MOVE, 0, 30, 40, window, true, {130, 140, 330, 340}},
        {"move off the screen", TRACK_MOVE, 0, -5000, 10, window, true, {-4900, 110, -4700, 310}},
        {"left", TRACK_SIZE, 10, -50, 7, window, true, {50, 100, 300, 300}},
        {"right", TRACK_SIZE, 11, 8, 7, window, true, {100, 100, 308, 300}},
        {"top", TRACK_SIZE, 12, 8, -7, window, true, {100, 93, 300, 300}},
        {"top left", TRACK_SIZE, 13, 8, -7, window, true, {108, 93, 300, 300}},
        {"top right", TRACK_SIZE, 14, 8, -7, window, true, {100, 93, 308, 300}},
        {"bottom", TRACK_SIZE, 15, 8, -7, window, true, {100, 100, 300, 293}},
        {"bottom left", TRACK_SIZE, 16, 8, -7, window, true, {108, 100, 300, 293}},
        {"bottom right", TRACK_SIZE, 17, 8, -7, window, true, {100, 100, 308, 293}},
        {"other hit code", TRACK_SIZE, 2, 30, 30, window, true, window},
        {"width falls to 20", TRACK_SIZE, 11, -180, 0, window, false, window},
        {"width 21 is kept", TRACK_SIZE, 11, -179, 0, window, true, {100, 100, 121, 300}},
        {"only height falls to 20: width change dropped too", TRACK_SIZE, 17, 10, -180, window,
         false, window},
        {"window 20 high, left edge",
         TRACK_SIZE,
         10,
         -30,
         0,
         {100, 100, 300, 120},
         false,
         {100, 100, 300, 120}},
        {"width reaches the maximized size", TRACK_SIZE, 11, 832, 0, window, false, window},
        {"one below the maximized size",
         TRACK_SIZE,
         11,
         831,
         0,
         window,
         true,
         {100, 100, 1131, 300}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // StepTrackRect edits its argument in place, so it gets a copy; a refused step must leave
        // that copy equal to the start.
        RECT rect = c.start;
        EXPECT_EQ(StepTrackRect(c.mode, c.hitCode, c.dx, c.dy, kClassic, rect), c.kept);
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
    }
}

} // namespace
