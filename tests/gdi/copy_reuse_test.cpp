// copy_reuse_test.cpp: a bitmap made again and again over the same background (the clock's
// face, every second) gets a buffer that still holds the last one's picture; after the copy it
// must show the background exactly, whatever the last one drew and however the background
// changed in between.
#include "gdi_fixture.h"

#include <functional>
#include <vector>

namespace {

// The coordinates in the drawings below are written out for this size: pixel 23,19 is the last one
// and a block of 24 by 20 is the whole bitmap. A change of either number means going through them
// again.
constexpr int kWidth = 24, kHeight = 20;

// Red follows x and green follows y. Within 24 by 20 neither repeats, so every pixel has its own
// colour and a row or column copied to the wrong place shows up. A different shift moves red and
// blue but not green: pixel 1,0 is 10,0,7 at shift 0 and 50,0,47 at shift 40.
COLORREF PatternAt(int x, int y, int shift) {
    return RGB((x * 10 + shift) & 0xFF, (y * 12) & 0xFF, ((x ^ y) * 7 + shift) & 0xFF);
}

// Owns both the DC and the bitmap handed to it, from construction to the end of the scope. It must
// have a single owner, because the destructor deletes both handles.
struct Memory {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    explicit Memory(HBITMAP made) : dc(CreateCompatibleDC(nullptr)), bitmap(made) {
        previous = SelectObject(dc, bitmap);
    }
    ~Memory() {
        // The bitmap leaves the DC first, since DeleteObject refuses one that is still selected
        // and its buffer would then never be given back.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

// The clock's pattern: a compatible bitmap made, the background copied over all of it, and
// `draw` on it; then deleted, so that its buffer goes back to the pool.
void MakeFace(HDC like, HDC background, const std::function<void(HDC, HBITMAP)>& draw) {
    // The destructor of `face` runs after `draw`, so the bitmap is deleted with the drawing still
    // in it. `draw` must not be empty, and it gets the handle beside the DC because SetDIBits and
    // GetDIBits take a bitmap.
    Memory face(CreateCompatibleBitmap(like, kWidth, kHeight));
    BitBlt(face.dc, 0, 0, kWidth, kHeight, background, 0, 0, SRCCOPY);
    draw(face.dc, face.bitmap);
}

// The next face right after the copy, compared with the background pixel by pixel.
void ExpectNextFaceShowsBackground(HDC like, HDC background, const char* what) {
    // The same two steps as in MakeFace but with no drawing after them, so a difference from the
    // background can only come from the copy or from what the buffer held.
    Memory face(CreateCompatibleBitmap(like, kWidth, kHeight));
    BitBlt(face.dc, 0, 0, kWidth, kHeight, background, 0, 0, SRCCOPY);
    int wrong = 0;
    // The count goes up only on a mismatch, because it stands behind the &&. With ten wrong
    // pixels, three are listed and the check at the end still reports ten.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (GetPixel(face.dc, x, y) != GetPixel(background, x, y) && wrong++ < 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y;
    EXPECT_EQ(wrong, 0) << what;
}

// Goes through SetPixel, so GDI sees every change; PatternPixels builds the same picture for
// callers that hand over raw pixels instead.
void FillPattern(HDC dc, int shift) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) SetPixel(dc, x, y, PatternAt(x, y, shift));
}

std::vector<uint32_t> PatternPixels(int shift) {
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            COLORREF c = PatternAt(x, y, shift);
            // A COLORREF keeps red in its low byte, while a 32-bit pixel here keeps blue there, so
            // the channels are put together anew. Pixel 1,0 at shift 40 is 50,0,47 and becomes
            // 0x0032002F.
            pixels[y * kWidth + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    return pixels;
}

// A screen kept elsewhere that copies its pixels (all one colour) straight into bitmaps.
bool ReadGreenInto(void*, const RECT& rect, plat::Surface* dst, int dx, int dy) {
    // Only the size of `rect` matters, as the screen has one colour everywhere. The place in the
    // bitmap comes from dx and dy, and the stride is counted in pixels, not bytes.
    for (int y = 0; y < rect.bottom - rect.top; ++y)
        for (int x = 0; x < rect.right - rect.left; ++x)
            dst->bits[static_cast<ptrdiff_t>(dy + y) * dst->stride + dx + x] = 0x0000FF00;
    return true;
}
const plat::TargetHooks kReadStraightHooks = {nullptr, nullptr, nullptr, ReadGreenInto};

// The name goes into the failure message. An empty `draw` is allowed only in the list of
// background changes, where it stands for a whole new background.
struct Drawing {
    const char* name;
    std::function<void(HDC dc, HBITMAP bitmap)> draw;
};

// Every way of changing a colour bitmap's pixels.
std::vector<Drawing> AllDrawings() {
    // The negative height makes the rows top-down, matching the order of the pixel vectors below.
    // The lambdas capture this by value because they outlive the function in the returned list.
    const BITMAPINFO top32 = DibHeader(kWidth, -kHeight, 32);
    return {
        {"nothing", [](HDC, HBITMAP) {}},
        {"SetPixel", [](HDC dc, HBITMAP) { SetPixel(dc, 23, 19, RGB(1, 2, 3)); }},
        {"PatBlt WHITENESS", [](HDC dc, HBITMAP) { PatBlt(dc, 3, 4, 5, 6, WHITENESS); }},
        {"PatBlt DSTINVERT", [](HDC dc, HBITMAP) { PatBlt(dc, 0, 0, 24, 20, DSTINVERT); }},
        {"PatBlt with a pattern brush",
         [](HDC dc, HBITMAP) {
             // Each row of a monochrome bitmap takes a whole WORD, though eight pixels fill only
             // one byte of it. 0x55 and 0xAA are 01010101 and 10101010, so the rows alternate into
             // a checkerboard.
             WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
             HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
             HBRUSH brush = CreatePatternBrush(pattern);
             HGDIOBJ old = SelectObject(dc, brush);
             PatBlt(dc, 2, 2, 20, 15, PATCOPY);
             // With the old brush back in the DC, the deletion below takes effect at once instead
             // of waiting for the DC to let go.
             SelectObject(dc, old);
             DeleteObject(brush);
             DeleteObject(pattern);
         }},
        {"BitBlt from another bitmap",
         [](HDC dc, HBITMAP) {
             Canvas32 other(6, 6, RGB(9, 9, 9));
             BitBlt(dc, 17, 13, 6, 6, other.dc, 0, 0, SRCCOPY);
             // SRCCOPY replaces what was there, but SRCINVERT XORs 9,9,9 into it, so this result
             // depends on the pixels the face already held.
             BitBlt(dc, 1, 1, 6, 6, other.dc, 0, 0, SRCINVERT);
         }},
        {"BitBlt within itself",
         [](HDC dc, HBITMAP) { BitBlt(dc, 2, 3, 10, 10, dc, 5, 1, SRCCOPY); }},
        {"BitBlt from a monochrome bitmap",
         [](HDC dc, HBITMAP) {
             HDC mono = CreateCompatibleDC(nullptr);
             HBITMAP bits = CreateBitmap(8, 8, 1, 1, nullptr);
             HGDIOBJ old = SelectObject(mono, bits);
             // Only the left four columns are whitened. In the copy to a colour bitmap a 1 bit
             // becomes the target's background colour, which is white by default.
             PatBlt(mono, 0, 0, 4, 8, WHITENESS);
             BitBlt(dc, 10, 5, 8, 8, mono, 0, 0, SRCCOPY);
             SelectObject(mono, old);
             DeleteObject(bits);
             DeleteDC(mono);
         }},
        {"FillRect, FrameRect, InvertRect",
         [](HDC dc, HBITMAP) {
             RECT r{4, 4, 12, 9};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
             RECT f{0, 10, 20, 20};
             FrameRect(dc, &f, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
             RECT i{15, 0, 24, 8};
             InvertRect(dc, &i);
         }},
        {"DrawEdge",
         [](HDC dc, HBITMAP) {
             RECT r{1, 1, 23, 19};
             DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
         }},
        {"Rectangle", [](HDC dc, HBITMAP) { Rectangle(dc, 3, 2, 21, 17); }},
        {"Polygon with a solid brush",
         [](HDC dc, HBITMAP) {
             POINT points[5] = {{12, 0}, {23, 8}, {18, 19}, {5, 19}, {0, 8}};
             // The brush is left selected: a stock object needs no deletion, and the DC itself
             // goes away with the face.
             SelectObject(dc, GetStockObject(BLACK_BRUSH));
             Polygon(dc, points, 5);
         }},
        {"Polygon in R2_XORPEN",
         [](HDC dc, HBITMAP) {
             POINT points[3] = {{2, 18}, {12, 1}, {22, 18}};
             // In this mode the brush and pen are XORed with the pixels beneath, so the polygon
             // reads the face as well as writing it.
             SetROP2(dc, R2_XORPEN);
             SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
             Polygon(dc, points, 3);
         }},
        {"lines",
         [](HDC dc, HBITMAP) {
             HPEN pen = CreatePen(PS_SOLID, 0, RGB(200, 10, 10));
             HGDIOBJ old = SelectObject(dc, pen);
             MoveToEx(dc, 0, 19, nullptr);
             // LineTo leaves out its end point, so the first line stops just before the top right
             // corner. The second starts at that corner and runs down the last column, stopping
             // short of 23,19.
             LineTo(dc, 23, 0);
             LineTo(dc, 23, 19);
             SelectObject(dc, old);
             DeleteObject(pen);
         }},
        {"TextOutA opaque", [](HDC dc, HBITMAP) { TextOutA(dc, 1, 1, "Hg", 2); }},
        {"DrawTextA transparent",
         [](HDC dc, HBITMAP) {
             SetBkMode(dc, TRANSPARENT);
             SetTextColor(dc, RGB(255, 255, 0));
             RECT r{0, 0, 24, 20};
             // The ampersand is not drawn but underlines the 1, and the newline starts a second
             // line. With a transparent background only the pixels of the text change.
             DrawTextA(dc, "&12\n34", -1, &r, DT_CENTER);
         }},
        {"BitBlt from a screen read straight in",
         [](HDC dc, HBITMAP) {
             std::vector<uint32_t> pixels(16 * 16);
             plat::Surface surface{16, 16, 16, pixels.data()};
             // The surface's own pixels stay zero while the hook supplies green. The DC is given
             // pointers to locals, so it is destroyed before they go out of scope.
             HDC screen = plat::CreateTargetDC(
                 plat::Target{&surface, {0, 0}, {0, 0, 16, 16}, &kReadStraightHooks, nullptr});
             BitBlt(dc, 5, 6, 9, 7, screen, 0, 0, SRCCOPY);
             plat::DestroyTargetDC(screen);
         }},
        {"SetDIBits", // with the bitmap out of the DC, as SetDIBits wants it
         [top32](HDC dc, HBITMAP bitmap) {
             std::vector<uint32_t> white(kWidth * kHeight, 0x00FFFFFF);
             // A throwaway 1 x 1 bitmap pushes the face's bitmap out of the DC.
             HGDIOBJ selected = SelectObject(dc, CreateBitmap(1, 1, 1, 1, nullptr));
             SetDIBits(dc, bitmap, 0, kHeight, white.data(), &top32, DIB_RGB_COLORS);
             // Selecting the face's bitmap again returns the throwaway one, which is then free to
             // be deleted in the same statement.
             DeleteObject(SelectObject(dc, selected));
         }},
        {"GetDIBits then drawing",
         [top32](HDC dc, HBITMAP bitmap) {
             std::vector<uint32_t> pixels(kWidth * kHeight);
             // GetDIBits may write to the header, so it gets a copy; the captured one is const
             // inside the lambda.
             BITMAPINFO info = top32;
             GetDIBits(dc, bitmap, 0, kHeight, pixels.data(), &info, DIB_RGB_COLORS);
             PatBlt(dc, 0, 0, 2, 2, BLACKNESS);
         }},
    };
}

} // namespace

// For each drawing a fresh patterned background is made, then three faces are made, drawn on and
// deleted, and a fourth is compared with the background right after its copy. Repeating the face
// lets later rounds start from a buffer that an earlier one has already drawn on.
TEST(CopyReuse, TheNextFaceShowsTheBackgroundWhateverTheLastOneDrew) {
    Canvas32 screen(4, 4); // the kind of DC the clock's bitmaps are made compatible with
    for (const Drawing& drawing : AllDrawings()) {
        Memory background(CreateCompatibleBitmap(screen.dc, kWidth, kHeight));
        FillPattern(background.dc, 0);
        for (int tick = 0; tick < 3; ++tick) MakeFace(screen.dc, background.dc, drawing.draw);
        ExpectNextFaceShowsBackground(screen.dc, background.dc, drawing.name);
    }
}

TEST(CopyReuse, TheNextFaceShowsTheBackgroundAsItIsNow) {
    // The background changes between two faces, by drawing or by other means; the face drawn
    // before also changed pixels, so a stale copy would show either. That face changed only a
    // corner, so a copy of just its rows would miss the background's change elsewhere.
    Canvas32 screen(4, 4);
    // Inverts columns 0 to 5 of rows 15 to 18. Inverting alters a pixel whatever its colour, so
    // the face is sure to differ from the background there.
    const auto scribble = [](HDC dc, HBITMAP) { PatBlt(dc, 0, 15, 6, 4, DSTINVERT); };
    const BITMAPINFO top32 = DibHeader(kWidth, -kHeight, 32);
    const Drawing changes[] = {
        {"one pixel set", [](HDC dc, HBITMAP) { SetPixel(dc, 7, 7, RGB(0, 255, 0)); }},
        {"a polygon drawn on it",
         [](HDC dc, HBITMAP) {
             const POINT points[5] = {{2, 3}, {20, 6}, {22, 9}, {18, 12}, {3, 8}};
             Polygon(dc, points, 5);
         }},
        {"a line drawn on it",
         [](HDC dc, HBITMAP) {
             MoveToEx(dc, 1, 18, nullptr);
             LineTo(dc, 22, 2);
         }},
        {"a copy from a face over it",
         [&screen](HDC dc, HBITMAP) {
             Memory face(CreateCompatibleBitmap(screen.dc, kWidth, kHeight));
             PatBlt(face.dc, 0, 0, kWidth, kHeight, WHITENESS);
             // Here the background is the target and a face the source, the reverse of the usual
             // copy. Pixel 0,0 of the pattern is black, so the white block is a real change.
             BitBlt(dc, 0, 0, 3, 3, face.dc, 0, 0, SRCCOPY);
         }},
        {"SetDIBits",
         [top32](HDC dc, HBITMAP bitmap) {
             // Shift 40 gives every pixel a different red from shift 0, so no pixel of an old copy
             // could pass for the new background.
             std::vector<uint32_t> pixels = PatternPixels(40);
             HGDIOBJ selected = SelectObject(dc, CreateBitmap(1, 1, 1, 1, nullptr));
             SetDIBits(dc, bitmap, 0, kHeight, pixels.data(), &top32, DIB_RGB_COLORS);
             DeleteObject(SelectObject(dc, selected));
         }},
        {"a new background of the same size", nullptr},
    };
    for (const Drawing& change : changes) {
        auto background =
            std::make_unique<Memory>(CreateCompatibleBitmap(screen.dc, kWidth, kHeight));
        FillPattern(background->dc, 0);
        MakeFace(screen.dc, background->dc, scribble);
        MakeFace(screen.dc, background->dc, scribble);
        if (change.draw) {
            change.draw(background->dc, background->bitmap);
        } else {
            // The new bitmap is made before the assignment deletes the old one. Both exist for a
            // moment, so the new one cannot simply be given the old one's buffer.
            background =
                std::make_unique<Memory>(CreateCompatibleBitmap(screen.dc, kWidth, kHeight));
            FillPattern(background->dc, 90);
        }
        ExpectNextFaceShowsBackground(screen.dc, background->dc, change.name);
    }
}

TEST(CopyReuse, ADibSectionBackgroundWrittenThroughItsPointerIsCopiedAsItIsNow) {
    Canvas32 screen(4, 4);
    // The sign decides which pixel the write through the pointer hits: element 5 is pixel 5,0
    // top-down, but pixel 5,19 bottom-up.
    for (int height : {-kHeight, kHeight}) { // top-down and bottom-up
        BITMAPINFO info = DibHeader(kWidth, height, 32);
        void* bits = nullptr;
        Memory background(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        ASSERT_NE(bits, nullptr);
        FillPattern(background.dc, 0);
        MakeFace(screen.dc, background.dc, [](HDC, HBITMAP) {});
        MakeFace(screen.dc, background.dc, [](HDC, HBITMAP) {});
        static_cast<uint32_t*>(bits)[5] = 0x00ABCDEF; // no call tells GDI of this
        ExpectNextFaceShowsBackground(screen.dc, background.dc, "written through the pointer");
    }
}

namespace {

void IgnoreWrite(void*, const RECT&) {}
// Only the write hook is set. The last one stays null, so unlike kReadStraightHooks this target
// offers no straight read.
const plat::TargetHooks kWindowLikeHooks = {nullptr, IgnoreWrite, nullptr, nullptr};

// A window's surface with a DC over it, as the window layer makes them.
struct WindowLike {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(40 * 30, 0x00808080);
    plat::Surface surface{40, 30, 40, pixels.data()};
    HDC dc = plat::CreateTargetDC(
        plat::Target{&surface, {0, 0}, {0, 0, 40, 30}, &kWindowLikeHooks, nullptr});
    ~WindowLike() { plat::DestroyTargetDC(dc); }
};

} // namespace

TEST(CopyReuse, AFaceCopiedOntoAWindowShowsThereWhateverChangedSinceTheLastOne) {
    // Faces drawn differently each second over one background go to the same place on a
    // window; between two, something else may change the window, the background or the place.
    // After each copy the window must show the face exactly.
    Canvas32 screen(4, 4);
    struct Between {
        const char* name;
        // `at` is passed by reference so that a case can move the place where later copies land.
        std::function<void(WindowLike&, Memory& background, POINT& at)> change;
    } cases[] = {
        {"nothing", [](WindowLike&, Memory&, POINT&) {}},
        {"a drawing on the window",
         [](WindowLike& w, Memory&, POINT&) { PatBlt(w.dc, 5, 6, 10, 10, BLACKNESS); }},
        {"pixels put straight into the window's surface",
         [](WindowLike& w, Memory&, POINT&) {
             for (int x = 0; x < 40; ++x) w.pixels[10 * 40 + x] = 0x00FF00FF;
             // The loop above writes to memory behind GDI's back, so the layer has to be told;
             // without this call it has no sign that row 10 of the window is no longer what was
             // last copied there.
             plat::SurfaceChangedOutsideGdi();
         }},
        {"a pixel of the background",
         [](WindowLike&, Memory& b, POINT&) { SetPixel(b.dc, 23, 1, RGB(1, 1, 1)); }},
        {"the background through SetDIBits",
         [](WindowLike&, Memory& b, POINT&) {
             const BITMAPINFO top32 = DibHeader(kWidth, -kHeight, 32);
             std::vector<uint32_t> pixels = PatternPixels(70);
             HGDIOBJ selected = SelectObject(b.dc, CreateBitmap(1, 1, 1, 1, nullptr));
             SetDIBits(b.dc, b.bitmap, 0, kHeight, pixels.data(), &top32, DIB_RGB_COLORS);
             DeleteObject(SelectObject(b.dc, selected));
         }},
        {"the place",
         [](WindowLike&, Memory&, POINT& at) {
             // From 3,2 to 4,4, where the face still fits: it ends at column 28 of 40 and row 24
             // of 30.
             at = POINT{at.x + 1, at.y + 2};
         }},
    };
    for (const Between& between : cases) {
        WindowLike window;
        Memory background(CreateCompatibleBitmap(screen.dc, kWidth, kHeight));
        FillPattern(background.dc, 0);
        POINT at{3, 2};
        for (int tick = 0; tick < 4; ++tick) {
            // Two copies come before the change, so there is an earlier face to compare with, and
            // two after it, so the step following the change is checked as well.
            if (tick == 2) between.change(window, background, at);
            // MakeFace would delete the face before returning, but here it has to live on until
            // the window has been compared with it.
            Memory face(CreateCompatibleBitmap(screen.dc, kWidth, kHeight));
            BitBlt(face.dc, 0, 0, kWidth, kHeight, background.dc, 0, 0, SRCCOPY);
            // A hand that turns and a text that changes, as the clock's do.
            HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
            HGDIOBJ old = SelectObject(face.dc, pen);
            MoveToEx(face.dc, 12, 10, nullptr);
            // The ends are 0,19 then 7,0 then 14,19 then 21,0, so each tick changes different
            // pixels from the tick before.
            LineTo(face.dc, tick * 7 % 24, tick % 2 ? 0 : 19);
            SelectObject(face.dc, old);
            DeleteObject(pen);
            char text[2] = {static_cast<char>('0' + tick), 0};
            TextOutA(face.dc, tick * 3, 4, text, 1);
            BitBlt(window.dc, at.x, at.y, kWidth, kHeight, face.dc, 0, 0, SRCCOPY);
            int wrong = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    COLORREF c = GetPixel(face.dc, x, y);
                    uint32_t expected = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                    // All 32 bits are compared, so the top byte of the window's pixel must be zero
                    // too. A face pixel x,y is found at at.x + x, at.y + y, in rows of 40.
                    if (window.pixels[(at.y + y) * 40 + at.x + x] != expected && wrong++ < 3)
                        ADD_FAILURE()
                            << between.name << ", tick " << tick << ": pixel " << x << "," << y;
                }
            EXPECT_EQ(wrong, 0) << between.name << ", tick " << tick;
        }
    }
}
