// The entry sequence run whole on the headless desktop: the first show command from the loaded
// word, the first full repaint before the loop, the exit code, and the path without a timer.
#include "clock_window.h"

#include <platform/headless.h>

#include "clock/clock.h"

namespace {

using EntrySequence = ClockWindowTest;

TEST_F(EntrySequence, ShowsAsTheLoadedWordSaysAndEndsWithZeroWhenClosed) {
    struct Case {
        const char* name;
        DWORD state;
        int showCommand;
        bool minimized, maximized;
    };
    const Case cases[] = {
        {"neither bit: the command passed", ST_DEFAULT, SW_SHOWNORMAL, false, false},
        {"maximized", ST_DEFAULT | ST_MAXIMIZED, SW_SHOWNORMAL, false, true},
        {"minimized", ST_DEFAULT | ST_MINIMIZED, SW_SHOWNORMAL, true, false},
        {"both bits: minimized wins", ST_DEFAULT | ST_MINIMIZED | ST_MAXIMIZED, SW_SHOWNORMAL, true,
         false},
        {"neither bit, started minimized by the caller", ST_DEFAULT, SW_SHOWMINIMIZED, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings = Settings();
        WriteIni("[Vitrane2]\nstate=" + std::to_string(c.state) + "\n");
        bool checked = false;
        // Runs once the loop waits, that is after ShowWindow and the first WM_PAINT.
        plat::headless::Schedule(plat::headless::Now() + 1500, [&] {
            HWND window = FindWindowA(APP_NAME, APP_NAME);
            ASSERT_NE(window, (HWND)NULL);
            EXPECT_TRUE(IsWindowVisible(window));
            EXPECT_EQ(IsIconic(window) != FALSE, c.minimized);
            EXPECT_EQ(IsZoomed(window) != FALSE, c.maximized);
            if (!c.minimized) {
                EXPECT_NE(faceBackground, (HBITMAP)NULL) << "no full repaint before the loop";
            }
            RECT update;
            EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
            checked = true;
            plat::headless::RequestClose(window);
        });
        EXPECT_EQ(WinMain(NULL, NULL, const_cast<LPSTR>(""), c.showCommand), 0);
        EXPECT_TRUE(checked);
        EXPECT_EQ(FindWindowA(APP_NAME, APP_NAME), (HWND)NULL) << "the window outlived the loop";
    }
}

TEST_F(EntrySequence, WithoutATimerTheWindowIsNeverShownAndTheExitCodeIsZero) {
    plat::headless::SetTimerCapacity(0);
    // Should the warning box wait for an answer, these keys answer it.
    plat::headless::Key(VK_RETURN, true, 0, plat::headless::Now() + 100);
    plat::headless::Key(VK_RETURN, false, 0, plat::headless::Now() + 110);
    // Should a loop run after all, this ends it, and the checks below fail instead of waiting.
    plat::headless::Schedule(plat::headless::Now() + 5000, [] {
        if (HWND window = FindWindowA(APP_NAME, APP_NAME)) plat::headless::RequestClose(window);
    });
    EXPECT_EQ(WinMain(NULL, NULL, const_cast<LPSTR>(""), SW_SHOWNORMAL), 0);
    hwnd = FindWindowA(APP_NAME, APP_NAME);
    ASSERT_NE(hwnd, (HWND)NULL) << "created, and neither shown nor destroyed";
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(plat::headless::IsShown(hwnd));
    EXPECT_EQ(faceBackground, (HBITMAP)NULL) << "no repaint ran";
}

} // namespace
