// user_fixture.h: helpers of the window-layer tests: a fresh headless desktop, and a window
// class whose procedure records every message it receives and lets a test answer some of them.
#pragma once

#include <windows.h>
#include <platform/headless.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Process-wide, like a window procedure's own records; each test runs in its own process.
inline std::vector<Received> received;
inline std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> answers;

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back({hwnd, message, wParam, lParam});
    auto it = answers.find(message);
    if (it != answers.end()) return it->second(hwnd, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The clock's kind of window: a captionless popup with a thick frame.
constexpr DWORD kClockStyle =
    WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

class UserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::headless::Reset();
        plat::headless::SetWallpaperColor(kWallpaper);
        received.clear();
        answers.clear();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "Recording";
        ASSERT_NE(RegisterClassExA(&wc), 0);
        wc.style = 0;
        wc.lpszClassName = "NoDoubleClicks";
        ASSERT_NE(RegisterClassExA(&wc), 0);
    }

    // A hidden 200 × 200 clock-style window at (x, y).
    HWND MakeWindow(int x = 100, int y = 100, int w = 200, int h = 200,
                    const char* cls = "Recording", DWORD style = kClockStyle, DWORD exStyle = 0) {
        HWND hwnd = CreateWindowExA(exStyle, cls, "Test", style, x, y, w, h, nullptr, nullptr,
                                    nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        return hwnd;
    }

    HWND MakeShownWindow(int x = 100, int y = 100, int w = 200, int h = 200) {
        HWND hwnd = MakeWindow(x, y, w, h);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
        DrainQueue();
        received.clear();
        return hwnd;
    }

    // Dispatches everything that is waiting now, without letting virtual time pass.
    static void DrainQueue() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // The messages received so far, restricted to `interesting`, in order.
    static std::vector<UINT> Sequence(const std::vector<UINT>& interesting) {
        std::vector<UINT> out;
        for (const Received& r : received) {
            for (UINT m : interesting) {
                if (r.message == m) out.push_back(m);
            }
        }
        return out;
    }

    static int Count(UINT message) {
        int n = 0;
        for (const Received& r : received) n += r.message == message;
        return n;
    }

    static constexpr COLORREF kWallpaper = RGB(0, 128, 128);
};

// Paints the client area with one colour through GetDC.
inline void PaintClient(HWND hwnd, COLORREF color) {
    HDC dc = GetDC(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
}
