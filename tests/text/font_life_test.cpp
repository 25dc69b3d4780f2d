// font_life_test.cpp: font resolution and fallback, and the life of fonts and their faces: the
// clock's once-a-second create, draw and delete leaks neither GDI objects nor faces.
#include "text_canvas.h"

#include "../../platform/gdi/font_face.h"

#include <gtest/gtest.h>

using namespace text_test;

namespace {

// The tests select a font into a Canvas's DC and then ask that DC what it got: face name, metrics,
// or pixels drawn. Resolution tests check which face a requested name leads to. Lifetime tests
// compare object and face counts, or text widths, before and after fonts come and go. Nothing
// resets the counters between tests, so each baseline is read inside the test that uses it.
TEST(Resolution, WindowsFacesMapToMetricCompatibleOnes) {
    Canvas canvas(8, 8);
    struct Case {
        const char* requested;
        const char* family;
    } cases[] = {
        {"Times New Roman", "Liberation Serif"},
        {"times new roman", "Liberation Serif"},
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
        {kPGothic, "IPAPGothic"},
        {"MS PGothic", "IPAPGothic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        // Built inside the loop body, so each font is deselected and deleted before the next case
        // selects its own.
        SelectedFont font(canvas.dc, -12, c.requested);
        EXPECT_EQ(FaceOf(canvas.dc), c.family);
    }
}

TEST(Resolution, AMissingFaceFallsBackAndStillDraws) {
    Canvas canvas(120, 40);
    SelectedFont font(canvas.dc, -20, "No Such Face At All");
    EXPECT_FALSE(FaceOf(canvas.dc).empty());
    TEXTMETRICA tm = MetricsOf(canvas.dc);
    // A negative height asks for the em size, which is the cell height without internal leading,
    // so -20 must give 20 even for a substitute face.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    SetBkMode(canvas.dc, TRANSPARENT);
    ASSERT_TRUE(TextOutA(canvas.dc, 2, 2, "12:0:0AM", 8));
    RECT ink = canvas.Bounds();
    EXPECT_GT(ink.right - ink.left, 20);
    EXPECT_LE(ink.bottom, 2 + tm.tmHeight);
}

// No font is selected here: the DC still holds the shared system font that CreateTargetDC gave it.
TEST(Resolution, ADcWithItsFirstFontDrawsText) {
    Canvas canvas(80, 30);
    TEXTMETRICA tm = MetricsOf(canvas.dc);
    EXPECT_GT(tm.tmHeight, 0);
    SetBkMode(canvas.dc, TRANSPARENT);
    EXPECT_TRUE(TextOutA(canvas.dc, 0, 0, "OK", 2));
    EXPECT_FALSE(canvas.Untouched());
}

TEST(Lifetime, ClockFontCyclesLeakNothing) {
    Canvas canvas(166, 166);
    auto cycle = [&](int second) {
        HFONT font =
            CreateFontA(-11, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, kTimes);
        HGDIOBJ previous = SelectObject(canvas.dc, font);
        SetBkMode(canvas.dc, TRANSPARENT);
        char text[32];
        snprintf(text, sizeof text, "7/17(Sat)\n9:5:%dAM\n", second % 60);
        RECT rect{0, 109, 166, 166};
        DrawTextA(canvas.dc, text, -1, &rect, DT_NOCLIP | DT_CENTER);
        // The DC holds a plain pointer to its font, so the old font must go back before the
        // delete, or the DC would point at freed memory.
        SelectObject(canvas.dc, previous);
        DeleteObject(font);
    };
    cycle(0); // the first cycle resolves and caches the face
    // This count includes the canvas's own DC, which is alive at both readings and so cancels out.
    int objects = plat::LiveGdiObjectCount();
    int faces = plat::gdi::text::CachedFaceCount();
    for (int second = 1; second <= 1000; ++second) cycle(second);
    EXPECT_EQ(plat::LiveGdiObjectCount(), objects);
    EXPECT_EQ(plat::gdi::text::CachedFaceCount(), faces);
}

TEST(Lifetime, UnusedFacesAreFreedBeyondASmallReserve) {
    Canvas canvas(8, 8);
    int before = plat::gdi::text::CachedFaceCount();
    // A hundred sizes of one typeface: if every size kept its face, the count would rise by about
    // 100, far past the 20 allowed below.
    for (int height = 1; height <= 100; ++height) {
        SelectedFont font(canvas.dc, -height, kTimes);
        MetricsOf(canvas.dc); // resolves the face
    }
    EXPECT_LE(plat::gdi::text::CachedFaceCount(), before + 20);
}

TEST(Lifetime, FontsSharingAFaceStayValidWhenOneIsDeleted) {
    Canvas canvas(60, 30);
    HFONT first = CreateFontA(-14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kTimes);
    HFONT second = CreateFontA(-14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kTimes);
    HGDIOBJ previous = SelectObject(canvas.dc, first);
    int width = WidthOf(canvas.dc, "Face");
    SelectObject(canvas.dc, second);
    EXPECT_EQ(WidthOf(canvas.dc, "Face"), width);
    // The second font is the selected one, so deleting the first only gives up the first's hold on
    // the shared face.
    DeleteObject(first);
    // Push many other faces through the cache: the shared one is still in use.
    for (int height = 20; height < 60; ++height) {
        // Heights 20 to 59 make 40 other sizes, twice the reserve of 20 tested above, and none is
        // 14, so none of them renews the shared face.
        HFONT other = CreateFontA(-height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kTimes);
        SelectObject(canvas.dc, other);
        MetricsOf(canvas.dc);
        SelectObject(canvas.dc, second);
        DeleteObject(other);
    }
    // An equal width shows that the second font still measures with the same live face.
    EXPECT_EQ(WidthOf(canvas.dc, "Face"), width);
    EXPECT_TRUE(TextOutA(canvas.dc, 0, 0, "Face", 4));
    SelectObject(canvas.dc, previous);
    DeleteObject(second);
}

} // namespace
