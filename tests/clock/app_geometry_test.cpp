// Clock area, size limits, first show command and the timer warning's bytes.
#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

#include "app/app.h"
#include "settings/settings.h"
#include "test_util.h"

namespace {

// The common base of the cases; ST_DEFAULT contains these three bits too, so the default word
// expects the same rectangle.
const DWORD EDGES_AND_TITLE = ST_OUTER_EDGE | ST_INNER_EDGE | ST_TITLE_BAR;

struct ClockRectCase {
    const char* name;
    RECT client;
    DWORD state;
    bool zoomed;
    RECT expected;
};

// At 192 x 192, both edges and the title leave 2 pixels at the left, right and bottom and 15 at
// the top. The inner edge alone takes nothing. When maximized, the edges take nothing, and the
// title takes 13 only if it is translucent in a real mode. Clients that are too small give
// inverted rectangles, such as bottom 8 above top 15, and these are expected without clamping.
const ClockRectCase CLOCK_RECT_CASES[] = {
    {"both edges and title", {0, 0, 192, 192}, EDGES_AND_TITLE, false, {2, 15, 190, 190}},
    {"default word", {0, 0, 192, 192}, ST_DEFAULT, false, {2, 15, 190, 190}},
    {"maximized, real A, translucent title",
     {0, 0, 192, 192},
     EDGES_AND_TITLE | ST_REAL_A | ST_TRANSLUCENT_TITLE,
     true,
     {0, 13, 192, 192}},
    {"maximized, real B, translucent title",
     {0, 0, 192, 192},
     EDGES_AND_TITLE | ST_REAL_B | ST_TRANSLUCENT_TITLE,
     true,
     {0, 13, 192, 192}},
    {"maximized in fast mode",
     {0, 0, 192, 192},
     EDGES_AND_TITLE | ST_TRANSLUCENT_TITLE,
     true,
     {0, 0, 192, 192}},
    {"maximized, real mode, opaque title",
     {0, 0, 192, 192},
     EDGES_AND_TITLE | ST_REAL_A,
     true,
     {0, 0, 192, 192}},
    {"outer edge and title, no inner edge",
     {0, 0, 192, 192},
     ST_OUTER_EDGE | ST_TITLE_BAR,
     false,
     {0, 15, 192, 192}},
    {"inner edge alone", {0, 0, 192, 192}, ST_INNER_EDGE, false, {0, 0, 192, 192}},
    {"nothing", {0, 0, 192, 192}, 0, false, {0, 0, 192, 192}},
    {"client lower than the strip", {0, 0, 192, 10}, EDGES_AND_TITLE, false, {2, 15, 190, 8}},
    {"empty client", {0, 0, 0, 0}, EDGES_AND_TITLE, false, {2, 15, -2, -2}},
};

TEST(GetClockRect, WorkedExamples) {
    for (const ClockRectCase& c : CLOCK_RECT_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(RectIs(ClockRectFor(c.client, c.state, 19, c.zoomed), c.expected));
    }
}

// The maximum size is the work area's extent, not its right and bottom: 1024 - 60 = 964 for the
// second case. The position is its top-left corner, and the tracking limits run from 20 x 20 up to
// the same maximum size.
TEST(FillMinMaxInfo, FillsFourPointsFromTheWorkArea) {
    struct Case {
        RECT work;
        POINT maxSize, maxPosition;
    };
    const Case cases[] = {
        {{0, 0, 1024, 740}, {1024, 740}, {0, 0}},
        {{60, 0, 1024, 768}, {964, 768}, {60, 0}},
        {{0, 30, 800, 600}, {800, 570}, {0, 30}},
    };
    for (const Case& c : cases) {
        MINMAXINFO info;
        // Marker values that the call must leave alone. The other four points start uninitialised,
        // so their checks rely on the call to write them.
        info.ptReserved = {-7, -9};
        FillMinMaxInfoFor(&info, c.work);
        EXPECT_EQ(info.ptReserved.x, -7);
        EXPECT_EQ(info.ptReserved.y, -9);
        EXPECT_EQ(info.ptMaxSize.x, c.maxSize.x);
        EXPECT_EQ(info.ptMaxSize.y, c.maxSize.y);
        EXPECT_EQ(info.ptMaxPosition.x, c.maxPosition.x);
        EXPECT_EQ(info.ptMaxPosition.y, c.maxPosition.y);
        EXPECT_EQ(info.ptMinTrackSize.x, 20);
        EXPECT_EQ(info.ptMinTrackSize.y, 20);
        EXPECT_EQ(info.ptMaxTrackSize.x, c.maxSize.x);
        EXPECT_EQ(info.ptMaxTrackSize.y, c.maxSize.y);
    }
}

// The passed command survives only when neither state bit is set, as in ST_DEFAULT; otherwise the
// bits replace it.
TEST(FirstShowCommand, MinimizedWinsOverMaximized) {
    struct Case {
        DWORD state;
        INT passed, expected;
    };
    const Case cases[] = {
        {ST_DEFAULT, SW_SHOWNORMAL, SW_SHOWNORMAL},
        {ST_DEFAULT, SW_SHOWNOACTIVATE, SW_SHOWNOACTIVATE},
        {ST_DEFAULT | ST_MAXIMIZED, SW_SHOWNORMAL, SW_SHOWMAXIMIZED},
        {ST_DEFAULT | ST_MINIMIZED, SW_SHOWNORMAL, SW_SHOWMINIMIZED},
        {ST_DEFAULT | ST_MINIMIZED | ST_MAXIMIZED, SW_SHOWNORMAL, SW_SHOWMINIMIZED},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstShowCommand(c.state, c.passed), c.expected);
}

std::string DecodeCodePage932(const char* bytes) {
    iconv_t converter = iconv_open("UTF-8", "CP932");
    EXPECT_NE(converter, (iconv_t)-1);
    std::string input(bytes);
    // Four output bytes for each input byte are enough: a one-byte half-width katakana becomes
    // three bytes in UTF-8.
    std::string output(input.size() * 4, '\0');
    // iconv advances both pointers and lowers both counts, so it gets copies of the pointers, and
    // its input must be a writable buffer.
    char* in = input.data();
    char* out = output.data();
    size_t inLeft = input.size(), outLeft = output.size();
    EXPECT_NE(iconv(converter, &in, &inLeft, &out, &outLeft), (size_t)-1);
    iconv_close(converter);
    // outLeft now holds the unused room; cutting it off removes the trailing zero bytes, which
    // would make the comparison fail.
    output.resize(output.size() - outLeft);
    return output;
}

// Decoding first lets the expected text stand here in readable form, with the line break checked
// as part of it.
TEST(TimerWarning, IsTheTwoLineJapaneseTextInCodePage932) {
    EXPECT_EQ(DecodeCodePage932(TIMER_WARNING_TEXT),
              "既に多くのタイマーが他のアプリケーションで使われている為、\nタイマーが使えません。");
}

} // namespace
