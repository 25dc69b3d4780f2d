// target_test.cpp: target DCs (window and screen surfaces): origin, clip, the read/write hooks
// and the inversion fast path.
#include "gdi_fixture.h"

namespace {

// Draws through target DCs backed by an ordinary pixel vector, then checks both the pixels and the
// rectangles that the hooks were given. Each test builds a Screen, which points a Surface at its
// vector and passes its HookLog as the context of kHooks, so the callbacks append to that Screen's
// own log. Logged rectangles are in surface coordinates with exclusive right and bottom edges,
// while drawing calls use DC coordinates shifted by the origin. The log only grows, so a test
// interested in one call must clear it first.
struct HookLog {
    std::vector<RECT> reads, writes, inverts;
    bool invertHandled = true;
};

void OnRead(void* context, const RECT& rect) {
    static_cast<HookLog*>(context)->reads.push_back(rect);
}
void OnWrite(void* context, const RECT& rect) {
    static_cast<HookLog*>(context)->writes.push_back(rect);
}
bool OnInvert(void* context, const RECT& rect) {
    auto* log = static_cast<HookLog*>(context);
    log->inverts.push_back(rect);
    return log->invertHandled;
}
const plat::TargetHooks kHooks = {OnRead, OnWrite, OnInvert, nullptr};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The surface points into pixels, and the DC is created from the addresses of surface and log. A
// Screen must therefore stay where it was built and pixels must not be resized. The destructor
// body runs before the members are destroyed, so the DC ends while its storage still exists.
struct Screen {
    std::vector<uint32_t> pixels;
    plat::Surface surface;
    HookLog log;
    HDC dc;
    Screen(int w, int h, POINT origin, RECT clip) : pixels(w * h, 0x00FFFFFF) {
        surface = plat::Surface{w, h, w, pixels.data()};
        dc = plat::CreateTargetDC(plat::Target{&surface, origin, clip, &kHooks, &log});
    }
    ~Screen() { plat::DestroyTargetDC(dc); }
    // Returns the raw surface value, whose byte order differs from COLORREF: a pixel set with
    // RGB(9, 8, 7) reads back as 0x00090807.
    uint32_t At(int x, int y) const { return pixels[y * surface.width + x]; }
};

} // namespace

TEST(TargetDC, DrawsAtItsOriginInsideItsClipAndReportsEachWrite) {
    Screen screen(10, 10, {2, 3}, {2, 3, 6, 7});
    SelectObject(screen.dc, GetStockObject(BLACK_BRUSH));
    // With origin (2, 3) this covers surface x -3 to 97 and y -2 to 98, more than the whole
    // surface, so the clip alone limits the fill.
    PatBlt(screen.dc, -5, -5, 100, 100, PATCOPY);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(screen.At(x, y), x >= 2 && x < 6 && y >= 3 && y < 7 ? 0u : 0x00FFFFFFu)
                << x << "," << y;
    ASSERT_EQ(screen.log.writes.size(), 1u);
    EXPECT_TRUE(Same(screen.log.writes[0], RECT{2, 3, 6, 7}));
    ASSERT_EQ(screen.log.reads.size(), 1u) << "the target is read before it is written";
    // DC x 4 plus origin 2 is surface x 6, the clip's exclusive right edge and so the first column
    // outside it.
    EXPECT_EQ(SetPixel(screen.dc, 4, 0, RGB(1, 1, 1)), CLR_INVALID) << "outside the clip";
    EXPECT_EQ(GetPixel(screen.dc, 0, 0), RGB(0, 0, 0));
}

TEST(TargetDC, RetargetMovesTheDrawing) {
    Screen screen(6, 6, {0, 0}, {0, 0, 6, 6});
    // Same surface but no hooks, so what is drawn after the move is not logged.
    plat::Target moved{&screen.surface, {3, 3}, {3, 3, 6, 6}, nullptr, nullptr};
    EXPECT_TRUE(plat::RetargetDC(screen.dc, moved));
    SetPixel(screen.dc, 0, 0, RGB(0, 0, 0));
    EXPECT_EQ(screen.At(3, 3), 0u);
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(plat::RetargetDC(memory, moved)) << "only target DCs can be moved";
    EXPECT_FALSE(DeleteDC(screen.dc)) << "target DCs end with DestroyTargetDC";
    DeleteDC(memory);
}

TEST(TargetDC, NotMixRectangleUsesTheInvertHookForEachEdge) {
    for (bool handled : {true, false}) {
        Screen screen(20, 20, {0, 0}, {0, 0, 20, 20});
        screen.log.invertHandled = handled;
        SetROP2(screen.dc, R2_NOT);
        SelectObject(screen.dc, GetStockObject(NULL_BRUSH));
        // Covers columns 2 to 11 and rows 2 to 7. The side edges span only rows 3 to 6, because a
        // corner inverted by two edges would return to its old colour.
        Rectangle(screen.dc, 2, 2, 12, 8);
        ASSERT_EQ(screen.log.inverts.size(), 4u);
        EXPECT_TRUE(Same(screen.log.inverts[0], RECT{2, 2, 12, 3}));
        EXPECT_TRUE(Same(screen.log.inverts[1], RECT{2, 7, 12, 8}));
        EXPECT_TRUE(Same(screen.log.inverts[2], RECT{2, 3, 3, 7}));
        EXPECT_TRUE(Same(screen.log.inverts[3], RECT{11, 3, 12, 7}));
        // When the hook declines, GDI inverts the surface itself.
        EXPECT_EQ(screen.At(2, 2), handled ? 0x00FFFFFFu : 0u);
        EXPECT_EQ(screen.At(5, 5), 0x00FFFFFFu) << "the inside is untouched";
        // A declined edge is drawn by GDI and so counts as a write; an edge the hook accepts does
        // not.
        EXPECT_EQ(screen.log.writes.size(), handled ? 0u : 4u);
    }
}

TEST(TargetDC, BlitFromAScreenReadsItFirst) {
    Screen screen(8, 8, {0, 0}, {0, 0, 8, 8});
    screen.pixels[3 * 8 + 2] = 0x00123456;
    Canvas32 copy(2, 2);
    BitBlt(copy.dc, 0, 0, 2, 2, screen.dc, 2, 3, SRCCOPY);
    EXPECT_EQ(copy.At(0, 0), RGB(0x12, 0x34, 0x56));
    ASSERT_EQ(screen.log.reads.size(), 1u);
    EXPECT_TRUE(Same(screen.log.reads[0], RECT{2, 3, 4, 5}));
    EXPECT_TRUE(screen.log.writes.empty());
}

TEST(TargetDC, CopyReportsOnlyThePixelsThatChanged) {
    // A face redrawn over the same background every second: what the window must present is
    // the part that differs, in bands of rows each as narrow as its changes, and a copy of what
    // is already there reports nothing.
    std::vector<POINT> diagonal;
    for (int i = 0; i < 70; ++i) diagonal.push_back({i, i});
    // Each expected rectangle is the bounds of its changes moved by (1, 2): pixel (4, 2) gives {5,
    // 4, 6, 5}. The 70-row diagonal splits into bands of 32, 32 and 6 rows.
    struct Case {
        const char* what;
        int width, height;
        std::vector<POINT> changed; // pixels of the source that differ from the target
        std::vector<RECT> reported; // in target coordinates (the source lies at (1, 2))
    } cases[] = {
        {"nothing differs", 8, 6, {}, {}},
        {"one pixel", 8, 6, {{4, 2}}, {{5, 4, 6, 5}}},
        {"one row, both ends", 8, 6, {{0, 3}, {7, 3}}, {{1, 5, 9, 6}}},
        {"three unchanged rows between: one band", 8, 6, {{0, 0}, {7, 4}}, {{1, 2, 9, 7}}},
        {"four unchanged rows between: two bands",
         8,
         6,
         {{0, 0}, {7, 5}},
         {{1, 2, 2, 3}, {8, 7, 9, 8}}},
        // A slanted line, one pixel a row: bands of 32 rows, each only as wide as its part.
        {"a diagonal over 70 rows",
         70,
         70,
         diagonal,
         {{1, 2, 33, 34}, {33, 34, 65, 66}, {65, 66, 71, 72}}},
    };
    for (const Case& c : cases) {
        Screen screen(c.width + 4, c.height + 4, {1, 2}, {0, 0, c.width + 4, c.height + 4});
        Canvas32 face(c.width, c.height);
        BitBlt(screen.dc, 0, 0, c.width, c.height, face.dc, 0, 0, SRCCOPY);
        for (POINT p : c.changed) SetPixel(face.dc, p.x, p.y, RGB(9, 8, 7));
        // Drops whatever the first copy logged, leaving only the second copy's differences.
        screen.log.writes.clear();
        BitBlt(screen.dc, 0, 0, c.width, c.height, face.dc, 0, 0, SRCCOPY);
        ASSERT_EQ(screen.log.writes.size(), c.reported.size()) << c.what;
        for (size_t i = 0; i < c.reported.size(); ++i)
            EXPECT_TRUE(Same(screen.log.writes[i], c.reported[i])) << c.what << " band " << i;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(screen.At(x + 1, y + 2),
                          face.At(x, y) == RGB(9, 8, 7) ? 0x00090807u : 0x00FFFFFFu)
                    << c.what << " at " << x << "," << y;
    }
}
