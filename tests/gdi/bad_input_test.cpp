// bad_input_test.cpp: null, stale and wrong-kind handles, absurd sizes: each call fails with
// its documented value and touches nothing.
#include "gdi_fixture.h"

// Feeds the GDI layer handles and numbers that no correct caller would pass, and pins the result
// of each call. Handles may be null, deleted, of another kind or plain addresses; sizes and
// coordinates go to the ends of the 32-bit range. The tests separate two outcomes: a bad handle,
// size or null pointer must fail, while odd but valid geometry must succeed and be clipped. A live
// object count and untouched canvases show that nothing was left behind or painted.
TEST(BadInput, DeadAndWrongHandlesFailCleanly) {
    HDC deadDC = CreateCompatibleDC(nullptr);
    DeleteDC(deadDC);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ deadBrush = CreateSolidBrush(RGB(1, 2, 3));
    DeleteObject(deadBrush);
    int local = 0;
    // This address is readable memory that was never a GDI object, so a handle cannot be accepted
    // just because it points somewhere valid.
    HDC garbage = reinterpret_cast<HDC>(&local);
    for (HDC dc : {static_cast<HDC>(nullptr), deadDC, garbage, reinterpret_cast<HDC>(brush)}) {
        EXPECT_EQ(SelectObject(dc, brush), nullptr);
        EXPECT_FALSE(DeleteDC(dc));
        EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, BLACKNESS));
        EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
        EXPECT_FALSE(Rectangle(dc, 0, 0, 2, 2));
        POINT points[3] = {{0, 0}, {1, 0}, {0, 1}};
        EXPECT_FALSE(Polygon(dc, points, 3));
        EXPECT_FALSE(LineTo(dc, 1, 1));
        // Failure values differ by call: colour functions give CLR_INVALID, since 0 is a real
        // colour (black), while the mode setters give 0.
        EXPECT_EQ(SetPixel(dc, 0, 0, 0), CLR_INVALID);
        EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
        EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
        EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
        EXPECT_EQ(SetROP2(dc, R2_NOT), 0);
        EXPECT_EQ(CreateCompatibleBitmap(dc, 4, 4), nullptr);
        // Null is left out because CreateCompatibleDC accepts it and makes a screen-compatible DC,
        // as the start of this test does.
        if (dc) {
            EXPECT_EQ(CreateCompatibleDC(dc), nullptr) << "a dead reference DC";
        }
        RECT rect{0, 0, 1, 1};
        EXPECT_FALSE(DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT));
        EXPECT_EQ(FillRect(dc, &rect, brush), 0);
    }
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(nullptr), deadBrush, static_cast<HGDIOBJ>(&local)}) {
        EXPECT_FALSE(DeleteObject(object));
        EXPECT_EQ(GetObjectType(object), 0u);
        EXPECT_EQ(GetObjectA(object, 0, nullptr), 0);
        EXPECT_EQ(CreatePatternBrush(static_cast<HBITMAP>(object)), nullptr);
    }
    // Here the handle is alive but names a brush, so only a check of the object's kind can refuse
    // it.
    EXPECT_EQ(CreatePatternBrush(reinterpret_cast<HBITMAP>(brush)), nullptr) << "not a bitmap";
    DeleteObject(brush);
}

TEST(BadInput, ImpossibleSizesAreRefused) {
    Canvas32 canvas(2, 2);
    // Taken after the canvas exists, so its own objects are in both counts. A refused bitmap that
    // left something allocated would raise the second.
    int baseline = plat::LiveGdiObjectCount();
    struct {
        int width, height;
    } sizes[] = {{-1, 4}, {4, -1}, {16385, 1}, {1, 16385}, {INT32_MAX, INT32_MAX}, {INT32_MIN, 2}};
    for (const auto& s : sizes) {
        EXPECT_EQ(CreateCompatibleBitmap(canvas.dc, s.width, s.height), nullptr)
            << s.width << " x " << s.height;
        EXPECT_EQ(CreateBitmap(s.width, s.height, 1, 1, nullptr), nullptr);
        EXPECT_EQ(CreateBitmap(s.width, s.height, 1, 32, nullptr), nullptr);
    }
    EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), nullptr) << "no 8-bit bitmaps";
    EXPECT_EQ(CreateBitmap(4, 4, 2, 1, nullptr), nullptr);
    EXPECT_EQ(plat::LiveGdiObjectCount(), baseline);
}

// Edges computed as position plus size would overflow 32 bits here: INT32_MAX + INT32_MAX at one
// end, INT32_MIN - 5 at the other. A shape wholly outside the canvas still returns success.
TEST(BadInput, ExtremeCoordinatesDrawOnlyInside) {
    Canvas32 canvas(4, 4);
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(PatBlt(canvas.dc, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, BLACKNESS));
    EXPECT_TRUE(PatBlt(canvas.dc, INT32_MIN, INT32_MIN, -5, -5, BLACKNESS));
    EXPECT_TRUE(BitBlt(canvas.dc, INT32_MIN, 0, INT32_MAX, 4, canvas.dc, INT32_MAX, 0, SRCCOPY));
    EXPECT_TRUE(Rectangle(canvas.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
    POINT huge[3] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}};
    EXPECT_TRUE(Polygon(canvas.dc, huge, 3));
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0)) << "the clipped part is drawn";
    POINT few[1] = {{0, 0}};
    EXPECT_FALSE(Polygon(canvas.dc, few, 1));
    EXPECT_FALSE(Polygon(canvas.dc, nullptr, 3));
    // Right and bottom lie before left and top, so there is nothing to fill. The call still
    // reports 1, and the picture must stay blank.
    RECT inverted{3, 3, 1, 1};
    Canvas32 untouched(4, 4);
    EXPECT_EQ(FillRect(untouched.dc, &inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))),
              1);
    EXPECT_EQ(untouched.Picture(kBlackWhite), Rows({"....", "....", "....", "...."}));
    EXPECT_FALSE(DrawEdge(untouched.dc, nullptr, EDGE_RAISED, BF_RECT));
    EXPECT_FALSE(FillRect(untouched.dc, nullptr, nullptr));
}

TEST(BadInput, RectangleHelpers) {
    RECT a, b{0, 0, 10, 10}, c{5, 5, 20, 20}, empty{3, 3, 3, 9};
    EXPECT_TRUE(IntersectRect(&a, &b, &c));
    EXPECT_EQ(a.left, 5);
    EXPECT_EQ(a.right, 10);
    // The empty rectangle has a height of 6 but no width. It lies inside b, yet must not count as
    // an overlap, and the output is set to empty.
    EXPECT_FALSE(IntersectRect(&a, &b, &empty));
    EXPECT_TRUE(IsRectEmpty(&a));
    RECT far{20, 20, 30, 30};
    EXPECT_FALSE(IntersectRect(&a, &b, &far));
    // Starts as a point at (100, 106). Inflating by 6 and 3 gives 94, 103, 106, 109, and the shift
    // by -2 gives 92, 103, 104, 109.
    SetRect(&a, 100, 106, 100, 106);
    InflateRect(&a, 6, 3);
    OffsetRect(&a, -2, 0);
    EXPECT_EQ(a.left, 92);
    EXPECT_EQ(a.top, 103);
    EXPECT_EQ(a.right, 104);
    EXPECT_EQ(a.bottom, 109);
    EXPECT_TRUE(UnionRect(&a, &empty, &b));
    EXPECT_EQ(a.right, 10) << "an empty rectangle adds nothing";
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(InflateRect(nullptr, 1, 1));
    EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
    EXPECT_FALSE(IntersectRect(nullptr, &b, &c));
    // The point (10, 5) is within b vertically, so x alone decides: b covers 0 to 9.
    POINT inside{9, 9}, edge{10, 5};
    EXPECT_TRUE(PtInRect(&b, inside));
    EXPECT_FALSE(PtInRect(&b, edge)) << "right edge exclusive";
}
