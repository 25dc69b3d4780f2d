// usage_scene.h: the clock on the headless desktop as a user drives it: a watchdog for modal
// loops that never end, a count of the window's WM_PAINT messages, the menu's marks read back,
// and the open menus and dialogs found on the screen.
#pragma once

#include "backdrop_desktop.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "menu/menu.h"

namespace usage {

namespace desk = plat::headless;

// WM_PAINT messages the clock's window procedure received since the count was hooked in.
inline int paintCount = 0;

inline LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) ++paintCount;
    return CallWindowProcA(MainWndProc, hwnd, message, wParam, lParam);
}

// A modal loop that never ends would keep the clock ticking in virtual time for ever: stop the
// case loudly instead.
inline void ArmWatchdog() {
    desk::Schedule(desk::Now() + 600000, [] {
        std::fprintf(stderr, "the case was still running after 600 s of virtual time\n");
        std::_Exit(1);
    });
}

// The visible windows of a class ("Vitrane2PopupMenu", "Vitrane2Dialog"), topmost first.
inline std::vector<HWND> VisibleWindowsOf(const char* className) {
    struct Search {
        const char* className;
        std::vector<HWND> found;
    } search{className, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            char name[64];
            GetClassNameA(window, name, sizeof name);
            if (std::string(name) == s->className && IsWindowVisible(window))
                s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
inline std::vector<HWND> OpenMenus() {
    return VisibleWindowsOf("Vitrane2PopupMenu");
}
inline std::vector<HWND> OpenDialogs() {
    return VisibleWindowsOf("Vitrane2Dialog");
}

// The screen point of a client point of a window.
inline POINT OnScreen(HWND window, POINT client) {
    ClientToScreen(window, &client);
    return client;
}

inline void TapKey(UINT vk, uint32_t modifiers = 0) {
    desk::Key(vk, true, modifiers);
    desk::Key(vk, false, modifiers);
}

// The popup menu's geometry in the classic look: a 3-pixel border, items 19 pixels high,
// separators 9.
constexpr int kMenuBorder = 3;
constexpr int kMenuItemHeight = 19;
constexpr int kMenuSeparatorHeight = 9;

// The screen centre of the item at `position` of an open menu window whose items have the
// separators at `separators` (positions).
inline POINT MenuItemCenter(HWND menuWindow, int position, std::initializer_list<int> separators) {
    RECT frame;
    GetWindowRect(menuWindow, &frame);
    auto isSeparator = [&](int i) {
        for (int s : separators)
            if (s == i) return true;
        return false;
    };
    int y = frame.top + kMenuBorder;
    for (int i = 0; i < position; ++i) y += isSeparator(i) ? kMenuSeparatorHeight : kMenuItemHeight;
    const int height = isSeparator(position) ? kMenuSeparatorHeight : kMenuItemHeight;
    return POINT{(frame.left + frame.right) / 2, y + height / 2};
}
// Separator positions of the top level and of the view submenu.
constexpr std::initializer_list<int> kTopSeparators = {3, 7, 11};
constexpr std::initializer_list<int> kViewSeparators = {5};

} // namespace usage

class UsageScene : public ClockDesktopTest {
  protected:
    void SetUp() override {
        ClockDesktopTest::SetUp();
        usage::ArmWatchdog();
    }
    // Starts the clock as ClockDesktopTest does and counts its paints from then on.
    HWND StartCounted(DWORD state, int wait = 60, const char* pos = nullptr) {
        Start(state, wait, pos);
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(usage::CountingProc));
        usage::paintCount = 0;
        return hwnd;
    }
    // A command as the menu delivers it: posted, then the loop runs.
    void Command(UINT id, uint32_t runMs = 400) {
        PostMessageA(hwnd, WM_COMMAND, id, 0);
        usage::desk::RunFor(runMs);
    }
    // The marks of an item by command id, and of an item of a submenu by position.
    static UINT Marks(UINT id) { return GetMenuState(popupMenu, id, MF_BYCOMMAND); }
    static UINT MarksAt(int submenu, int position) {
        return GetMenuState(GetSubMenu(popupMenu, submenu), position, MF_BYPOSITION);
    }
    static bool Checked(UINT id) { return (Marks(id) & MF_CHECKED) != 0; }
    static bool Grayed(UINT id) { return (Marks(id) & MF_GRAYED) != 0; }
    static bool Radio(UINT id) { return (Marks(id) & MFT_RADIOCHECK) != 0; }

    // The clock area's top-left pixel (outside the dial) now, and what a fresh capture over a
    // plain wallpaper of `color` would show there in the current state.
    COLORREF BackdropPixel() const {
        const RECT area = ClockArea();
        return ClientPixel(area.left + 3, area.top + 3);
    }
    COLORREF FreshBackdropOver(COLORREF color) const {
        if (IsRealMode(settings.state))
            return scene::Tinted(color, settings.state, settings.realColor);
        return color & FastFilterAt(3, 3);
    }
    // What the fast pattern lets through at a point of the clock area.
    static COLORREF FastFilterAt(int x, int y) {
        const DWORD state = settings.state;
        COLORREF foreground = ((state & ST_FAST_RED) ? 0x0000FF : 0) |
                              ((state & ST_FAST_GREEN) ? 0x00FF00 : 0) |
                              ((state & ST_FAST_BLUE) ? 0xFF0000 : 0);
        if (foreground == 0) foreground = 0xFFFFFF;
        const COLORREF background = (state & ST_FAST_LIGHT)  ? 0xFFFFFF
                                    : (state & ST_FAST_DARK) ? 0x000000
                                                             : foreground;
        return (x + y) % 2 == 0 ? foreground : background;
    }
};
