// menu_fixture.h: an owner window on a fresh headless desktop that records the commands,
// timer ticks and paints it receives, for the menu and dialog tests.
#pragma once

#include <gtest/gtest.h>
#include <platform/headless.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct OwnerLog {
    std::vector<WPARAM> commands; // wParam of every WM_COMMAND
    int timerTicks = 0;
    int paints = 0;
};

inline OwnerLog* ownerLog = nullptr;

inline LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        ownerLog->commands.push_back(wParam);
        return 0;
    case WM_TIMER:
        ++ownerLog->timerTicks;
        return 0;
    case WM_PAINT: {
        ++ownerLog->paints;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

class OwnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::headless::Reset();
        plat::headless::SetWallpaperColor(RGB(0, 128, 128));
        ownerLog = &log;
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "MenuTestOwner";
        RegisterClassExA(&wc);
        owner = CreateWindowExA(0, "MenuTestOwner", "Owner", WS_POPUP | WS_VISIBLE, 100, 100, 300,
                                200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(owner);
        UpdateWindow(owner);
        // A modal loop that never ends would otherwise run out of things to wait for, and the
        // desktop would end the session with status 0: fail loudly instead.
        plat::headless::Schedule(plat::headless::Now() + 600000, [] {
            std::fprintf(stderr, "a menu or dialog was still open after 600 s of virtual time\n");
            std::_Exit(1);
        });
    }
    void TearDown() override {
        if (IsWindow(owner)) DestroyWindow(owner);
        ownerLog = nullptr;
    }

    // Pumps the owner's messages that are due now (the posted WM_COMMAND among them).
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    OwnerLog log;
    HWND owner = nullptr;
};

// Virtual times for scheduled input, a step apart so each arrives on its own.
inline uint64_t At(int step) {
    return plat::headless::Now() + 50 * static_cast<uint64_t>(step);
}

// The popup windows of an open menu, topmost (deepest) first.
inline std::vector<HWND> OpenMenuWindows() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            char name[64];
            GetClassNameA(hwnd, name, sizeof name);
            if (std::string(name) == "Vitrane2PopupMenu" && IsWindowVisible(hwnd))
                reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

inline RECT WindowRectOf(HWND hwnd) {
    RECT r{0, 0, 0, 0};
    GetWindowRect(hwnd, &r);
    return r;
}

// The dialog windows on the screen (about box, message box, colour dialog), topmost first.
inline std::vector<HWND> OpenDialogs() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            char name[64];
            GetClassNameA(hwnd, name, sizeof name);
            if (std::string(name) == "Vitrane2Dialog" && IsWindowVisible(hwnd))
                reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The screen point of a client point of a window.
inline POINT OnScreen(HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    return client;
}

inline void Press(UINT vk, uint32_t modifiers = 0) {
    plat::headless::Key(vk, true, modifiers);
    plat::headless::Key(vk, false, modifiers);
}
