// shapes_test.cpp: the exact pixels of Rectangle, Polygon and LineTo, with pens, brushes and
// mix modes. The expected pictures are what a Win32 GDI draws for the same calls.
#include "gdi_fixture.h"

namespace {

// Each pixel colour maps to the character used in the expected pictures: '#' is black ink, 'r' the
// red pen and '.' the white background. A test that introduces another colour needs an entry here,
// or has to check pixels with At as the XOR test does.
const std::map<COLORREF, char> kInk = {
    {RGB(0, 0, 0), '#'}, {RGB(255, 255, 255), '.'}, {RGB(255, 0, 0), 'r'}};

// One polygon and its whole canvas as text. `expected` must hold `height` rows of `width`
// characters, because the comparison takes in the margins and so also catches stray pixels outside
// the shape.
struct PolygonCase {
    const char* what;
    std::vector<POINT> points;
    bool pen; // red one-pixel outline, else NULL_PEN
    int width, height;
    std::string expected;
};

} // namespace

TEST(Polygon, FillAndOutlinePixels) {
    // A fill takes the pixels from its left edge up to, but not including, its right edge. In the
    // first triangle, row 2 meets the edges at x = 1.22 and x = 4.67, so pixels 2 to 4 are black.
    // Row 1 holds only the top vertex, where both edges meet at x = 1, and stays empty.
    const PolygonCase cases[] = {
        {"triangle, fill only",
         {{1, 1}, {12, 4}, {3, 10}},
         false,
         14,
         12,
         Rows({"..............", "..............", "..###.........", "..#######.....",
               "..##########..", "..#########...", "...######.....", "...#####......",
               "...###........", "...##.........", "..............", ".............."})},
        {"triangle with its outline",
         {{1, 1}, {12, 4}, {3, 10}},
         true,
         14,
         12,
         Rows({"..............", ".rr...........", ".r#rrrr.......", ".r#####rrrr...",
               "..r########rr.", "..r#######rr..", "..r######r....", "..r####rr.....",
               "...r##r.......", "...rrr........", "...r..........", ".............."})},
        {"diamond: left edges in, right edges out",
         {{5, 0}, {10, 5}, {5, 10}, {0, 5}},
         false,
         11,
         11,
         Rows({"...........", "....##.....", "...####....", "..######...", ".########..",
               "##########.", ".########..", "..######...", "...####....", "....##.....",
               "..........."})},
        {"kite with a repeated first point (the second hand)",
         {{10, 4}, {10, 4}, {7, 8}, {10, 15}, {12, 8}},
         true,
         16,
         17,
         Rows({"................", "................", "................", "................",
               "..........r.....", ".........rr.....", "........r##r....", "........r##r....",
               ".......r####r...", ".......r####r...", "........r##r....", "........r##r....",
               ".........r#r....", ".........r#r....", "..........r.....", "..........r.....",
               "................"})},
        {"thin slanted hand",
         {{8, 9}, {9, 8}, {4, 3}, {3, 3}, {3, 4}},
         false,
         12,
         12,
         Rows({"............", "............", "............", "...#........", "...##.......",
               "....##......", ".....##.....", "......##....", ".......##...", "............",
               "............", "............"})},
        {"two points: the line there and back",
         {{1, 1}, {5, 3}},
         true,
         7,
         5,
         Rows({".......", ".rr....", "...rr..", ".....r.", "......."})},
        {"all points equal draw nothing",
         {{3, 3}, {3, 3}, {3, 3}},
         true,
         6,
         6,
         Rows({"......", "......", "......", "......", "......", "......"})},
    };
    // Each case gets a fresh canvas, so a failure in one picture cannot spill into the next, and
    // `what` names the one that failed.
    for (const PolygonCase& c : cases) {
        Canvas32 canvas(c.width, c.height);
        // A width of 0 asks GDI for a pen exactly one pixel wide. The pen is created for the
        // fill-only cases too, so the clean-up below is the same for both kinds.
        HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
        HGDIOBJ oldPen =
            SelectObject(canvas.dc, c.pen ? static_cast<HGDIOBJ>(red) : GetStockObject(NULL_PEN));
        HGDIOBJ oldBrush = SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
        EXPECT_TRUE(Polygon(canvas.dc, c.points.data(), static_cast<int>(c.points.size())));
        EXPECT_EQ(canvas.Picture(kInk), c.expected) << c.what;
        // The old objects go back first, because a GDI pen must not be deleted while it is still
        // selected into a device context.
        SelectObject(canvas.dc, oldPen);
        SelectObject(canvas.dc, oldBrush);
        DeleteObject(red);
    }
}

// At (10, 11) two edges lie to the left, at x = 5.33 and x = 6.53, and both run upwards. The
// crossing count is 2, which is even, so ALTERNATE leaves the pixel white; the winding number is
// -2, not zero, so WINDING fills it. At (10, 3) only one edge lies to the left, which fills in
// both modes.
TEST(Polygon, FillModesDifferOnSelfOverlap) {
    // A pentagram: ALTERNATE leaves the centre empty, WINDING fills it.
    const POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas32 canvas(21, 21);
        SelectObject(canvas.dc, GetStockObject(NULL_PEN));
        SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(canvas.dc, mode);
        Polygon(canvas.dc, star, 5);
        EXPECT_EQ(canvas.At(10, 11), mode == WINDING ? RGB(0, 0, 0) : RGB(255, 255, 255));
        EXPECT_EQ(canvas.At(10, 3), RGB(0, 0, 0)) << "a point of the star is filled either way";
    }
}

// Whether the centre of pixel (x, y) lies inside a polygon under the top-left rule, for the
// given fill mode: edges cross row y from their top vertex to just above their bottom one, and
// a pixel exactly on an edge counts as right of it.
bool CentreInside(const std::vector<POINT>& points, long long x, long long y, int mode) {
    // Both counts come from one walk over the edges that lie left of the pixel or on it; the mode
    // only decides at the end which count is used.
    int winding = 0, crossings = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        POINT a = points[i], b = points[(i + 1) % points.size()];
        // A horizontal edge crosses no row, so it adds nothing to either count.
        if (a.y == b.y) continue;
        bool down = a.y < b.y;
        // Putting the higher end first makes `rows` positive, which the scaled comparison below
        // relies on. `down` keeps the original direction for the winding count.
        POINT top = down ? a : b, bottom = down ? b : a;
        // The bottom row is left out so that a vertex joining two downward edges is counted once,
        // not twice.
        if (y < top.y || y >= bottom.y) continue;
        // The edge is left of or on the centre: x >= the edge's x on row y, exactly.
        __int128 rows = static_cast<__int128>(bottom.y) - top.y;
        // Both sides are multiplied by `rows` instead of dividing, so nothing is rounded. For the
        // edge (1, 1) to (12, 4) on row 2, `rows` is 3 and `edge` is 1 * 3 + 1 * 11 = 14. Pixel 4
        // gives 12 and is left of the edge; pixel 5 gives 15 and is past it.
        __int128 lhs = x * rows;
        __int128 edge = top.x * rows + (y - top.y) * (static_cast<__int128>(bottom.x) - top.x);
        if (lhs >= edge) {
            ++crossings;
            winding += down ? 1 : -1;
        }
    }
    // ALTERNATE fills where the number of crossings is odd, WINDING where the downward and upward
    // edges do not cancel out.
    return mode == WINDING ? winding != 0 : (crossings & 1) != 0;
}

TEST(Polygon, FillMatchesThePixelCentreRuleForManyShapes) {
    // Shapes of five points, some reaching beyond the canvas on every side, some with huge
    // coordinates, in both fill modes (no pen: the fill alone).
    std::vector<std::vector<POINT>> shapes;
    // The fixed seed gives the same shapes on every run, so a failure can be repeated. Changing
    // it, or the order of the calls to `next`, changes all the generated shapes.
    unsigned seed = 12345;
    // Returns a value from `low` to `high`, both included: next(-8, 27) picks one of 36 values.
    // The unsigned arithmetic wraps by definition, and the shift drops the low bits, which repeat
    // quickly in a generator of this kind.
    auto next = [&seed](int low, int high) {
        seed = seed * 1103515245u + 12345u;
        return low + static_cast<int>((seed >> 8) % static_cast<unsigned>(high - low + 1));
    };
    for (int i = 0; i < 60; ++i) {
        std::vector<POINT> shape;
        // Braces evaluate their items from left to right, so x is drawn before y on every
        // compiler.
        for (int k = 0; k < 5; ++k) shape.push_back(POINT{next(-8, 27), next(-8, 24)});
        shapes.push_back(shape);
    }
    // These two have corners more than 4000000000 apart, a difference that does not fit in 32
    // bits, so an edge calculation done in `int` would overflow.
    shapes.push_back({{-2000000000, -1900000000}, {2000000000, 3}, {5, 2000000000}});
    shapes.push_back({{7, -2100000000}, {2100000000, 2100000000}, {-2100000000, 9}, {3, 4}});
    for (int mode : {ALTERNATE, WINDING}) {
        for (const auto& shape : shapes) {
            Canvas32 canvas(20, 16);
            SelectObject(canvas.dc, GetStockObject(NULL_PEN));
            SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
            SetPolyFillMode(canvas.dc, mode);
            Polygon(canvas.dc, shape.data(), static_cast<int>(shape.size()));
            // The reference picture is set pixel by pixel from CentreInside, so it does not depend
            // on the polygon code under test.
            Canvas32 expected(20, 16);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 20; ++x)
                    if (CentreInside(shape, x, y, mode)) SetPixel(expected.dc, x, y, RGB(0, 0, 0));
            EXPECT_EQ(canvas.Picture(kInk), expected.Picture(kInk))
                << "mode " << mode << ", first point " << shape[0].x << "," << shape[0].y;
        }
    }
}

// The lit lists leave out the end point, as LineTo does. From (0, 0) to (8, 2), x = 2 falls at y =
// 0.5 and lights row 0, and x = 6 falls at 1.5 and lights row 1. The reversed and steep cases show
// that a tie goes to the smaller coordinate whichever way the line runs; equal ends light nothing.
TEST(Lines, TiesLightThePixelAboveOrLeft) {
    struct Case {
        POINT from, to;
        std::vector<POINT> lit;
    } cases[] = {
        {{0, 0}, {8, 2}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}}},
        {{0, 2}, {8, 0}, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 0}, {7, 0}}},
        {{8, 5}, {0, 3}, {{8, 5}, {7, 5}, {6, 4}, {5, 4}, {4, 4}, {3, 4}, {2, 3}, {1, 3}}},
        {{0, 0}, {2, 8}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 7}}},
        {{7, 4}, {6, 0}, {{7, 4}, {7, 3}, {6, 2}, {6, 1}}},
        {{2, 2}, {2, 2}, {}},
    };
    for (const auto& c : cases) {
        Canvas32 canvas(10, 10);
        MoveToEx(canvas.dc, c.from.x, c.from.y, nullptr);
        EXPECT_TRUE(LineTo(canvas.dc, c.to.x, c.to.y));
        Canvas32 expected(10, 10);
        for (POINT p : c.lit) SetPixel(expected.dc, p.x, p.y, RGB(0, 0, 0));
        EXPECT_EQ(canvas.Picture(kInk), expected.Picture(kInk))
            << "line " << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
        POINT position;
        // MoveToEx hands back the position it replaces, which is how the test reads where LineTo
        // left it.
        MoveToEx(canvas.dc, 0, 0, &position);
        EXPECT_EQ(position.x, c.to.x) << "LineTo moves the current position";
    }
}

// The line is 4000000000 pixels long and only eight of them are visible. The picture takes two
// rows starting at row 3, so it also shows that the row above the line stays white.
TEST(Lines, HugeCoordinatesAreClippedWithoutWalkingTheLine) {
    Canvas32 canvas(8, 8);
    MoveToEx(canvas.dc, -2000000000, 4, nullptr);
    EXPECT_TRUE(LineTo(canvas.dc, 2000000000, 4));
    EXPECT_EQ(canvas.Picture(kInk, 0, 3, 8, 2), Rows({"........", "########"}));
}

// The pixels the nearest-pixel rule lights for a line from `from` towards `to` inside a
// width × height canvas, worked out step by step in exact arithmetic.
std::vector<POINT> NearestPixels(POINT from, POINT to, int width, int height) {
    std::vector<POINT> lit;
    // The ends are widened before subtracting, since they can be further apart than 32 bits allow.
    long long dx = static_cast<long long>(to.x) - from.x,
              dy = static_cast<long long>(to.y) - from.y;
    // One step is one pixel along the longer axis. The last step is `steps - 1`, which leaves out
    // the end point; for equal ends it is -1, so the loop never runs and nothing divides by zero.
    long long steps = std::max(std::llabs(dx), std::llabs(dy));
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    long long minor = xMajor ? dy : dx;
    long long firstStep = 0, lastStep = steps - 1;
    // The bounds solve 0 <= start ± i <= extent - 1 for i. For a line from x = -2000000000 to
    // 2000000000 on a canvas 15 wide, only steps 2000000000 to 2000000014 remain. Shorter lines
    // are walked in full.
    if (steps > 100000) { // only the steps that can reach the canvas
        long long start = xMajor ? from.x : from.y, dir = (xMajor ? dx : dy) < 0 ? -1 : 1;
        long long extent = xMajor ? width : height;
        firstStep = std::max(0LL, dir > 0 ? -start : start - (extent - 1));
        lastStep = std::min(lastStep, dir > 0 ? extent - 1 - start : start);
    }
    for (long long i = firstStep; i <= lastStep; ++i) {
        // The minor offset nearest i * minor / steps; a tie goes to the smaller coordinate.
        __int128 twice = static_cast<__int128>(2) * i * minor;
        // C++ division rounds towards zero, so negative values need their own branch to round
        // down. From (0, 2) to (8, 0) at i = 2, `twice` is -8 and the divisor 16: the floor is -1
        // and `rest` is 8. That equals `steps`, a tie, so the offset stays -1 and row 1 is lit.
        __int128 floorHalf =
            twice >= 0 ? twice / (2 * steps) : -((-twice + 2 * steps - 1) / (2 * steps));
        __int128 rest = twice - floorHalf * 2 * steps; // 0 <= rest < 2 steps
        long long offset = static_cast<long long>(floorHalf) + (rest > steps ? 1 : 0);
        long long major = (xMajor ? dx : dy) < 0 ? -i : i;
        long long x = from.x + (xMajor ? major : offset), y = from.y + (xMajor ? offset : major);
        // This test is still needed after the shortcut, which limits the longer axis only.
        if (x >= 0 && x < width && y >= 0 && y < height)
            lit.push_back(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
    }
    return lit;
}

TEST(Lines, EverySlopeAndClipLightsTheNearestPixelsOnce) {
    // A fan from inside the canvas to every point of a ring around it, lines from far outside
    // crossing it, and huge coordinates: each drawn with R2_NOT, so a pixel lit twice shows.
    std::vector<std::pair<POINT, POINT>> lines;
    // The fan starts at the centre of the 15 by 13 canvas, and every end lies outside it, so each
    // of these lines is also clipped.
    for (int k = -14; k <= 14; ++k) {
        for (POINT end : {POINT{k, -14}, POINT{k, 14}, POINT{-14, k}, POINT{14, k}})
            lines.push_back({POINT{7, 6}, POINT{7 + end.x, 6 + end.y}});
    }
    lines.push_back({POINT{-50, -3}, POINT{60, 17}});
    lines.push_back({POINT{3, -40}, POINT{9, 55}});
    // The last three lines take the shortcut in NearestPixels. In the final one, doubling step
    // times minor length reaches about 1.6e19, beyond a signed 64-bit integer, hence the 128-bit
    // values there.
    lines.push_back({POINT{-2000000000, -3}, POINT{2000000000, 17}});
    lines.push_back({POINT{-1000000000, -2100000000}, POINT{1000000001, 2100000000}});
    lines.push_back({POINT{2000000000, 1999999999}, POINT{-2000000000, -2000000000}});
    for (const auto& [from, to] : lines) {
        Canvas32 canvas(15, 13);
        // R2_NOT ignores the pen's colour and turns the white background black, so the reference
        // can be drawn in plain black.
        SetROP2(canvas.dc, R2_NOT);
        MoveToEx(canvas.dc, from.x, from.y, nullptr);
        LineTo(canvas.dc, to.x, to.y);
        Canvas32 expected(15, 13);
        for (POINT p : NearestPixels(from, to, 15, 13))
            SetPixel(expected.dc, p.x, p.y, RGB(0, 0, 0));
        EXPECT_EQ(canvas.Picture(kInk), expected.Picture(kInk))
            << "line " << from.x << "," << from.y << " to " << to.x << "," << to.y;
    }
}

// The right and bottom coordinates are not part of the shape: {1, 1, 6, 5} with a pen covers
// columns 1 to 5 and rows 1 to 4. With the null pen it covers columns 1 to 4 and rows 1 to 3.
TEST(Rectangle, PenOutlineAndBrushInterior) {
    struct Case {
        const char* what;
        bool pen;
        RECT rect;
        std::string expected;
    } cases[] = {
        {"pen and brush",
         true,
         {1, 1, 6, 5},
         Rows({"........", ".rrrrr..", ".r###r..", ".r###r..", ".rrrrr..", "........"})},
        {"null pen: one pixel short on the right and bottom",
         false,
         {1, 1, 6, 5},
         Rows({"........", ".####...", ".####...", ".####...", "........", "........"})},
        {"inverted coordinates are put in order",
         true,
         {6, 5, 1, 1},
         Rows({"........", ".rrrrr..", ".r###r..", ".r###r..", ".rrrrr..", "........"})},
        {"empty",
         true,
         {3, 1, 3, 5},
         Rows({"........", "........", "........", "........", "........", "........"})},
    };
    for (const auto& c : cases) {
        Canvas32 canvas(8, 6);
        HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        SelectObject(canvas.dc, c.pen ? static_cast<HGDIOBJ>(red) : GetStockObject(NULL_PEN));
        SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
        EXPECT_TRUE(Rectangle(canvas.dc, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom));
        EXPECT_EQ(canvas.Picture(kInk), c.expected) << c.what;
        // Selecting a stock pen releases the red one from the device context, so that it can be
        // deleted.
        SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
        DeleteObject(red);
    }
}

// Corners and edges that fall together must be inverted once only. {1, 1, 2, 5} is a single
// column, where the left and right sides are the same pixels; drawing both would turn them white
// again. The last case has its whole outline outside the canvas.
TEST(Rectangle, NotMixInvertsTheOutlineOnceAndTwiceRestores) {
    struct Case {
        RECT rect;
        std::string once;
    } cases[] = {
        {{1, 1, 6, 5},
         Rows({"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"})},
        {{1, 1, 2, 5},
         Rows({"........", ".#......", ".#......", ".#......", ".#......", "........"})},
        {{1, 1, 6, 2},
         Rows({"........", ".#####..", "........", "........", "........", "........"})},
        {{1, 1, 3, 4},
         Rows({"........", ".##.....", ".##.....", ".##.....", "........", "........"})},
        {{-3, -3, 20, 20},
         Rows({"........", "........", "........", "........", "........", "........"})},
    };
    for (const auto& c : cases) {
        Canvas32 canvas(8, 6);
        SetROP2(canvas.dc, R2_NOT);
        // Without a brush the interior is left alone; a filled interior would go through the mix
        // mode as well.
        SelectObject(canvas.dc, GetStockObject(NULL_BRUSH));
        Rectangle(canvas.dc, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        EXPECT_EQ(canvas.Picture(kInk), c.once) << c.rect.left << "," << c.rect.right;
        Rectangle(canvas.dc, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        EXPECT_EQ(canvas.Picture(kInk),
                  Rows({"........", "........", "........", "........", "........", "........"}))
            << "restored";
    }
}

// XOR works on each colour channel: 0F ^ FF = F0, F0 ^ 00 = F0 and 55 ^ FF = AA. With the null pen
// the rectangle covers pixels 0 and 1 each way, so (2, 2) keeps the background colour.
TEST(Rectangle, MixModeAppliesToTheInteriorToo) {
    Canvas32 canvas(4, 4, RGB(0x0F, 0xF0, 0x55));
    SetROP2(canvas.dc, R2_XORPEN);
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    HBRUSH brush = CreateSolidBrush(RGB(0xFF, 0x00, 0xFF));
    HGDIOBJ old = SelectObject(canvas.dc, brush);
    Rectangle(canvas.dc, 0, 0, 3, 3);
    EXPECT_EQ(canvas.At(0, 0), RGB(0xF0, 0xF0, 0xAA));
    EXPECT_EQ(canvas.At(2, 2), RGB(0x0F, 0xF0, 0x55)) << "the null pen's short edge";
    SelectObject(canvas.dc, old);
    DeleteObject(brush);
}
