// Layered windows: a WS_EX_LAYERED window shows only the pictures UpdateLayeredWindow gives it,
// premultiplied and blended over what lies beneath; a dirty rectangle updates that part alone;
// clearing the style shows the window's own pixels again. DIB sections hand their pixels out
// top-down or bottom-up. A screen that cannot be read fails copies the Win32 way.
#include "user_fixture.h"

#include <cstring>

namespace {

using plat::headless::ScreenPixel;

// A 32-bit DIB section of the given size: height < 0 top-down, > 0 bottom-up.
HBITMAP MakeSection(int width, int height, DWORD** bits) {
    BITMAPINFO info;
    // Cleared first, so the header fields not set below are zero.
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Receives the address of the pixels. They belong to the bitmap, so the pointer handed out
    // through bits is good only until the bitmap is deleted.
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    *bits = static_cast<DWORD*>(memory);
    // The caller owns the bitmap and must delete it, after selecting it out of any DC that holds
    // it.
    return bitmap;
}

// Hands the window a picture of one premultiplied pixel value everywhere (`dirty` optional).
BOOL ShowPlainPicture(HWND hwnd, DWORD argb, const RECT* dirty = nullptr, int size = 200) {
    DWORD* bits = nullptr;
    // A negative height asks for top-down rows. For a plain colour the row order makes no
    // difference, but the section must be size × size for the fill below.
    HBITMAP picture = MakeSection(size, -size, &bits);
    for (int i = 0; i < size * size; ++i) bits[i] = argb;
    HDC dc = CreateCompatibleDC(nullptr);
    // The previous bitmap is kept and selected back before the clean-up, because a bitmap still
    // selected into a DC cannot be deleted.
    HGDIOBJ kept = SelectObject(dc, picture);
    POINT source = {0, 0};
    SIZE extent = {size, size};
    // A constant alpha of 255 adds no fading of its own, so the alpha in each pixel alone decides
    // the blend. AC_SRC_ALPHA expects the colours already multiplied by it.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The null destination point leaves the window where it is. The extent gives its size, and
    // dirty limits which part of the picture is taken over; null means all of it.
    UPDATELAYEREDWINDOWINFO info{sizeof info, nullptr, nullptr, &extent,   dc,
                                 &source,     0,       &blend,  ULW_ALPHA, dirty};
    // The result is held so that the DC and bitmap are released on failure too; some callers
    // expect a refusal.
    const BOOL done = UpdateLayeredWindowIndirect(hwnd, &info);
    SelectObject(dc, kept);
    DeleteDC(dc);
    DeleteObject(picture);
    return done;
}

// s + beneath * (255 - a) / 255, rounded, per channel.
COLORREF Blended(DWORD argb, COLORREF beneath) {
    const int a = int(argb >> 24);
    // The source is added as it stands because it is premultiplied; only what lies beneath is
    // scaled. Adding 127 before dividing rounds: for alpha 128, s = 128 and d = 255 this gives 128
    // + (32385 + 127) / 255 = 128 + 127 = 255.
    auto channel = [&](int s, int d) { return s + (d * (255 - a) + 127) / 255; };
    // The pixel holds red in bits 16 to 23 while a COLORREF holds it in the lowest byte, so each
    // channel is picked out and RGB puts them back in the other order.
    return RGB(channel((argb >> 16) & 0xFF, GetRValue(beneath)),
               channel((argb >> 8) & 0xFF, GetGValue(beneath)),
               channel(argb & 0xFF, GetBValue(beneath)));
}

TEST_F(UserTest, LayeredWindowShowsNothingUntilItsFirstPictureThenBlends) {
    HWND hwnd = MakeWindow(100, 100, 200, 200, "Recording", kClockStyle, WS_EX_LAYERED);
    EXPECT_TRUE(GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    PaintClient(hwnd, RGB(255, 0, 0)); // a layered window's DC draws off the screen
    DrainQueue();
    EXPECT_TRUE(plat::headless::IsLayered(hwnd));
    // Neither the shown window nor the red just painted may reach the screen: without a picture,
    // the wallpaper is what is seen.
    EXPECT_EQ(ScreenPixel(150, 150), kWallpaper);
    const DWORD halfRed = 0x80800000; // alpha 128, red 128, premultiplied
    ASSERT_TRUE(ShowPlainPicture(hwnd, halfRed));
    EXPECT_EQ(ScreenPixel(150, 150), Blended(halfRed, kWallpaper));
    EXPECT_EQ(ScreenPixel(100, 100), Blended(halfRed, kWallpaper)); // the frame too
    // (300, 300) is the first point past the 200 × 200 window at (100, 100), so the picture must
    // not spill there.
    EXPECT_EQ(ScreenPixel(300, 300), kWallpaper);
    // Hiding and showing keeps the picture.
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_EQ(ScreenPixel(150, 150), kWallpaper);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    EXPECT_EQ(ScreenPixel(150, 150), Blended(halfRed, kWallpaper));
}

TEST_F(UserTest, DirtyRectangleUpdatesThatPartAlone) {
    HWND hwnd = MakeWindow(100, 100, 200, 200, "Recording", kClockStyle, WS_EX_LAYERED);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    ASSERT_TRUE(ShowPlainPicture(hwnd, 0xFF0000FF)); // opaque blue
    // Window coordinates with exclusive right and bottom: on the screen it covers 110 to 119 in
    // both directions. Hence 119 turns green while 109 and 120 stay blue.
    const RECT dirty = {10, 10, 20, 20};
    // The source picture is green all over, so any green outside the rectangle would show that the
    // limit was ignored.
    ASSERT_TRUE(ShowPlainPicture(hwnd, 0xFF00FF00, &dirty)); // green, only there
    EXPECT_EQ(ScreenPixel(110, 110), RGB(0, 255, 0));
    EXPECT_EQ(ScreenPixel(119, 119), RGB(0, 255, 0));
    EXPECT_EQ(ScreenPixel(120, 120), RGB(0, 0, 255));
    EXPECT_EQ(ScreenPixel(109, 110), RGB(0, 0, 255));
}

TEST_F(UserTest, StyleSetAndClearedAtRunTime) {
    HWND hwnd = MakeShownWindow(100, 100);
    PaintClient(hwnd, RGB(255, 0, 0));
    EXPECT_FALSE(ShowPlainPicture(hwnd, 0xFF0000FF)) << "not layered yet";
    const LONG style = GetWindowLongA(hwnd, GWL_EXSTYLE);
    SetWindowLongA(hwnd, GWL_EXSTYLE, style | WS_EX_LAYERED);
    EXPECT_TRUE(plat::headless::IsLayered(hwnd));
    // The red that was on the screen goes as soon as the style is set, before any picture has been
    // supplied.
    EXPECT_EQ(ScreenPixel(150, 150), kWallpaper);
    ASSERT_TRUE(ShowPlainPicture(hwnd, 0xFF0000FF));
    EXPECT_EQ(ScreenPixel(150, 150), RGB(0, 0, 255));
    RECT before;
    GetWindowRect(hwnd, &before);
    // Writes back the saved style, so the layered bit is the one difference. The window must come
    // back with its earlier pixels, rectangle and visibility.
    SetWindowLongA(hwnd, GWL_EXSTYLE, style);
    EXPECT_FALSE(plat::headless::IsLayered(hwnd));
    EXPECT_EQ(ScreenPixel(150, 150), RGB(255, 0, 0)) << "its own pixels again";
    RECT after;
    GetWindowRect(hwnd, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

// Each refused request has one fault of its own. The accepted one stands last because it resizes
// the window, which the earlier cases need at 200 × 200.
TEST_F(UserTest, UpdateLayeredWindowRefusesBadRequests) {
    HWND hwnd = MakeWindow(100, 100, 200, 200, "Recording", kClockStyle, WS_EX_LAYERED);
    DWORD* bits = nullptr;
    HBITMAP small = MakeSection(150, -150, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, small);
    POINT source = {0, 0};
    SIZE size = {200, 200};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_FALSE(
        UpdateLayeredWindow(hwnd, nullptr, nullptr, &size, dc, &source, 0, &blend, ULW_ALPHA))
        << "the source is smaller than the window";
    SIZE other = {150, 150};
    // The 150 × 150 source fits this size, so the refusal comes from ULW_EX_NORESIZE: the window
    // is still 200 × 200 and may not change.
    EXPECT_FALSE(UpdateLayeredWindow(hwnd, nullptr, nullptr, &other, dc, &source, 0, &blend,
                                     ULW_ALPHA | ULW_EX_NORESIZE));
    EXPECT_FALSE(
        UpdateLayeredWindow(hwnd, nullptr, nullptr, &other, dc, &source, 0, nullptr, ULW_ALPHA))
        << "ULW_ALPHA without a blend function";
    EXPECT_TRUE(
        UpdateLayeredWindow(hwnd, nullptr, nullptr, &other, dc, &source, 0, &blend, ULW_ALPHA))
        << "a new size with a source that fits";
    RECT rect;
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.right - rect.left, 150);
    // The bitmap is still selected here, so the DC has to go first to let the bitmap be deleted.
    DeleteDC(dc);
    DeleteObject(small);
}

// GDI counts y from the top whatever the memory layout, so the test writes on one side and reads
// on the other: once through the DC and once through the bits.
TEST_F(UserTest, DibSectionsKeepTopDownAndBottomUpRows) {
    for (int height : {-3, 3}) {
        DWORD* bits = nullptr;
        HBITMAP section = MakeSection(4, height, &bits);
        ASSERT_NE(section, nullptr);
        ASSERT_NE(bits, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ kept = SelectObject(dc, section);
        SetPixel(dc, 1, 0, RGB(10, 20, 30)); // the top row
        // With three rows, the top one is row 0 in top-down memory and row 2 in bottom-up. Pixel
        // (1, 0) is therefore bits[1] or bits[9].
        const int topRow = height < 0 ? 0 : 2;
        // The mask drops the high byte, which is no part of the colour. 10, 20, 30 in hexadecimal
        // are 0A, 14, 1E.
        EXPECT_EQ(bits[topRow * 4 + 1] & 0xFFFFFF, 0x0A141Eu) << "height " << height;
        // 2 - topRow is the opposite end of the section: bits[11] in top-down memory, bits[3] in
        // bottom-up. Both must read back as point (3, 2).
        bits[(2 - topRow) * 4 + 3] = 0x00010203; // the bottom row, last pixel
        EXPECT_EQ(GetPixel(dc, 3, 2), RGB(1, 2, 3)) << "height " << height;
        // Copies within the section go through the same rows.
        BitBlt(dc, 0, 1, 4, 1, dc, 0, 0, SRCCOPY);
        EXPECT_EQ(GetPixel(dc, 1, 1), RGB(10, 20, 30)) << "height " << height;
        SelectObject(dc, kept);
        DeleteDC(dc);
        DeleteObject(section);
    }
    BITMAPINFO bad{};
    bad.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bad.bmiHeader.biWidth = 4;
    bad.bmiHeader.biHeight = 4;
    bad.bmiHeader.biPlanes = 1;
    bad.bmiHeader.biBitCount = 24;
    // Starts as a non-null address, so the null check at the end proves that the failing call
    // cleared it.
    void* memory = &bad;
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &memory, nullptr, 0), nullptr);
    EXPECT_EQ(memory, nullptr);
}

TEST_F(UserTest, UnreadableScreenFailsCopiesAndSaysSoThroughCaps) {
    HDC screen = GetDC(nullptr);
    // The readable screen is checked first, so the failures further down can be put down to the
    // two switches.
    EXPECT_NE(GetPixel(screen, 5, 5), CLR_INVALID);
    EXPECT_TRUE(GetDeviceCaps(screen, SHADEBLENDCAPS) & SB_PIXEL_ALPHA);
    ReleaseDC(nullptr, screen);

    plat::headless::SetScreenReadable(false);
    plat::headless::SetCompositing(false);
    screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 5, 5), CLR_INVALID);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    SelectObject(memory, bitmap);
    // The copy must report failure rather than succeed with made-up pixels, so that a caller can
    // tell it has no picture of the screen.
    EXPECT_FALSE(BitBlt(memory, 0, 0, 8, 8, screen, 0, 0, SRCCOPY));
    EXPECT_EQ(GetDeviceCaps(screen, SHADEBLENDCAPS), SB_NONE);
    // Deleting the DC first frees the bitmap that is still selected into it.
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
}

} // namespace
