// backdrop_desktop.h: the clock's window on a fresh headless desktop over a known wallpaper (a
// tiled 256 × 256 picture whose every pixel differs from its neighbours, so an image shifted by
// one pixel shows), with the tint rules written out independently of the clock's own code.
#pragma once

#include "clock_window.h"

#include <platform/headless.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backdrop/backdrop.h"
#include "clock/clock.h"

namespace scene {

namespace desk = plat::headless;

// The wallpaper's colour at a screen point.
inline COLORREF NoiseAt(int x, int y) {
    uint32_t h = uint32_t(x & 255) * 0x9E3779B1u ^ uint32_t(y & 255) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0xC2B2AE3Du;
    h ^= h >> 13;
    return h & 0xFFFFFF;
}

inline bool WriteNoisePng(const std::string& path) {
    std::vector<uint8_t> rgb(256 * 256 * 3);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const COLORREF c = NoiseAt(x, y);
            uint8_t* p = &rgb[(y * 256 + x) * 3];
            p[0] = GetRValue(c);
            p[1] = GetGValue(c);
            p[2] = GetBValue(c);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 256;
    image.height = 256;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// Real A and Real B on one pixel, channel by channel, as the user is promised.
inline COLORREF Multiply(COLORREF pixel, COLORREF tint) {
    return RGB(GetRValue(pixel) * GetRValue(tint) / 255, GetGValue(pixel) * GetGValue(tint) / 255,
               GetBValue(pixel) * GetBValue(tint) / 255);
}
inline COLORREF Average(COLORREF pixel, COLORREF tint) {
    return RGB((GetRValue(pixel) + GetRValue(tint)) / 2, (GetGValue(pixel) + GetGValue(tint)) / 2,
               (GetBValue(pixel) + GetBValue(tint)) / 2);
}
inline COLORREF Tinted(COLORREF pixel, DWORD state, COLORREF tint) {
    if (state & ST_REAL_A) return Multiply(pixel, tint);
    if (state & ST_REAL_B) return Average(pixel, tint);
    return pixel;
}

inline std::string Hex(COLORREF c) {
    char text[16];
    snprintf(text, sizeof text, "0x%06lX", (unsigned long)c);
    return text;
}

} // namespace scene

class ClockDesktopTest : public ClockWindowTest {
  protected:
    void SetUp() override {
        ClockWindowTest::SetUp();
        scene::desk::Reset();
        wallpaperFile = iniFile + ".wallpaper.png";
        ASSERT_TRUE(scene::WriteNoisePng(wallpaperFile));
        ASSERT_TRUE(scene::desk::LoadWallpaperPng(wallpaperFile));
    }
    void TearDown() override {
        if (other && IsWindow(other)) DestroyWindow(other);
        ClockWindowTest::TearDown();
        DeleteFileA(wallpaperFile.c_str());
    }

    // Starts the clock with this state word and wait as the entry sequence does (without the
    // one-second timer, so the screen holds still) and lets the first repaint happen.
    HWND Start(DWORD state, int wait = 60, const char* pos = nullptr) {
        std::string text =
            "[Vitrane2]\nstate=" + std::to_string(state) + "\nwait=" + std::to_string(wait) + "\n";
        if (pos) text += std::string("pos=") + pos + "\n";
        WriteIni(text);
        Create();
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
        scene::desk::RunFor(10);
        return hwnd;
    }

    // A second, plain window of the program far from the clock, to take the activation.
    HWND OpenOtherWindow() {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "SceneOther";
        RegisterClassExA(&windowClass);
        other = CreateWindowExA(0, "SceneOther", "other", WS_POPUP, 700, 500, 100, 100, NULL, NULL,
                                NULL, NULL);
        ShowWindow(other, SW_SHOWNORMAL);
        scene::desk::RunFor(10);
        return other;
    }

    COLORREF ClientPixel(int x, int y) const {
        POINT p = {x, y};
        ClientToScreen(hwnd, &p);
        return scene::desk::ScreenPixel(p.x, p.y);
    }
    COLORREF WallpaperBehind(int x, int y) const {
        POINT p = {x, y};
        ClientToScreen(hwnd, &p);
        return scene::NoiseAt(p.x, p.y);
    }
    RECT ClockArea() const {
        RECT area;
        GetClockRect(hwnd, area);
        return area;
    }
    bool WmPaintPending() const {
        MSG msg;
        return PeekMessageA(&msg, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE) != FALSE;
    }

    std::string wallpaperFile;
    HWND other = NULL;
};
