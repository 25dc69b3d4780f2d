// fill_test.cpp: pattern brushes, DrawEdge, FillRect, FrameRect, InvertRect and the system
// colours.
#include "gdi_fixture.h"

namespace {
// CreateBitmap pads monochrome rows to 16 bits, hence one WORD per row. On this little-endian
// platform the low byte comes first in memory and holds the eight pixels, leftmost in its high
// bit. Row 0 is 01010101, so pixel (0, 0) is a 0 bit and (1, 0) a 1 bit; row 1 is the reverse.
const WORD kChecker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
const std::map<COLORREF, char> kTextBk = {
    {RGB(255, 0, 0), 't'}, {RGB(0, 0, 255), 'b'}, {RGB(255, 255, 255), '.'}};
} // namespace

// Draws through plat::CreateTargetDC onto a pixel buffer owned by the test, so the DC's origin on
// its surface can be varied. The fill starts at (1, 1), which is pattern row 0xAA, column 1: a 0
// bit, so the first picture starts with 't'. A pattern anchored at the fill's own corner would
// start with bit (0, 0) and give the opposite phase one row down.
TEST(PatternBrush, MonochromeBitsTakeTextAndBackgroundAnchoredAtTheOrigin) {
    struct Case {
        const char* what;
        // Moving the brush origin to (1, 0) makes DC pixel (1, 1) read pattern pixel (0, 1), a 1
        // bit, so 't' and 'b' swap places.
        POINT brushOrigin;
        POINT dcOrigin; // where the DC's (0, 0) lies on its surface
        std::string expected;
    } cases[] = {
        {"memory DC", {0, 0}, {0, 0}, Rows({".......", ".tbtbt.", ".btbtb.", ".tbtbt."})},
        {"brush origin moved by one",
         {1, 0},
         {0, 0},
         Rows({".......", ".btbtb.", ".tbtbt.", ".btbtb."})},
        {"window DC at an odd column: the pattern moves with the DC",
         {0, 0},
         {1, 0},
         Rows({"........", "..tbtbt.", "..btbtb.", "..tbtbt."})},
    };
    for (const auto& c : cases) {
        // The surface widens by the DC's offset, which keeps a one-pixel margin to the right of
        // the fill. With origin 1 the fill covers surface columns 2 to 6 of 8.
        int width = 7 + c.dcOrigin.x;
        plat::Surface surface{width, 4, width, nullptr};
        std::vector<uint32_t> pixels(width * 4, 0x00FFFFFF);
        surface.bits = pixels.data();
        plat::Target target{&surface, c.dcOrigin, {0, 0, width, 4}, nullptr, nullptr};
        HDC dc = plat::CreateTargetDC(target);
        HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kChecker);
        HBRUSH brush = CreatePatternBrush(pattern);
        SetTextColor(dc, RGB(255, 0, 0));
        SetBkColor(dc, RGB(0, 0, 255));
        SetBrushOrgEx(dc, c.brushOrigin.x, c.brushOrigin.y, nullptr);
        HGDIOBJ old = SelectObject(dc, brush);
        PatBlt(dc, 1, 1, 5, 3, PATCOPY);
        std::string picture;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < width; ++x) {
                // The surface stores 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue
                // change places before the lookup: 0x00FF0000 becomes 0x000000FF, which is
                // RGB(255, 0, 0) and prints as 't'.
                COLORREF color = ((pixels[y * width + x] & 0xFF) << 16) |
                                 (pixels[y * width + x] & 0xFF00) |
                                 ((pixels[y * width + x] >> 16) & 0xFF);
                picture += kTextBk.count(color) ? kTextBk.at(color) : '?';
            }
            picture += '\n';
        }
        EXPECT_EQ(picture, c.expected) << c.what;
        // The brush leaves the DC before it is deleted, since GDI objects must not be deleted
        // while selected.
        SelectObject(dc, old);
        DeleteObject(brush);
        DeleteObject(pattern);
        plat::DestroyTargetDC(dc);
    }
}

TEST(PatternBrush, PatternIsCopiedAtCreationAndColourPatternsWork) {
    HBITMAP pattern = CreateBitmap(2, 1, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, pattern);
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    SetPixel(dc, 1, 0, RGB(4, 5, 6));
    // The pixels are drawn through a temporary DC, and the bitmap is taken out of it before it
    // becomes the brush's pattern.
    SelectObject(dc, old);
    DeleteDC(dc);
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern); // the brush keeps its own copy
    Canvas32 canvas(4, 1);
    SelectObject(canvas.dc, brush);
    PatBlt(canvas.dc, 0, 0, 4, 1, PATCOPY);
    // Selecting a stock brush releases the pattern brush so that it can be deleted. The pixels are
    // already painted, so the checks below can follow the deletion.
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    EXPECT_EQ(canvas.At(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(canvas.At(1, 0), RGB(4, 5, 6));
    // The pattern is two pixels wide, so column 2 wraps round to pattern column 0.
    EXPECT_EQ(canvas.At(2, 0), RGB(1, 2, 3));
}

TEST(PatternBrush, FastPatternThenSrcAndFiltersTheCopy) {
    // The translucent backdrop's fast mode: checkerboard of green+blue on white, ANDed.
    Canvas32 work(3, 2, RGB(0, 0, 0));
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kChecker);
    HBRUSH brush = CreatePatternBrush(pattern);
    SetTextColor(work.dc, RGB(0, 255, 255));
    SetBkColor(work.dc, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(work.dc, brush);
    PatBlt(work.dc, 0, 0, 2, 2, PATCOPY);
    SelectObject(work.dc, old);
    Canvas32 screen(3, 2, RGB(200, 100, 50));
    // Where the pattern bit is 0 the work pixel is (0, 255, 255), and the AND strips red: (200,
    // 100, 50) becomes (0, 100, 50). Where it is 1 the pixel is white and the screen colour passes
    // unchanged. Column 2 lies outside both the fill and the blit and keeps its initial black.
    BitBlt(work.dc, 0, 0, 2, 2, screen.dc, 0, 0, SRCAND);
    EXPECT_EQ(work.At(0, 0), RGB(0, 100, 50));
    EXPECT_EQ(work.At(1, 0), RGB(200, 100, 50));
    EXPECT_EQ(work.At(1, 1), RGB(0, 100, 50));
    EXPECT_EQ(work.At(2, 0), RGB(0, 0, 0)) << "outside the filled area";
    DeleteObject(brush);
    DeleteObject(pattern);
}

// Each edge is two one-pixel rings, and in both rings the right and bottom sides take the two
// corners they share with the left and top. The picture lookup needs the four system colours and
// the green background to differ, because a map keeps only one entry per key.
TEST(DrawEdge, ClassicRaisedAndSunkenBorders) {
    // L light, D dark shadow, H highlight, S shadow; corners as the classic look has them.
    const std::map<COLORREF, char> names = {{GetSysColor(COLOR_3DDKSHADOW), 'D'},
                                            {GetSysColor(COLOR_BTNSHADOW), 'S'},
                                            {GetSysColor(COLOR_BTNHIGHLIGHT), 'H'},
                                            {RGB(0, 255, 0), '.'},
                                            {GetSysColor(COLOR_3DLIGHT), 'L'}};
    struct Case {
        UINT edge;
        RECT rect;
        // In the 3 × 3 case the outer ring leaves a single pixel for the inner one, and the shadow
        // side wins it. The last case has right and bottom before left and top: nothing is drawn,
        // yet the call still succeeds.
        std::string expected;
    } cases[] = {
        {EDGE_RAISED,
         {1, 1, 9, 7},
         Rows({"..........", ".LLLLLLLD.", ".LHHHHHSD.", ".LH....SD.", ".LH....SD.", ".LSSSSSSD.",
               ".DDDDDDDD.", ".........."})},
        {EDGE_SUNKEN,
         {1, 1, 9, 7},
         Rows({"..........", ".SSSSSSSH.", ".SDDDDDLH.", ".SD....LH.", ".SD....LH.", ".SLLLLLLH.",
               ".HHHHHHHH.", ".........."})},
        {EDGE_RAISED,
         {1, 1, 4, 4},
         Rows({"..........", ".LLD......", ".LSD......", ".DDD......", "..........", "..........",
               "..........", ".........."})},
        {EDGE_SUNKEN,
         {5, 5, 2, 2},
         Rows({"..........", "..........", "..........", "..........", "..........", "..........",
               "..........", ".........."})},
    };
    for (const auto& c : cases) {
        Canvas32 canvas(10, 8, RGB(0, 255, 0));
        RECT rect = c.rect;
        EXPECT_TRUE(DrawEdge(canvas.dc, &rect, c.edge, BF_RECT));
        EXPECT_EQ(canvas.Picture(names), c.expected) << c.edge << " at " << c.rect.left;
    }
}

TEST(DrawEdge, AdjustAndMiddle) {
    Canvas32 canvas(8, 8, RGB(0, 255, 0));
    RECT rect{0, 0, 8, 8};
    // BF_ADJUST shrinks the rectangle by both rings on each side, so left goes from 0 to 2 and
    // bottom from 8 to 6. BF_MIDDLE fills what remains with the button face colour.
    DrawEdge(canvas.dc, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE);
    EXPECT_EQ(rect.left, 2);
    EXPECT_EQ(rect.bottom, 6);
    EXPECT_EQ(canvas.At(3, 3), GetSysColor(COLOR_BTNFACE));
}

TEST(FillRect, BrushesAndSystemColourIndexes) {
    Canvas32 canvas(4, 4);
    RECT rect{1, 1, 3, 3};
    // A system colour index can stand in for a brush handle when raised by one; the offset keeps
    // index 0 distinct from a null handle.
    EXPECT_EQ(FillRect(canvas.dc, &rect, reinterpret_cast<HBRUSH>(COLOR_ACTIVECAPTION + 1)), 1);
    EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 128));
    EXPECT_EQ(canvas.At(3, 3), RGB(255, 255, 255)) << "right and bottom exclusive";
    // Under R2_NOT the pixel at (2, 2) would turn from (0, 0, 128) into (255, 255, 127), so
    // reading black proves that the brush was copied plainly.
    SetROP2(canvas.dc, R2_NOT);
    EXPECT_EQ(FillRect(canvas.dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 0)) << "FillRect ignores the mix mode";
    EXPECT_EQ(FillRect(canvas.dc, &rect, nullptr), 0);

    Canvas32 frame(5, 4);
    RECT outline{0, 0, 5, 4};
    FrameRect(frame.dc, &outline, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(frame.Picture(kBlackWhite), Rows({"#####", "#...#", "#...#", "#####"}));
    // The outline spans the whole canvas, so each pixel inverts: the black frame turns white and
    // the white interior black.
    InvertRect(frame.dc, &outline);
    EXPECT_EQ(frame.Picture(kBlackWhite), Rows({".....", ".###.", ".###.", "....."}));
}

TEST(SystemColours, WindowsStandardScheme) {
    struct {
        int index;
        COLORREF color;
    } cases[] = {
        {COLOR_BTNFACE, RGB(192, 192, 192)},
        {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
        {COLOR_3DDKSHADOW, RGB(0, 0, 0)},
        {COLOR_3DLIGHT, RGB(192, 192, 192)},
        {COLOR_ACTIVECAPTION, RGB(0, 0, 128)},
        {COLOR_INACTIVECAPTION, RGB(128, 128, 128)},
        {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},
        {COLOR_INACTIVECAPTIONTEXT, RGB(192, 192, 192)},
        {COLOR_DESKTOP, RGB(0, 128, 128)},
        {COLOR_WINDOW, RGB(255, 255, 255)},
        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetSysColor(c.index), c.color) << c.index;
        LOGBRUSH brush{};
        // This has to be an ASSERT: if the call failed, the zeroed LOGBRUSH would still match the
        // entries whose expected colour is black.
        ASSERT_TRUE(GetObjectA(GetSysColorBrush(c.index), sizeof brush, &brush)) << c.index;
        EXPECT_EQ(brush.lbColor, c.color) << c.index;
    }
    EXPECT_EQ(GetSysColorBrush(-1), nullptr);
    EXPECT_EQ(GetSysColorBrush(1000), nullptr);
    // An index out of range yields 0, the same value as black, so only the null brush above
    // distinguishes it from a valid black entry.
    EXPECT_EQ(GetSysColor(1000), 0u);
}
