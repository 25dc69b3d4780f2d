// core_test.cpp: device contexts, object selection and deletion rules, stock objects, leaks.
#include "gdi_fixture.h"

#include <algorithm>

// Checks what a new memory DC holds, how bitmaps and brushes behave when selected, deleted and
// made again, and that stock objects outlive deletion. The tests build their own DCs and objects,
// and where something is selected the earlier object is kept, since a bitmap has to be out of its
// DC before it can be deleted. Several tests read the count of live objects at the start and
// expect the same number at the end, so a handle left over inside them fails the test. That count
// and the stock objects are shared by the whole process.
TEST(MemoryDC, StartsWithOneByOneMonochromeBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    auto* bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    BITMAP info{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    POINT origin{7, 7};
    EXPECT_TRUE(GetBrushOrgEx(dc, &origin));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_TRUE(DeleteDC(dc));
}

// The depth comes from what the DC draws on: one bit for the default bitmap of a memory DC, 32
// bits for a DC over a surface.
TEST(MemoryDC, CompatibleBitmapFollowsTheSelectedBitmap) {
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(memory, 10, 10);
    BITMAP info{};
    GetObjectA(mono, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1) << "a memory DC with its default bitmap makes monochrome";
    // Ten one-bit pixels need 10 bits, rounded up to one 16-bit word. At 32 bits a pixel the same
    // width takes 40 bytes.
    EXPECT_EQ(info.bmWidthBytes, 2) << "monochrome rows are word-aligned";

    plat::Surface surface{4, 4, 4, nullptr};
    std::vector<uint32_t> pixels(16);
    surface.bits = pixels.data();
    plat::Target target{&surface, {0, 0}, {0, 0, 4, 4}, nullptr, nullptr};
    HDC window = plat::CreateTargetDC(target);
    HBITMAP colour = CreateCompatibleBitmap(window, 10, 10);
    GetObjectA(colour, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmWidthBytes, 40);

    HBITMAP empty = CreateCompatibleBitmap(window, 0, 5);
    GetObjectA(empty, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 1) << "an empty size gives the 1 x 1 monochrome default";
    EXPECT_EQ(info.bmBitsPixel, 1);

    // The casts give both handles one type, which the braced list needs for the loop.
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(mono), static_cast<HGDIOBJ>(colour)})
        EXPECT_TRUE(DeleteObject(object));
    plat::DestroyTargetDC(window);
    DeleteDC(memory);
}

// One bitmap is passed between two DCs, so that each rule is tried while the state it depends on
// holds: selected in `a`, released by deleting `a`, then selected in `b`.
TEST(Bitmaps, SelectionRules) {
    int before = plat::LiveGdiObjectCount();
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
    HGDIOBJ defaultA = SelectObject(a, bitmap);
    EXPECT_NE(defaultA, nullptr);
    EXPECT_EQ(SelectObject(b, bitmap), nullptr) << "a bitmap lives in one DC at a time";
    EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap cannot be deleted";
    EXPECT_TRUE(DeleteDC(a)) << "deleting the DC leaves its bitmap alive";
    EXPECT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_NE(SelectObject(b, bitmap), nullptr) << "and free to select elsewhere";
    // Putting another bitmap into `b` is what frees this one for deletion. The default that came
    // out of `a` serves, even though `a` is gone.
    SelectObject(b, defaultA);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(GetObjectType(bitmap), 0u) << "a deleted handle is dead";
    DeleteDC(b);
    EXPECT_EQ(plat::LiveGdiObjectCount(), before);
}

TEST(Bitmaps, NewBitmapsAreBlackWhateverTheDeletedOnesHeld) {
    // Bitmaps of one size made, painted and deleted in turn, as the clock does every second:
    // each new one reads black in every pixel.
    int before = plat::LiveGdiObjectCount();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP holder = CreateBitmap(1, 1, 1, 32, nullptr); // a colour DC makes colour bitmaps
    HGDIOBJ original = SelectObject(dc, holder);
    for (int round = 0; round < 6; ++round) {
        // Even rounds use CreateBitmap without initial bits and odd ones CreateCompatibleBitmap,
        // so each way of making a bitmap follows a deletion by the other.
        HBITMAP bitmap =
            round % 2 ? CreateCompatibleBitmap(dc, 37, 23) : CreateBitmap(37, 23, 1, 32, nullptr);
        BITMAPINFO info = DibHeader(37, -23, 32);
        // Starts as all ones, so the zeros counted below must have been written by GetDIBits.
        std::vector<uint32_t> bits(37 * 23, 0xFFFFFFFF);
        ASSERT_EQ(GetDIBits(dc, bitmap, 0, 23, bits.data(), &info, DIB_RGB_COLORS), 23);
        EXPECT_EQ(std::count(bits.begin(), bits.end(), 0u), 37 * 23) << "round " << round;
        SelectObject(dc, bitmap);
        // Painting comes after the check, to leave white in the buffer that the next round may be
        // given.
        PatBlt(dc, 0, 0, 37, 23, WHITENESS);
        // Besides freeing the bitmap for deletion, this keeps a 32-bit bitmap in the DC, on which
        // the next CreateCompatibleBitmap depends.
        SelectObject(dc, holder);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
    SelectObject(dc, original);
    DeleteObject(holder);
    DeleteDC(dc);
    EXPECT_EQ(plat::LiveGdiObjectCount(), before);
}

TEST(Bitmaps, AFreshBitmapCopiedOverInPartOrWholeShowsTheCopyOverBlack) {
    // The clock's face: a compatible bitmap made again where one of its size was just deleted,
    // then a copy over it. Over all of it the copy is all there is; over part of it, or from
    // a source that does not reach, the rest is black.
    struct Case {
        const char* what;
        int x, y, width, height, sx, sy;
    } cases[] = {
        {"whole", 0, 0, 9, 7, 0, 0},
        {"wider than the bitmap", 0, 0, 20, 20, 0, 0},
        {"one column short", 0, 0, 8, 7, 0, 0},
        {"moved right", 1, 0, 9, 7, 0, 0},
        {"source runs out", 0, 0, 9, 7, 3, 2},
    };
    HDC source = CreateCompatibleDC(nullptr);
    HBITMAP sourceBitmap = CreateBitmap(10, 8, 1, 32, nullptr);
    HGDIOBJ sourceKept = SelectObject(source, sourceBitmap);
    PatBlt(source, 0, 0, 10, 8, WHITENESS);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP holder = CreateBitmap(1, 1, 1, 32, nullptr);
    HGDIOBJ kept = SelectObject(dc, holder);
    for (const Case& c : cases) {
        HBITMAP painted = CreateCompatibleBitmap(dc, 9, 7); // leaves a painted buffer behind
        SelectObject(dc, painted);
        // White is also the colour of the source, so remains of this bitmap would show in the
        // places the copy does not reach, where black is expected.
        PatBlt(dc, 0, 0, 9, 7, WHITENESS);
        SelectObject(dc, holder);
        DeleteObject(painted);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 9, 7);
        SelectObject(dc, bitmap);
        BitBlt(dc, c.x, c.y, c.width, c.height, source, c.sx, c.sy, SRCCOPY);
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9; ++x) {
                // A pixel is white if it lies in the target rectangle and its source pixel lies in
                // the 10 x 8 source. For "source runs out", x + 3 < 10 and y + 2 < 8 leave columns
                // 0 to 6 and rows 0 to 5 white; columns 7 and 8 and row 6 stay black.
                bool copied = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height &&
                              x - c.x + c.sx < 10 && y - c.y + c.sy < 8;
                EXPECT_EQ(GetPixel(dc, x, y), copied ? RGB(255, 255, 255) : RGB(0, 0, 0))
                    << c.what << " at " << x << "," << y;
            }
        }
        SelectObject(dc, holder);
        DeleteObject(bitmap);
    }
    SelectObject(dc, kept);
    DeleteObject(holder);
    DeleteDC(dc);
    SelectObject(source, sourceKept);
    DeleteObject(sourceBitmap);
    DeleteDC(source);
}

TEST(Objects, DeletingSelectedBrushWaitsForTheDC) {
    int before = plat::LiveGdiObjectCount();
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(dc, brush);
    EXPECT_TRUE(DeleteObject(brush));
    // The two are the DC and the brush. DeleteObject has reported success, but the brush goes only
    // when another takes its place, which leaves the DC alone in the count.
    EXPECT_EQ(plat::LiveGdiObjectCount(), before + 2) << "still alive in the DC";
    SelectObject(dc, old);
    EXPECT_EQ(plat::LiveGdiObjectCount(), before + 1);
    DeleteDC(dc);
    EXPECT_EQ(plat::LiveGdiObjectCount(), before);
}

TEST(Objects, StockAndSystemColourObjectsSurviveDeletion) {
    int before = plat::LiveGdiObjectCount();
    for (int index : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, WHITE_PEN, NULL_PEN,
                      SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        HGDIOBJ stock = GetStockObject(index);
        ASSERT_NE(stock, nullptr) << index;
        // Deleting a stock object reports success and does nothing, so the same handle must come
        // back afterwards and still have a type.
        EXPECT_TRUE(DeleteObject(stock));
        EXPECT_EQ(GetStockObject(index), stock);
        EXPECT_NE(GetObjectType(stock), 0u) << index;
    }
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    DeleteObject(face);
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    EXPECT_NE(GetObjectType(face), 0u);
    EXPECT_EQ(plat::LiveGdiObjectCount(), before) << "stock objects are not counted";

    LOGFONTA font{};
    ASSERT_EQ(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font),
              static_cast<int>(sizeof font));
    EXPECT_STREQ(font.lfFaceName, "MS Shell Dlg");
    // A negative height asks for the height of the characters themselves, here 11, rather than
    // that of the whole cell.
    EXPECT_EQ(font.lfHeight, -11);
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "System");
}
