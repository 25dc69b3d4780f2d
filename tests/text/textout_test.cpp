// textout_test.cpp: TextOutA's cell box (opaque and transparent backgrounds), its alignment
// modes, and the failure values of the text calls for bad input.
#include "text_canvas.h"

#include <gtest/gtest.h>

#include <climits>

using namespace text_test;

namespace {

// Draws text on a green canvas and compares the changed pixels with a cell box computed from the
// measured width and the font's height. The first tests cover background modes, alignment and
// clipping at the surface edges, so drawing and measuring must agree to the pixel. The last ones
// pass bad handles, pointers, counts and face names, and expect the documented failure value or a
// harmless fallback. Colours, modes and alignment are state of the DC, so they are set before the
// drawing call they affect.
TEST(TextOut, OpaqueFillsTheCellBoxAndTransparentLeavesIt) {
    Canvas canvas(200, 60);
    SelectedFont font(canvas.dc, -20, kTimes);
    const char* text = " Vitrane2 "; // the leading and trailing spaces belong to the box
    const int x = 7, y = 5;
    RECT box{x, y, x + WidthOf(canvas.dc, text), y + MetricsOf(canvas.dc).tmHeight};
    int boxArea = (box.right - box.left) * (box.bottom - box.top);
    SetTextColor(canvas.dc, kBlack);
    SetBkColor(canvas.dc, kRed);

    SetBkMode(canvas.dc, OPAQUE);
    // The count of 10 is the eight visible characters plus both spaces.
    ASSERT_TRUE(TextOutA(canvas.dc, x, y, text, 10));
    RECT drawn = canvas.Bounds();
    EXPECT_EQ(drawn.left, box.left);
    EXPECT_EQ(drawn.top, box.top);
    EXPECT_EQ(drawn.right, box.right);
    EXPECT_EQ(drawn.bottom, box.bottom);
    int glyphPixels = canvas.Count(kBlackPixel, box);
    EXPECT_GT(glyphPixels, 0);
    // Each pixel in the box must be exactly red or black: a green one left over, or a blended edge
    // colour, would make the sum fall short.
    EXPECT_EQ(canvas.Count(kRedPixel, box) + glyphPixels, boxArea) << "box not fully painted";

    // Wiping the first drawing makes the counts below describe the transparent one alone.
    canvas.Clear();
    SetBkMode(canvas.dc, TRANSPARENT);
    ASSERT_TRUE(TextOutA(canvas.dc, x, y, text, 10));
    EXPECT_EQ(canvas.Count(kRedPixel), 0);
    EXPECT_EQ(canvas.Count(kBlackPixel, box), glyphPixels); // the same glyphs
    EXPECT_EQ(canvas.Count(kBlackPixel), glyphPixels);      // and nothing outside the box
}

struct AlignCase {
    const char* name;
    UINT align;
    int dx; // box left relative to x: 0, -width or -width / 2 (in units of the width)
    enum { Top, Baseline, Bottom } vertical;
};

class TextAlign : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlign, PlacesTheCellBox) {
    const AlignCase& c = GetParam();
    Canvas canvas(300, 120);
    SelectedFont font(canvas.dc, -24, kTimes);
    TEXTMETRICA tm = MetricsOf(canvas.dc);
    const char* text = "9:5:7AM";
    int width = WidthOf(canvas.dc, text);
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, kRed);
    // Text and background share one colour, so the box shows as a solid rectangle whatever the
    // glyphs look like.
    SetTextColor(canvas.dc, kRed);
    SetTextAlign(canvas.dc, c.align);
    // The reference point is the middle of the canvas, which leaves room for the box on either
    // side of it and above or below.
    const int x = 150, y = 60;
    ASSERT_TRUE(TextOutA(canvas.dc, x, y, text, 7));

    // Here -2 stands for half the width and -1 for all of it. The halving drops the remainder: a
    // width of 81 centred on 150 starts at 150 - 40 = 110.
    int left = c.dx == 0 ? x : c.dx == -2 ? x - width / 2 : x - width;
    // The ascent is the distance from the cell's top to the baseline, so the baseline case moves
    // up by that much and the bottom case by the whole cell.
    int top = c.vertical == AlignCase::Top        ? y
              : c.vertical == AlignCase::Baseline ? y - tm.tmAscent
                                                  : y - tm.tmHeight;
    RECT drawn = canvas.Bounds();
    EXPECT_EQ(drawn.left, left);
    EXPECT_EQ(drawn.right, left + width);
    EXPECT_EQ(drawn.top, top);
    EXPECT_EQ(drawn.bottom, top + tm.tmHeight);
}

// TA_LEFT and TA_TOP are zero, so a mode that names only one direction keeps the default in the
// other. TA_CENTER (6) contains the bit of TA_RIGHT (2), and TA_BASELINE (24) that of TA_BOTTOM
// (8), so the combined cases also catch code that tests single bits instead of the whole field.
INSTANTIATE_TEST_SUITE_P(
    Modes, TextAlign,
    ::testing::Values(AlignCase{"TopLeft", TA_TOP | TA_LEFT, 0, AlignCase::Top},
                      AlignCase{"Baseline", TA_BASELINE, 0, AlignCase::Baseline},
                      AlignCase{"Bottom", TA_BOTTOM, 0, AlignCase::Bottom},
                      AlignCase{"Center", TA_CENTER, -2, AlignCase::Top},
                      AlignCase{"Right", TA_RIGHT, -1, AlignCase::Top},
                      AlignCase{"RightBaseline", TA_RIGHT | TA_BASELINE, -1, AlignCase::Baseline},
                      AlignCase{"CenterBottom", TA_CENTER | TA_BOTTOM, -2, AlignCase::Bottom}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextOut, DrawsOnlyInsideTheSurface) {
    // Text running off every edge is cut by the surface (ASan checks the writes).
    Canvas canvas(20, 10);
    SelectedFont font(canvas.dc, -40, kTimes);
    // The first points straddle the edges of the 20 by 10 surface. The last two lie near the ends
    // of the int range, where adding a width or subtracting an offset could overflow. Text that is
    // wholly outside still counts as success.
    for (POINT at : {POINT{-15, -20}, POINT{10, 5}, POINT{-100, 0}, POINT{INT_MAX - 10, 0},
                     POINT{0, INT_MIN + 10}}) {
        EXPECT_TRUE(TextOutA(canvas.dc, at.x, at.y, "WWW", 3));
    }
}

TEST(BadInput, TextCallsReturnTheirFailureValues) {
    Canvas canvas(50, 20);
    SIZE size{};
    RECT rect{0, 0, 50, 20};
    TEXTMETRICA tm{};
    char name[8];
    // The address of a local variable is never registered, so the lookup must reject it without
    // reading what it points to.
    HDC stale = reinterpret_cast<HDC>(&size); // not a GDI object at all

    EXPECT_FALSE(TextOutA(nullptr, 0, 0, "a", 1));
    EXPECT_FALSE(TextOutA(stale, 0, 0, "a", 1));
    EXPECT_FALSE(TextOutA(canvas.dc, 0, 0, nullptr, 3));
    // TextOutA takes no -1 for a terminated string, unlike DrawTextA below, so any negative count
    // is an error.
    EXPECT_FALSE(TextOutA(canvas.dc, 0, 0, "a", -1));
    // The huge count has to be refused before any byte is read, as the string is one character
    // long.
    EXPECT_FALSE(TextOutA(canvas.dc, 0, 0, "a", INT_MAX));
    EXPECT_TRUE(TextOutA(canvas.dc, 0, 0, nullptr, 0)); // nothing to draw is no failure

    EXPECT_FALSE(GetTextExtentPoint32A(nullptr, "a", 1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc, "a", 1, nullptr));
    EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc, nullptr, 2, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc, "a", -5, &size));

    // DrawTextA returns the height of the text, so its failure value is 0.
    EXPECT_EQ(DrawTextA(nullptr, "a", 1, &rect, 0), 0);
    EXPECT_EQ(DrawTextA(canvas.dc, "a", 1, nullptr, 0), 0);
    EXPECT_EQ(DrawTextA(canvas.dc, nullptr, 4, &rect, 0), 0);
    // With -1 the length is found by scanning for the NUL, so the null pointer must be caught
    // before that.
    EXPECT_EQ(DrawTextA(canvas.dc, nullptr, -1, &rect, 0), 0);
    EXPECT_EQ(DrawTextA(canvas.dc, "a", INT_MAX, &rect, 0), 0);

    EXPECT_FALSE(GetTextMetricsA(nullptr, &tm));
    EXPECT_FALSE(GetTextMetricsA(canvas.dc, nullptr));
    EXPECT_EQ(GetTextFaceA(nullptr, sizeof name, name), 0);
    EXPECT_EQ(GetTextFaceA(canvas.dc, 0, name), 0);
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    // The single successful drawing call had no characters, so no pixel may have changed, whatever
    // the background mode.
    EXPECT_TRUE(canvas.Untouched());
}

TEST(BadInput, FaceNamesAreCutToTheirField) {
    Canvas canvas(60, 30);
    LOGFONTA logfont{};
    logfont.lfHeight = -12;
    // With every byte of the field filled, a reader that looks for a NUL without a limit would run
    // past the structure.
    std::fill(std::begin(logfont.lfFaceName), std::end(logfont.lfFaceName), 'X'); // no NUL
    HFONT font = CreateFontIndirectA(&logfont);
    ASSERT_NE(font, nullptr);
    HGDIOBJ previous = SelectObject(canvas.dc, font);
    EXPECT_TRUE(TextOutA(canvas.dc, 0, 0, "Ok", 2));
    EXPECT_FALSE(canvas.Untouched()); // an unknown face still draws
    char name[4] = {};
    // The returned count includes the terminator: three characters and a NUL fill the four bytes.
    EXPECT_EQ(GetTextFaceA(canvas.dc, sizeof name, name), 4);
    EXPECT_EQ(strlen(name), 3u); // cut to the buffer, terminated
    SelectObject(canvas.dc, previous);
    DeleteObject(font);

    std::string longName(100, 'Y'); // CreateFontA reads at most the field's length
    // Declared after the canvas and so destroyed before it, which means the DC still exists when
    // this font is deselected.
    SelectedFont other(canvas.dc, -12, longName.c_str());
    EXPECT_TRUE(TextOutA(canvas.dc, 0, 0, "Ok", 2));
}

} // namespace
