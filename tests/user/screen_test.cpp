// The screen: GetDC(NULL) reads what is visible now (hidden windows absent, foreign windows
// stale until their repaint delay has passed), draws over every window, and R2_NOT outlines
// drawn twice restore it; shown windows start from the pixels beneath them.
#include "user_fixture.h"

#include <cstdio>
#include <fstream>
#include <functional>

namespace {

using plat::headless::ScreenPixel;

// Reads a pixel the way a program does, through GDI, while ScreenPixel asks the headless desktop
// directly. The DC is fetched anew for each read and released again, so callers can change windows
// or time in between.
COLORREF ReadThroughScreenDC(int x, int y) {
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

TEST_F(UserTest, ScreenDCShowsWindowsAndNotHiddenOnes) {
    HWND hwnd = MakeShownWindow(100, 100);
    PaintClient(hwnd, RGB(255, 0, 0));
    EXPECT_EQ(ReadThroughScreenDC(150, 150), RGB(255, 0, 0));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, 0x197);
    EXPECT_EQ(ReadThroughScreenDC(150, 150), kWallpaper);
    EXPECT_EQ(ScreenPixel(150, 150), kWallpaper);
}

TEST_F(UserTest, DrawingOnAWindowIsPresentedAtReleaseDC) {
    HWND hwnd = MakeShownWindow(100, 100);
    HDC dc = GetDC(hwnd);
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    ReleaseDC(hwnd, dc);
    // Checked only after ReleaseDC, which is when the drawing reaches the screen. The frame is 4
    // pixels wide, so client (0, 0) of a window at (100, 100) is screen (104, 104). A window DC
    // starts at the outer corner instead.
    EXPECT_EQ(ScreenPixel(104, 104), RGB(1, 2, 3)); // client (0, 0) is inside the frame
    HDC whole = GetWindowDC(hwnd);
    SetPixel(whole, 0, 0, RGB(4, 5, 6));
    ReleaseDC(hwnd, whole);
    EXPECT_EQ(ScreenPixel(100, 100), RGB(4, 5, 6));
}

TEST_F(UserTest, ClientDCIsClippedToTheClientArea) {
    HWND hwnd = MakeShownWindow(100, 100);
    COLORREF frameBefore = ScreenPixel(101, 101);
    HDC dc = GetDC(hwnd);
    // Reaches past the client area on all four sides. The client covers 104 up to but not
    // including 296 on the screen, so 295 is the last pixel filled and 296 already belongs to the
    // frame.
    RECT beyond{-10, -10, 300, 300};
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    FillRect(dc, &beyond, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(ScreenPixel(101, 101), frameBefore);
    EXPECT_EQ(ScreenPixel(104, 104), RGB(9, 9, 9));
    EXPECT_EQ(ScreenPixel(295, 295), RGB(9, 9, 9));
    EXPECT_NE(ScreenPixel(296, 296), RGB(9, 9, 9));
}

TEST_F(UserTest, ForeignWindowRepaintsOnlyAfterItsDelay) {
    // Added before the program's own window, so that it lies beneath it and is uncovered when that
    // window hides.
    plat::headless::AddForeignWindow(RECT{0, 0, 600, 600}, RGB(0, 0, 200), 40);
    HWND hwnd = MakeShownWindow(100, 100);
    PaintClient(hwnd, RGB(255, 0, 0));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, 0x197);
    // Uncovered but not repainted yet: the screen still shows the window's last image.
    EXPECT_EQ(ReadThroughScreenDC(150, 150), RGB(255, 0, 0));
    // 39 ms is one short of the 40 ms delay and the old image must still show. The single
    // millisecond after it reaches the delay exactly.
    Sleep(39);
    EXPECT_EQ(ReadThroughScreenDC(150, 150), RGB(255, 0, 0));
    Sleep(1);
    EXPECT_EQ(ReadThroughScreenDC(150, 150), RGB(0, 0, 200));
    // Lies outside the foreign window, which ends at x 600, so the wallpaper shows there.
    EXPECT_EQ(ReadThroughScreenDC(700, 150), kWallpaper);
}

// A window that another window of the program stops covering is invalidated where it was
// covered, and the frame there is repainted: the uncovered part of the client area is the update
// region, whichever way the cover went. The cover itself gets nothing from its own going.
struct UncoverCase {
    const char* name;
    std::function<void(HWND under, HWND cover)> uncover;
};

// Gives the test framework a readable name for failure messages, since it cannot print a
// std::function usefully.
void PrintTo(const UncoverCase& c, std::ostream* os) {
    *os << c.name;
}

class Uncover : public UserTest, public ::testing::WithParamInterface<UncoverCase> {};

TEST_P(Uncover, InvalidatesTheUncoveredPart) {
    HWND under = MakeShownWindow(100, 100); // client 104..296 on the screen
    // Covers 250..350 by 240..340 on the screen. Less the client origin of 104 that starts at
    // (146, 136) in the lower window, and its far corner (246, 236) is cut to the client size of
    // 192.
    HWND cover = MakeShownWindow(250, 240, 100, 100);
    PaintClient(under, RGB(255, 0, 0));
    // Both windows start with nothing invalid and an empty message record, so that what is found
    // later comes from the uncovering alone.
    ValidateRect(under, nullptr);
    ValidateRect(cover, nullptr);
    received.clear();
    GetParam().uncover(under, cover);
    MSG msg;
    // PM_NOREMOVE leaves the paint undelivered, so the update region can still be examined before
    // DrainQueue has it handled.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // takes what the desktop reported
    RECT update;
    ASSERT_TRUE(GetUpdateRect(under, &update, FALSE));
    EXPECT_EQ(update.left, 146);
    EXPECT_EQ(update.top, 136);
    EXPECT_EQ(update.right, 192) << "the client area ends there";
    EXPECT_EQ(update.bottom, 192);
    // In the destroyed case the handle is no longer a window and has no update region to ask
    // about.
    if (IsWindow(cover)) {
        EXPECT_FALSE(GetUpdateRect(cover, &update, FALSE));
    }
    EXPECT_EQ(ScreenPixel(260, 250), RGB(255, 0, 0)) << "its last image shows meanwhile";
    DrainQueue();
    int paints = 0, frames = 0;
    for (const Received& r : received) {
        // Messages are counted for the lower window only, as the cover may receive its own while
        // the queue drains.
        paints += r.hwnd == under && r.message == WM_PAINT;
        frames += r.hwnd == under && r.message == WM_NCPAINT;
    }
    EXPECT_EQ(paints, 1);
    EXPECT_GE(frames, 1) << "the frame was uncovered too";
    EXPECT_FALSE(GetUpdateRect(under, &update, FALSE));
}

// The tests are numbered because the names contain spaces, which the framework does not accept in
// a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Uncover,
    ::testing::Values(UncoverCase{"hidden", [](HWND, HWND c) { ShowWindow(c, SW_HIDE); }},
                      UncoverCase{"moved away",
                                  [](HWND, HWND c) {
                                      SetWindowPos(c, nullptr, 600, 500, 0, 0,
                                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                                  }},
                      UncoverCase{"destroyed", [](HWND, HWND c) { DestroyWindow(c); }},
                      UncoverCase{"minimized", [](HWND, HWND c) { ShowWindow(c, SW_MINIMIZE); }},
                      UncoverCase{"raised over it",
                                  [](HWND u, HWND) {
                                      SetWindowPos(u, HWND_TOP, 0, 0, 0, 0,
                                                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                                  }}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(UserTest, AWindowMovingOverItselfUncoversNothingOfIt) {
    HWND hwnd = MakeShownWindow(100, 100);
    ValidateRect(hwnd, nullptr);
    // The new place overlaps the old one. The strip it leaves behind belongs to whatever lies
    // beneath, so the window itself has nothing to repaint.
    SetWindowPos(hwnd, nullptr, 130, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
}

TEST_F(UserTest, ShownWindowStartsWithThePixelsBeneathIt) {
    // A delay of 0 means the foreign window has its colour on the screen at once, ready to be
    // picked up.
    plat::headless::AddForeignWindow(RECT{0, 0, 600, 600}, RGB(0, 0, 200), 0);
    HWND hwnd = MakeWindow(100, 100);
    // Swallows the frame painting. The default handling would draw over the pixels at (100, 100)
    // that the test looks for.
    answers[WM_NCPAINT] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; };
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, 0x157);
    // Nothing painted it: frame and client show what lay beneath.
    EXPECT_EQ(ScreenPixel(100, 100), RGB(0, 0, 200));
    EXPECT_EQ(ScreenPixel(200, 200), RGB(0, 0, 200));
    // The pixels must be in the window's own surface as well, not merely visible on the screen, so
    // a program that reads its window DC finds them.
    HDC dc = GetWindowDC(hwnd);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 200));
    ReleaseDC(hwnd, dc);
}

TEST_F(UserTest, NotOutlinesOnTheScreenDrawOverWindowsAndUndoThemselves) {
    HWND hwnd = MakeShownWindow(100, 100);
    PaintClient(hwnd, RGB(255, 0, 0));
    // R2_NOT inverts what is already there, so drawing the same outline a second time brings the
    // old pixels back. The null brush keeps the interiors out of it, or they would be inverted
    // too.
    auto frame = [] {
        HDC screen = GetDC(nullptr);
        SetROP2(screen, R2_NOT);
        HGDIOBJ old = SelectObject(screen, GetStockObject(NULL_BRUSH));
        Rectangle(screen, 90, 90, 200, 200);
        Rectangle(screen, 110, 110, 180, 180);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
    };
    frame();
    // (150, 90) is on the outer rectangle's top edge, above the window, which starts at y 100.
    // (150, 110) is on the inner one's, over the window. The XOR flips all three colour channels.
    EXPECT_EQ(ScreenPixel(150, 90), kWallpaper ^ 0xFFFFFF);
    EXPECT_EQ(ScreenPixel(150, 110), RGB(0, 255, 255)); // over the window's red
    EXPECT_EQ(ScreenPixel(150, 150), RGB(255, 0, 0));   // inside untouched
    frame();
    EXPECT_EQ(ScreenPixel(150, 90), kWallpaper);
    EXPECT_EQ(ScreenPixel(150, 110), RGB(255, 0, 0));
}

TEST_F(UserTest, ScreenCopyOfTheAreaBehindAHiddenWindow) {
    // What the clock does: hide, wait, copy the screen behind it into a bitmap, show, paint.
    plat::headless::AddForeignWindow(RECT{0, 0, 400, 400}, RGB(10, 20, 30), 30);
    HWND hwnd = MakeShownWindow(100, 100);
    PaintClient(hwnd, RGB(255, 255, 0));
    HDC screen = GetDC(nullptr);
    HDC window = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, 16, 16);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, 0x197);
    // Longer than the foreign window's 30 ms delay. A copy taken sooner would catch the hidden
    // window's own yellow image, which is still on the screen.
    Sleep(60);
    // (104, 104) is where the client area begins, so the copied block goes back to client (0, 0)
    // in exact register. The pixel checked at the end, (110, 110), is client (6, 6) and within the
    // 16 x 16 block.
    BitBlt(memory, 0, 0, 16, 16, screen, 104, 104, SRCCOPY);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, 0x157);
    BitBlt(window, 0, 0, 16, 16, memory, 0, 0, SRCCOPY);
    // The bitmap has to be out of the DC before it is deleted, as GDI does not delete a bitmap
    // that is still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(hwnd, window);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(ScreenPixel(110, 110), RGB(10, 20, 30));
}

TEST_F(UserTest, TopmostWindowCoversTheOthers) {
    HWND low = MakeShownWindow(100, 100);
    PaintClient(low, RGB(255, 0, 0));
    HWND high = MakeShownWindow(150, 150);
    PaintClient(high, RGB(0, 255, 0));
    // The two windows overlap at (200, 200). SWP_NOREDRAW leaves the painted red in place while
    // the order changes.
    SetWindowPos(low, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
    EXPECT_EQ(ScreenPixel(200, 200), RGB(255, 0, 0));
    // HWND_TOP raises a window only within its own band, so an ordinary window stops below the
    // topmost ones.
    SetWindowPos(high, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(ScreenPixel(200, 200), RGB(255, 0, 0)); // still under the topmost band
}

TEST_F(UserTest, DCOfADestroyedWindowDrawsNothingAndCanBeReleased) {
    HWND hwnd = MakeShownWindow(100, 100);
    // The DC deliberately outlives its window. Drawing through it must have no effect, yet
    // ReleaseDC still has to report success.
    HDC dc = GetDC(hwnd);
    DestroyWindow(hwnd);
    RECT all{0, 0, 50, 50};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    // Would be client (6, 6), inside the filled square, so any drawing that got through would show
    // here as black.
    EXPECT_EQ(ScreenPixel(110, 110), kWallpaper);
}

TEST_F(UserTest, ResizingKeepsOpenDCsOnTheNewSurface) {
    HWND hwnd = MakeShownWindow(100, 100);
    HDC dc = GetDC(hwnd);
    SetWindowPos(hwnd, nullptr, 0, 0, 400, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The client area grows from 192 to 392, so this point exists only on the enlarged surface. On
    // the screen it is 104 + 350 = 454.
    SetPixel(dc, 350, 350, RGB(7, 7, 7));
    ReleaseDC(hwnd, dc);
    EXPECT_EQ(ScreenPixel(454, 454), RGB(7, 7, 7));
}

TEST_F(UserTest, ScreenSavesAsPng) {
    std::string path = ::testing::TempDir() + "/screen_test.png";
    ASSERT_TRUE(plat::headless::SaveScreenPng(path));
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    // The letters follow a leading non-text byte in a PNG signature, hence the offset of 1.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    std::remove(path.c_str());
    // A path that cannot be opened must give false from both functions, not end the program.
    EXPECT_FALSE(plat::headless::SaveScreenPng("/nonexistent-dir/x.png"));
    EXPECT_FALSE(plat::headless::LoadWallpaperPng("/nonexistent-dir/x.png"));
}

} // namespace

namespace {

// A memory bitmap's pixels, row by row, top-down.
std::vector<DWORD> PixelsOf(HDC dc, HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for the top row first. At 32 bits a pixel the rows need no padding,
    // so width times height DWORDs hold them exactly.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    return pixels;
}

} // namespace

// Raster operations that read the screen over a rectangle of many rows (a maximized clock's
// fast mode ANDs the screen into its pattern) give the same pixels as the same operations with
// a memory copy of the screen as their source, patterns still anchored at the DC's origin.
TEST_F(UserTest, ScreenSourceOperationsOverManyRowsMatchACopyOfTheScreen) {
    // A varied wallpaper makes a source read at the wrong offset visible, where a plain one would
    // give the same pixels anywhere.
    plat::headless::SetWallpaperPattern();
    // The operations combine the source with the destination, the pattern or both. PSDPxax works
    // out as P ^ (S & (D ^ P)): it keeps the destination where the source bit is 1 and takes the
    // pattern where it is 0.
    const struct {
        const char* name;
        DWORD rop;
    } kOperations[] = {
        {"SRCAND", SRCAND},       {"SRCINVERT", SRCINVERT}, {"SRCPAINT", SRCPAINT},
        {"MERGECOPY", MERGECOPY}, {"PSDPxax", 0x00B8074A},
    };
    constexpr int kWidth = 1001, kHeight = 743; // not a whole number of bands
    constexpr int kSourceX = 13, kSourceY = 25, kDestX = 3, kDestY = 5;
    HDC screen = GetDC(nullptr);
    HDC copyDC = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, kWidth, kHeight);
    HGDIOBJ oldCopy = SelectObject(copyDC, copy);
    // Taken once and never drawn on, so it serves all operations. Its (0, 0) holds the screen's
    // (kSourceX, kSourceY), which is why the memory variant below reads from 0, 0.
    BitBlt(copyDC, 0, 0, kWidth, kHeight, screen, kSourceX, kSourceY, SRCCOPY);
    const WORD kBits[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
    HBITMAP patternBits = CreateBitmap(8, 8, 1, 1, kBits);
    HBRUSH pattern = CreatePatternBrush(patternBits);
    for (const auto& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        std::vector<DWORD> results[2];
        // Pass 0 reads the memory copy and pass 1 the screen. All else is set up alike, so a
        // difference can come only from the source.
        for (int fromScreen = 0; fromScreen < 2; ++fromScreen) {
            HDC dc = CreateCompatibleDC(screen);
            // The 8 spare pixels leave a margin around the destination: 3 columns left and 5
            // right, 5 rows above and 3 below. The comparison includes it, so writing outside the
            // rectangle is caught.
            HBITMAP target = CreateCompatibleBitmap(screen, kWidth + 8, kHeight + 8);
            HGDIOBJ oldTarget = SelectObject(dc, target);
            // A varied destination: the screen at another place.
            BitBlt(dc, 0, 0, kWidth + 8, kHeight + 8, copyDC, 7, 11, SRCCOPY);
            // A monochrome pattern takes its two colours from the DC's text and background
            // colours. The DC is new in each pass, so they are set again.
            SetTextColor(dc, RGB(200, 40, 90));
            SetBkColor(dc, RGB(20, 160, 250));
            HGDIOBJ oldBrush = SelectObject(dc, pattern);
            if (fromScreen)
                BitBlt(dc, kDestX, kDestY, kWidth, kHeight, screen, kSourceX, kSourceY,
                       operation.rop);
            else
                BitBlt(dc, kDestX, kDestY, kWidth, kHeight, copyDC, 0, 0, operation.rop);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldTarget);
            results[fromScreen] = PixelsOf(dc, target, kWidth + 8, kHeight + 8);
            DeleteDC(dc);
            DeleteObject(target);
        }
        ASSERT_EQ(results[0].size(), results[1].size());
        // Counts all differing pixels but remembers only the first index. With rows 1009 wide,
        // index 2021 would be reported as x 3, y 2.
        size_t differing = 0, first = results[0].size();
        for (size_t i = 0; i < results[0].size(); ++i) {
            if (results[0][i] == results[1][i]) continue;
            if (differing++ == 0) first = i;
        }
        EXPECT_EQ(differing, 0u) << "first at x " << first % (kWidth + 8) << " y "
                                 << first / (kWidth + 8);
    }
    DeleteObject(pattern);
    DeleteObject(patternBits);
    SelectObject(copyDC, oldCopy);
    DeleteDC(copyDC);
    DeleteObject(copy);
    ReleaseDC(nullptr, screen);
}
