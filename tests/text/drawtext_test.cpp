// drawtext_test.cpp: DrawTextA as the clock and the menus use it: measuring, line breaks,
// centring, vertical placement, clipping, '&' prefixes, and its return value.
#include "text_canvas.h"

#include <gtest/gtest.h>

using namespace text_test;

namespace {

// `lines` holds the expected result: its size times the line height gives the measured height, and
// its widest entry gives the width. An empty string in it therefore still stands for one full line
// of height.
struct MeasureCase {
    const char* text;
    UINT format;
    std::vector<std::string> lines; // what each line shows
};

class CalcRect : public ::testing::TestWithParam<MeasureCase> {};

// Expected sizes come from the same font on the same device context, through MetricsOf and
// WidthOf, so the cases hold no pixel numbers that would depend on the font. For three lines the
// return value must be 3 * lineHeight and the bottom 20 + 3 * lineHeight.
TEST_P(CalcRect, MeasuresWithoutDrawing) {
    const MeasureCase& c = GetParam();
    Canvas canvas(200, 200);
    SelectedFont font(canvas.dc, -11, kTimes);
    int lineHeight = MetricsOf(canvas.dc).tmHeight;
    int widest = 0;
    for (const std::string& line : c.lines) widest = std::max(widest, WidthOf(canvas.dc, line));

    // Starts 166 pixels wide and high, so the checks on right and bottom show that both were
    // rewritten to fit the text. Left and top must stay at 10 and 20 even with DT_CENTER:
    // measuring does not move the rectangle to where the centred text would go.
    RECT rect{10, 20, 176, 186};
    int height = DrawTextA(canvas.dc, c.text, -1, &rect, DT_CALCRECT | c.format);
    int expected = static_cast<int>(c.lines.size()) * lineHeight;
    EXPECT_EQ(height, expected);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 10 + widest);
    EXPECT_EQ(rect.bottom, 20 + expected);
    EXPECT_TRUE(canvas.Untouched());
}

// Neither flag may change a measurement; centring and clipping matter only when pixels are drawn.
constexpr UINT kClockMeasure = DT_NOCLIP | DT_CENTER;

INSTANTIATE_TEST_SUITE_P(
    Texts, CalcRect,
    ::testing::Values(
        MeasureCase{"27h46m40s", kClockMeasure, {"27h46m40s"}},
        MeasureCase{"7/17(Sat)\n9:5:7AM", kClockMeasure, {"7/17(Sat)", "9:5:7AM"}},
        MeasureCase{
            "7/17(Sat)\n9:5:7AM\n27h46m40s", kClockMeasure, {"7/17(Sat)", "9:5:7AM", "27h46m40s"}},
        MeasureCase{"12/31(Fri)\r\n11:59:59PM", 0, {"12/31(Fri)", "11:59:59PM"}},
        MeasureCase{"\n0h0m0s", kClockMeasure, {"", "0h0m0s"}},   // empty first line
        MeasureCase{"7/17(Sat)\n", kClockMeasure, {"7/17(Sat)"}}, // a final break adds none
        MeasureCase{"a\n\nb", 0, {"a", "", "b"}},
        MeasureCase{"&Redraw", 0, {"Redraw"}},            // the prefix takes no room
        MeasureCase{"&Redraw", DT_NOPREFIX, {"&Redraw"}}, // unless prefixes are off
        MeasureCase{"a\rb", 0, {"a", "b"}}));

// Empty text is the exception to the rule CalcRect checks, that bottom equals top plus the return
// value. Here the call returns a line height, yet the rectangle collapses onto its top left
// corner: right goes from 90 to 10 and bottom from 40 to 20.
TEST(DrawText, EmptyTextMeasuresOneLineAndLeavesTheRectangleEmpty) {
    Canvas canvas(100, 50);
    SelectedFont font(canvas.dc, -11, kTimes);
    int lineHeight = MetricsOf(canvas.dc).tmHeight;
    RECT rect{10, 20, 90, 40};
    EXPECT_EQ(DrawTextA(canvas.dc, "", -1, &rect, DT_CALCRECT | DT_CENTER), lineHeight);
    EXPECT_EQ(rect.right, 10);
    EXPECT_EQ(rect.bottom, 20);
    // The measuring call has changed the rectangle, so it is set again. This second call has a
    // length of 0 and no DT_CALCRECT, so it takes the drawing path, which must also return a line
    // height and leave the canvas as it was.
    rect = RECT{10, 20, 90, 40};
    EXPECT_EQ(DrawTextA(canvas.dc, "", 0, &rect, 0), lineHeight);
    EXPECT_TRUE(canvas.Untouched());
}

TEST(DrawText, SingleLineDoesNotBreakAtLineFeeds) {
    Canvas canvas(300, 50);
    SelectedFont font(canvas.dc, -11, kTimes);
    RECT rect{0, 0, 300, 50};
    EXPECT_EQ(DrawTextA(canvas.dc, "ab\ncd", -1, &rect, DT_CALCRECT | DT_SINGLELINE),
              MetricsOf(canvas.dc).tmHeight);
    // Only a lower bound: the test leaves open whether the line feed itself takes up any width.
    EXPECT_GE(rect.right, WidthOf(canvas.dc, "abcd"));
}

// Left edges of the opaque cell boxes that DrawTextA paints, one per line (red background,
// red text, so each line's box is one solid rectangle).
std::vector<RECT> LineBoxes(Canvas& canvas, int lines, int lineHeight) {
    // Splits the canvas into bands of lineHeight rows starting at y = 0, so the text must have
    // been drawn in a rectangle whose top is 0. Only left and right of each box are filled in; top
    // and bottom stay 0.
    std::vector<RECT> boxes;
    for (int i = 0; i < lines; ++i) {
        // Left starts at the far edge and right at 0, so the first red pixel sets both. A band
        // without red keeps this inverted box.
        RECT box{canvas.width, 0, 0, 0};
        for (int x = 0; x < canvas.width; ++x) {
            for (int y = i * lineHeight; y < (i + 1) * lineHeight && y < canvas.height; ++y) {
                if (canvas.At(x, y) != kRedPixel) continue;
                box.left = std::min<LONG>(box.left, x);
                // One past the pixel, as RECT's right edge is exclusive; right - left is then the
                // width in pixels.
                box.right = std::max<LONG>(box.right, x + 1);
            }
        }
        boxes.push_back(box);
    }
    return boxes;
}

TEST(DrawText, CentresEachLineAsWindowsDoes) {
    Canvas canvas(120, 60);
    SelectedFont font(canvas.dc, -11, kTimes);
    int lineHeight = MetricsOf(canvas.dc).tmHeight;
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, kRed);
    SetTextColor(canvas.dc, kRed);

    struct Case {
        RECT rect;
        const char* first;
        const char* second;
    } cases[] = {
        {{0, 0, 120, 60}, "7/17(Sat)", "12:0:0AM"},
        {{3, 0, 104, 60}, "1", "1193h2m47s"}, // odd widths: (width - line) / 2 truncates
        {{40, 0, 50, 60}, "12/31(Fri)", "x"}, // wider than the rectangle: truncates to zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // LineBoxes scans the full canvas width, so red left over from the previous case would
        // widen the boxes.
        canvas.Clear();
        std::string text = std::string(c.first) + "\n" + c.second;
        RECT rect = c.rect;
        // DT_NOCLIP is needed for the last case, whose first line sticks out of its rectangle;
        // clipped, its box would be narrower than firstWidth.
        EXPECT_EQ(DrawTextA(canvas.dc, text.c_str(), -1, &rect, DT_NOCLIP | DT_CENTER),
                  2 * lineHeight);
        std::vector<RECT> boxes = LineBoxes(canvas, 2, lineHeight);
        int rectWidth = c.rect.right - c.rect.left;
        int firstWidth = WidthOf(canvas.dc, c.first), secondWidth = WidthOf(canvas.dc, c.second);
        EXPECT_EQ(boxes[0].left, c.rect.left + (rectWidth - firstWidth) / 2);
        EXPECT_EQ(boxes[0].right - boxes[0].left, firstWidth);
        EXPECT_EQ(boxes[1].left, c.rect.left + (rectWidth - secondWidth) / 2);
        EXPECT_EQ(boxes[1].right - boxes[1].left, secondWidth);
    }
}

// The functions compute the expectation from the rectangle and the measured font. expectedTop and
// expectedLeft give canvas coordinates, while expectedReturn is a distance from the rectangle's
// top.
struct PlaceCase {
    const char* name;
    UINT format;
    int (*expectedTop)(const RECT& rect, int lineHeight, int width);
    int (*expectedLeft)(const RECT& rect, int lineWidth);
    int (*expectedReturn)(const RECT& rect, int lineHeight);
};

class Placement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, PlacesTheLineAndReturnsItsBottom) {
    const PlaceCase& c = GetParam();
    Canvas canvas(160, 80);
    SelectedFont font(canvas.dc, -16, kTimes);
    int lineHeight = MetricsOf(canvas.dc).tmHeight;
    // Red text on an opaque red background turns the line into a solid block, so Bounds can be
    // compared with the full line height and text width instead of the glyphs' own outline.
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, kRed);
    SetTextColor(canvas.dc, kRed);
    const char* text = "Vitrane2";
    int width = WidthOf(canvas.dc, text);
    RECT rect{10, 5, 150, 75};
    RECT copy = rect;
    int result = DrawTextA(canvas.dc, text, -1, &copy, c.format);
    RECT drawn = canvas.Bounds();
    EXPECT_EQ(drawn.top, c.expectedTop(rect, lineHeight, width));
    EXPECT_EQ(drawn.bottom - drawn.top, lineHeight);
    EXPECT_EQ(drawn.left, c.expectedLeft(rect, width));
    EXPECT_EQ(drawn.right - drawn.left, width);
    EXPECT_EQ(result, c.expectedReturn(rect, lineHeight));
}

// With the rectangle 70 pixels high from y = 5 and a line height of 18, VCenterSingle puts the top
// at 5 + 26 = 31 and returns 26 + 18 = 44; BottomSingle returns 70. Without DT_SINGLELINE,
// DT_VCENTER has no effect, so that case expects the same as TopLeft.
INSTANTIATE_TEST_SUITE_P(
    Flags, Placement,
    ::testing::Values(
        PlaceCase{"TopLeft", 0, [](const RECT& r, int, int) { return int(r.top); },
                  [](const RECT& r, int) { return int(r.left); },
                  [](const RECT&, int h) { return h; }},
        PlaceCase{"Right", DT_RIGHT, [](const RECT& r, int, int) { return int(r.top); },
                  [](const RECT& r, int w) { return int(r.right) - w; },
                  [](const RECT&, int h) { return h; }},
        PlaceCase{"VCenterSingle", DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                  [](const RECT& r, int h, int) { return int(r.top + (r.bottom - r.top - h) / 2); },
                  [](const RECT& r, int w) { return int(r.left + (r.right - r.left - w) / 2); },
                  [](const RECT& r, int h) { return int((r.bottom - r.top - h) / 2 + h); }},
        PlaceCase{"BottomSingle", DT_SINGLELINE | DT_BOTTOM,
                  [](const RECT& r, int h, int) { return int(r.bottom) - h; },
                  [](const RECT& r, int) { return int(r.left); },
                  [](const RECT& r, int) { return int(r.bottom - r.top); }},
        PlaceCase{"VCenterNeedsSingleLine", DT_VCENTER,
                  [](const RECT& r, int, int) { return int(r.top); },
                  [](const RECT& r, int) { return int(r.left); },
                  [](const RECT&, int h) { return h; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawText, ClipsToTheRectangleUnlessNoClip) {
    Canvas canvas(120, 60);
    SelectedFont font(canvas.dc, -30, kTimes);
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, kRed);
    // The text has to cover this 30 by 20 area completely, with the opaque background filling the
    // gaps between glyphs; only then do the drawn bounds equal the clip rectangle on all four
    // sides.
    RECT rect{20, 10, 50, 30}; // smaller than the text in both directions
    RECT copy = rect;
    DrawTextA(canvas.dc, "WWWW\nWWWW", -1, &copy, DT_CENTER);
    RECT drawn = canvas.Bounds();
    EXPECT_EQ(drawn.left, rect.left);
    EXPECT_EQ(drawn.top, rect.top);
    EXPECT_EQ(drawn.right, rect.right);
    EXPECT_EQ(drawn.bottom, rect.bottom);

    canvas.Clear();
    copy = rect;
    DrawTextA(canvas.dc, "WWWW\nWWWW", -1, &copy, DT_CENTER | DT_NOCLIP);
    drawn = canvas.Bounds();
    // Centred text that is too wide overflows on both sides, but lines are still laid out from the
    // rectangle's top, so only the bottom is checked vertically.
    EXPECT_LT(drawn.left, rect.left);
    EXPECT_GT(drawn.right, rect.right);
    EXPECT_GT(drawn.bottom, rect.bottom);
}

TEST(DrawText, WordBreakWrapsAtSpaces) {
    Canvas canvas(200, 100);
    SelectedFont font(canvas.dc, -12, kTimes);
    int lineHeight = MetricsOf(canvas.dc).tmHeight;
    // The rectangle fits "Always on" exactly, so "top" must wrap. The measured right edge staying
    // at twoWords shows that the space at the break is not counted.
    int twoWords = WidthOf(canvas.dc, "Always on");
    RECT rect{0, 0, twoWords, 100};
    EXPECT_EQ(DrawTextA(canvas.dc, "Always on top", -1, &rect, DT_CALCRECT | DT_WORDBREAK),
              2 * lineHeight);
    EXPECT_EQ(rect.right, twoWords);
    RECT narrow{0, 0, 5, 100}; // narrower than any word: one word a line, none split
    EXPECT_EQ(DrawTextA(canvas.dc, "Always on top", -1, &narrow, DT_CALCRECT | DT_WORDBREAK),
              3 * lineHeight);
    // The rectangle grows from 5 to the widest word, because a word that does not fit is kept
    // whole.
    EXPECT_EQ(narrow.right, WidthOf(canvas.dc, "Always"));
}

// Draws `text` with `format` on a fresh canvas, black on green, and returns the pixels.
std::vector<uint32_t> Draw(Canvas& canvas, const char* text, UINT format) {
    // Clearing first makes each result independent of earlier calls, and the returned vector is a
    // copy, so several drawings can be compared afterwards. The offset of 4 is the origin for the
    // positions expected in the underline test.
    canvas.Clear();
    RECT rect{4, 4, canvas.width, canvas.height};
    DrawTextA(canvas.dc, text, -1, &rect, format);
    return canvas.pixels;
}

TEST(Prefix, UnderlinesTheMnemonicCharacter) {
    Canvas canvas(140, 40);
    SelectedFont font(canvas.dc, -16, kTimes);
    SetBkMode(canvas.dc, TRANSPARENT);
    TEXTMETRICA tm = MetricsOf(canvas.dc);

    // The three drawings differ only in how the prefix is treated, so comparing them pixel by
    // pixel isolates the underline.
    std::vector<uint32_t> shown = Draw(canvas, "Re&draw", 0);
    std::vector<uint32_t> hidden = Draw(canvas, "Re&draw", DT_HIDEPREFIX);
    std::vector<uint32_t> plain = Draw(canvas, "Redraw", DT_NOPREFIX);
    EXPECT_EQ(hidden, plain); // same glyphs, same places, no line

    // The difference is one horizontal bar below the baseline, exactly under the 'd'.
    int left = 4 + WidthOf(canvas.dc, "Re"), right = left + WidthOf(canvas.dc, "d");
    // Starts inverted so that the first differing pixel sets all four edges; the ASSERT on
    // `changed` stops the test before an untouched bar is compared.
    RECT bar{canvas.width, canvas.height, 0, 0};
    int changed = 0;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            size_t i = static_cast<size_t>(y) * canvas.width + x;
            if (shown[i] == hidden[i]) continue;
            ++changed;
            EXPECT_EQ(shown[i], kBlackPixel);
            bar.left = std::min<LONG>(bar.left, x);
            bar.right = std::max<LONG>(bar.right, x + 1);
            bar.top = std::min<LONG>(bar.top, y);
            bar.bottom = std::max<LONG>(bar.bottom, y + 1);
        }
    }
    ASSERT_GT(changed, 0) << "no underline";
    EXPECT_EQ(bar.left, left);
    EXPECT_EQ(bar.right, right);
    // The bar must start below the ascent rows. With an ascent of 14 those are rows 4 to 17, so
    // the first row allowed is 18.
    EXPECT_GT(bar.top, 4 + tm.tmAscent - 1);
    EXPECT_LE(bar.bottom, 4 + tm.tmHeight);
    // Equal count and area mean there are no gaps: a bar 8 wide and 1 high needs exactly 8 changed
    // pixels.
    EXPECT_EQ(changed, (bar.right - bar.left) * (bar.bottom - bar.top)); // a solid bar

    // Only the bar: what DT_PREFIXONLY draws is what the prefix added.
    std::vector<uint32_t> only = Draw(canvas, "Re&draw", DT_PREFIXONLY);
    // Checked in both directions: a pixel missing from the bar fails, and so does any glyph pixel
    // drawn along with it.
    for (size_t i = 0; i < only.size(); ++i) {
        EXPECT_EQ(only[i] != kGreenPixel, shown[i] != hidden[i]) << "pixel " << i;
    }
}

TEST(Prefix, DoubleAmpersandShowsOneAndNoPrefixShowsThemAll) {
    Canvas canvas(160, 40);
    SelectedFont font(canvas.dc, -16, kTimes);
    SetBkMode(canvas.dc, TRANSPARENT);
    // The reference text is drawn with DT_NOPREFIX, so its '&' is literal. Comparing whole
    // canvases also catches a stray underline or shifted glyphs.
    struct Case {
        const char* text;
        UINT format;
        const char* sameAs; // drawn with DT_NOPREFIX
    } cases[] = {
        {"Save && Quit", 0, "Save & Quit"},
        {"R&&D", DT_HIDEPREFIX, "R&D"},
        {"Red&", 0, "Red&"}, // a final '&' prefixes nothing and is shown
        {"&Red", DT_NOPREFIX, "&Red"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Draw(canvas, c.text, c.format), Draw(canvas, c.sameAs, DT_NOPREFIX));
    }
}

} // namespace
