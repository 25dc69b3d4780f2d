// metrics_test.cpp: font heights and text metrics as Windows reports them, and that what is
// drawn agrees with them (every glyph of the clock's texts inside its cell).
#include "text_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace text_test;

namespace {

// The clock's texts: every character the face ever draws.
const char* const kClockTexts[] = {
    "7/17(Sat)", "12:59:59PM", "1193h2m47s", "0123456789", "SunMonTueWedThuFriSat", "AM"};

struct EmCase {
    int height; // negative: character (em) height
};

class EmHeight : public ::testing::TestWithParam<EmCase> {};

TEST_P(EmHeight, LiberationSerifMetricsAgreeWithThePixels) {
    const int em = -GetParam().height;
    Canvas canvas(std::max(400, em * 12), em * 3);
    SelectedFont font(canvas.dc, GetParam().height, kTimes);
    TEXTMETRICA tm = MetricsOf(canvas.dc);

    EXPECT_EQ(FaceOf(canvas.dc), "Liberation Serif");
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - em); // the em excludes internal leading
    // Liberation Serif shares Times New Roman's metrics: win ascent 1825 and descent 443 of
    // 2048 units, a line gap of 87 beyond them, and Times New Roman's average width of 821.
    EXPECT_NEAR(tm.tmAscent, em * 1825.0 / 2048, 0.5);
    EXPECT_NEAR(tm.tmDescent, em * 443.0 / 2048, 0.5);
    EXPECT_NEAR(tm.tmAveCharWidth, em * 821.0 / 2048, 0.5 + 0.01 * em);
    EXPECT_NEAR(tm.tmExternalLeading, em * 87.0 / 2048, 0.5);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
    EXPECT_EQ(tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_FIXED_PITCH),
              TMPF_TRUETYPE | TMPF_FIXED_PITCH); // a variable-pitch TrueType face

    SetBkMode(canvas.dc, TRANSPARENT);
    const int x = em, y = em;
    for (const char* text : kClockTexts) {
        SCOPED_TRACE(text);
        canvas.Clear();
        ASSERT_TRUE(TextOutA(canvas.dc, x, y, text, static_cast<int>(strlen(text))));
        RECT ink = canvas.Bounds();
        SIZE extent{};
        GetTextExtentPoint32A(canvas.dc, text, static_cast<int>(strlen(text)), &extent);
        EXPECT_EQ(extent.cy, tm.tmHeight);
        ASSERT_GT(ink.right, ink.left) << "nothing drawn";
        EXPECT_GE(ink.top, y);
        EXPECT_LE(ink.bottom, y + tm.tmHeight);
        EXPECT_GE(ink.left, x);
        EXPECT_LE(ink.right, x + extent.cx);
    }
    // Flat-bottomed glyphs sit on the baseline: their lowest row is the last ascent row.
    canvas.Clear();
    ASSERT_TRUE(TextOutA(canvas.dc, x, y, "1h", 2));
    EXPECT_EQ(canvas.Bounds().bottom, y + tm.tmAscent);
}

INSTANTIATE_TEST_SUITE_P(ClockSizes, EmHeight,
                         ::testing::Values(EmCase{-11}, EmCase{-36}, EmCase{-170}));

TEST(CellHeight, PositiveHeightIsTheCellAndZeroTheDefault) {
    Canvas canvas(8, 8);
    struct Case {
        int requested;
        int cell;
    } cases[] = {{12, 12}, {16, 16}, {20, 20}, {100, 100}, {0, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        SelectedFont font(canvas.dc, c.requested, kTimes);
        TEXTMETRICA tm = MetricsOf(canvas.dc);
        EXPECT_EQ(tm.tmHeight, c.cell);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, c.cell);
        EXPECT_GT(tm.tmInternalLeading, 0);
    }
}

TEST(CellHeight, ExtentIsTheSumOfAdvances) {
    Canvas canvas(8, 8);
    SelectedFont font(canvas.dc, -36, kTimes);
    EXPECT_EQ(WidthOf(canvas.dc, "12:59:59PM"),
              WidthOf(canvas.dc, "12:") + WidthOf(canvas.dc, "59:59") + WidthOf(canvas.dc, "PM"));
    EXPECT_EQ(WidthOf(canvas.dc, ""), 0);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, "", 0, &size));
    EXPECT_EQ(size.cy, MetricsOf(canvas.dc).tmHeight); // the height even of nothing
}

TEST(CellHeight, SyntheticBoldWidensEachGlyphByOnePixel) {
    // IPAPGothic has no bold face: bold is made from the regular one.
    Canvas canvas(8, 8);
    int regular, bold;
    {
        SelectedFont font(canvas.dc, -16, kPGothic, SHIFTJIS_CHARSET, FW_NORMAL);
        regular = WidthOf(canvas.dc, "ABC");
    }
    {
        SelectedFont font(canvas.dc, -16, kPGothic, SHIFTJIS_CHARSET, FW_BOLD);
        bold = WidthOf(canvas.dc, "ABC");
        EXPECT_EQ(MetricsOf(canvas.dc).tmWeight, FW_BOLD);
    }
    EXPECT_EQ(bold, regular + 3);
}

TEST(CellHeight, ExtremeHeightsAreClampedNotFatal) {
    Canvas canvas(64, 64);
    for (int height : {INT_MIN, -100000, 100000, INT_MAX, -1, 1}) {
        SCOPED_TRACE(height);
        SelectedFont font(canvas.dc, height, kTimes);
        TEXTMETRICA tm = MetricsOf(canvas.dc);
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_LE(tm.tmHeight, 4096);
        EXPECT_TRUE(TextOutA(canvas.dc, 0, 0, "Ag", 2));
    }
}

} // namespace
