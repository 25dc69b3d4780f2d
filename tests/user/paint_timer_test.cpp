// Paint and timer scheduling: posted messages before WM_PAINT before WM_TIMER, update regions,
// the repaint that hides and shows its own window, timers on virtual time.
#include "user_fixture.h"

#include <platform/driver.h>

namespace {

// Takes one message off the queue, dispatches it and returns its number, or WM_NULL when nothing
// is ready. Dispatching matters: a WM_PAINT that is taken but never handled leaves the update
// region in place and would be produced again.
UINT NextMessage() {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return WM_NULL;
    DispatchMessageA(&msg);
    return msg.message;
}

TEST_F(UserTest, PostedComeBeforePaintAndPaintBeforeTimer) {
    HWND hwnd = MakeShownWindow();
    answers[WM_PAINT] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
        ValidateRect(h, nullptr);
        return 0;
    };
    // The three sources are made ready in the reverse of the expected order, so a queue that
    // simply went by arrival would fail.
    SetTimer(hwnd, 1, 100, nullptr);
    plat::headless::Advance(150); // the timer is due
    InvalidateRect(hwnd, nullptr, FALSE);
    PostMessageA(hwnd, WM_USER, 0, 0);
    EXPECT_EQ(NextMessage(), static_cast<UINT>(WM_USER));
    EXPECT_EQ(NextMessage(), static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(NextMessage(), static_cast<UINT>(WM_TIMER));
    // The clock stands still between these calls, so the 100 ms timer has no second tick due yet.
    EXPECT_EQ(NextMessage(), static_cast<UINT>(WM_NULL));
}

TEST_F(UserTest, PaintIsOnlyProducedForAVisibleWindowWithAnUpdateRegion) {
    HWND hwnd = MakeWindow();
    InvalidateRect(hwnd, nullptr, FALSE);
    EXPECT_EQ(NextMessage(), static_cast<UINT>(WM_NULL)); // hidden: no paint
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_EQ(NextMessage(), static_cast<UINT>(WM_PAINT));
    // The default handling validates, so no second paint follows.
    EXPECT_EQ(NextMessage(), static_cast<UINT>(WM_NULL));
}

// The update region stays inside the client area: a window that shrinks keeps only what still
// lies in it, a minimized window (no client area) nothing, so it gets no WM_PAINT (as on Wine).
TEST_F(UserTest, ShrinkingOrMinimizingClipsTheUpdateRegion) {
    HWND hwnd = MakeShownWindow(); // 200 x 200, client 192 x 192
    ValidateRect(hwnd, nullptr);
    // The frame takes 8 pixels of the width, so a window 168 wide has a client area 160 wide. The
    // right edge is cut from 190 to 160, while the bottom at 60 lies well inside and stays.
    RECT part{150, 20, 190, 60};
    InvalidateRect(hwnd, &part, FALSE);
    // SWP_NOREDRAW keeps the resize from invalidating anything itself, so what remains can only
    // come from the rectangle above.
    SetWindowPos(hwnd, nullptr, 0, 0, 168, 168, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update.left, 150);
    EXPECT_EQ(update.right, 160) << "cut at the new client width";
    EXPECT_EQ(update.bottom, 60);

    InvalidateRect(hwnd, nullptr, FALSE);
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    // Forgets earlier messages, so that the count covers only what arrives while the window is
    // minimized.
    received.clear();
    DrainQueue();
    EXPECT_EQ(Count(WM_PAINT), 0);
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE)) << "restored: painted whole again";
}

TEST_F(UserTest, RepaintThatHidesShowsAndValidatesGetsNoSecondPaint) {
    HWND hwnd = MakeShownWindow();
    // Both SetWindowPos calls in the paint handler lead here, so the window is wholly invalid
    // again after each of them.
    answers[WM_WINDOWPOSCHANGED] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    };
    answers[WM_NCPAINT] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; };
    answers[WM_PAINT] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
        SetWindowPos(h, nullptr, 0, 0, 0, 0, 0x197);
        Sleep(60);
        SetWindowPos(h, nullptr, 0, 0, 0, 0, 0x157);
        // This has to come last: validating before the second SetWindowPos would leave the region
        // it raises, and a second WM_PAINT would follow.
        ValidateRect(h, nullptr);
        return 0;
    };
    InvalidateRect(hwnd, nullptr, FALSE);
    EXPECT_EQ(NextMessage(), static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(NextMessage(), static_cast<UINT>(WM_NULL));
    EXPECT_EQ(Count(WM_PAINT), 1);
}

TEST_F(UserTest, BeginPaintValidatesSoPaintsRaisedInsideAreKeptForLater) {
    HWND hwnd = MakeShownWindow();
    answers[WM_PAINT] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        // Limits the extra invalidation to the first paint. Repeating it in each paint would keep
        // the window invalid, and the final WM_NULL would never be reached.
        static bool once = false;
        if (!once) {
            once = true;
            InvalidateRect(h, nullptr, FALSE); // arrives after BeginPaint: kept
        }
        EndPaint(h, &ps);
        return 0;
    };
    InvalidateRect(hwnd, nullptr, FALSE);
    EXPECT_EQ(NextMessage(), static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(NextMessage(), static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(NextMessage(), static_cast<UINT>(WM_NULL));
}

TEST_F(UserTest, UpdateWindowPaintsAtOnceOnlyWhenSomethingIsInvalid) {
    HWND hwnd = MakeShownWindow();
    // Nothing is invalid after MakeShownWindow, so this call must send no paint at all.
    UpdateWindow(hwnd);
    EXPECT_EQ(Count(WM_PAINT), 0);
    RECT part{10, 10, 20, 20};
    InvalidateRect(hwnd, &part, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &part));
    // UpdateWindow sends WM_PAINT straight to the window procedure, so the count has changed by
    // the time it returns, without a message loop.
    UpdateWindow(hwnd);
    EXPECT_EQ(Count(WM_PAINT), 1);
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
}

// All three rectangles are in client coordinates. The update region is held to a single rectangle,
// so remaining is the invalid part less the validated part only where that difference is itself a
// rectangle.
struct ValidateCase {
    RECT invalid;
    RECT validate;
    RECT remaining;
};

class ValidatePart : public UserTest, public ::testing::WithParamInterface<ValidateCase> {};

TEST_P(ValidatePart, LeavesTheRest) {
    const ValidateCase& c = GetParam();
    HWND hwnd = MakeShownWindow();
    InvalidateRect(hwnd, &c.invalid, FALSE);
    ValidateRect(hwnd, &c.validate);
    RECT update;
    // The result is not checked because some cases expect an empty region. The rectangle is then
    // all zeros, which is what those cases list as remaining.
    GetUpdateRect(hwnd, &update, FALSE);
    EXPECT_TRUE(EqualRect(&update, &c.remaining))
        << update.left << "," << update.top << "," << update.right << "," << update.bottom;
}

// A strip that spans a whole side can be cut off: validating rows 0 to 40 of a 100 x 100 region
// leaves rows 40 to 100. In the last case the empty validate rectangle removes nothing, so only
// the clipping from 400 to 192 shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidatePart,
    ::testing::Values(ValidateCase{{0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 0, 0}},
                      ValidateCase{{0, 0, 100, 100}, {-5, -5, 500, 500}, {0, 0, 0, 0}},
                      ValidateCase{{0, 0, 100, 100}, {0, 0, 100, 40}, {0, 40, 100, 100}},
                      ValidateCase{{0, 0, 100, 100}, {60, 0, 100, 100}, {0, 0, 60, 100}},
                      // A hole in the middle cannot be cut from a rectangle: all stays.
                      ValidateCase{{0, 0, 100, 100}, {40, 40, 60, 60}, {0, 0, 100, 100}},
                      // Invalidation is clipped to the client area (192 × 192).
                      ValidateCase{{150, 150, 400, 400}, {0, 0, 0, 0}, {150, 150, 192, 192}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(UserTest, ThousandTimerTicksRunOnVirtualTime) {
    HWND hwnd = MakeShownWindow();
    int ticks = 0;
    answers[WM_TIMER] = [&](HWND, WPARAM id, LPARAM) -> LRESULT {
        EXPECT_EQ(id, 1u);
        ++ticks;
        return 0;
    };
    ASSERT_EQ(SetTimer(hwnd, 1, 1000, nullptr), 1u);
    uint64_t start = plat::headless::Now();
    // The thousandth tick falls at 1,000,000 ms and the next at 1,001,000 ms. Stopping 500 ms past
    // the former keeps the count off a boundary.
    plat::headless::RunFor(1000 * 1000 + 500);
    EXPECT_EQ(ticks, 1000);
    EXPECT_EQ(plat::headless::Now() - start, 1000u * 1000u + 500u);
}

TEST_F(UserTest, ALateTickIsNotMadeUp) {
    HWND hwnd = MakeShownWindow();
    SetTimer(hwnd, 1, 1000, nullptr);
    // Advance moves the clock without dispatching, so ticks fall due at 1000, 2000 and so on to
    // 5000 while nobody collects them. They merge into one pending WM_TIMER.
    plat::headless::Advance(5500); // the program was busy for five intervals
    int ticks = 0;
    answers[WM_TIMER] = [&](HWND, WPARAM, LPARAM) -> LRESULT { return ++ticks, 0; };
    DrainQueue();
    EXPECT_EQ(ticks, 1);
    // The late tick is handled at 5500 ms, so the next is due at 6500 ms: 999 ms more reaches
    // 6499, and the 2 ms after that reach 6501.
    plat::headless::RunFor(999); // the next one comes a full interval after the late one
    EXPECT_EQ(ticks, 1);
    plat::headless::RunFor(2);
    EXPECT_EQ(ticks, 2);
}

TEST_F(UserTest, SetTimerFailsWhenTheDesktopHasNoTimers) {
    HWND hwnd = MakeWindow();
    plat::headless::SetTimerCapacity(1);
    EXPECT_EQ(SetTimer(hwnd, 1, 1000, nullptr), 1u);
    EXPECT_EQ(SetTimer(hwnd, 1, 500, nullptr), 1u); // replacing the same timer needs none
    // The only slot is held by timer 1, and SetTimer reports failure as 0. Killing timer 1 frees
    // the slot, so the same request succeeds below.
    EXPECT_EQ(SetTimer(hwnd, 2, 1000, nullptr), 0u);
    EXPECT_TRUE(KillTimer(hwnd, 1));
    EXPECT_FALSE(KillTimer(hwnd, 1));
    EXPECT_EQ(SetTimer(hwnd, 2, 1000, nullptr), 2u);
    plat::headless::SetTimerCapacity(0);
    EXPECT_EQ(SetTimer(hwnd, 3, 1000, nullptr), 0u);
}

TEST_F(UserTest, TimersOfADestroyedWindowStop) {
    HWND hwnd = MakeShownWindow();
    SetTimer(hwnd, 1, 100, nullptr);
    DestroyWindow(hwnd);
    received.clear();
    // The quit ends the loop after 1000 ms, time enough for ten ticks of a surviving timer.
    // Without it GetMessageA would have nothing left to wait for.
    plat::headless::Schedule(plat::headless::Now() + 1000, [] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    EXPECT_EQ(Count(WM_TIMER), 0);
}

TEST_F(UserTest, SleepAdvancesVirtualTimeAtOnce) {
    const plat::Driver& driver = plat::ActiveDriver();
    uint32_t before = driver.tickCount();
    Sleep(60000);
    // 60000 ms is one minute, which takes the desktop's clock from 10:08:30 to 10:09:30.
    EXPECT_EQ(driver.tickCount() - before, 60000u);
    plat::LocalTime now{};
    driver.localTime(&now);
    // The desktop starts at 1999-07-17 10:08:30, a Saturday.
    EXPECT_EQ(now.year, 1999);
    EXPECT_EQ(now.month, 7);
    EXPECT_EQ(now.day, 17);
    EXPECT_EQ(now.dayOfWeek, 6);
    EXPECT_EQ(now.hour, 10);
    EXPECT_EQ(now.minute, 9);
    EXPECT_EQ(now.second, 30);
}

TEST_F(UserTest, LocalTimeCrossesMidnightAndTheTickCountWraps) {
    plat::headless::SetLocalTime(1999, 12, 31, 23, 59, 59);
    // The tick count and the local time are set separately but advance together. 1500 ms carries
    // the count past zero to 500, and the clock from 23:59:59.000 to 00:00:00.500.
    plat::headless::SetTickCount(0xFFFFFC18u); // 1000 ms before the wrap
    Sleep(1500);
    const plat::Driver& driver = plat::ActiveDriver();
    EXPECT_EQ(driver.tickCount(), 500u);
    plat::LocalTime now{};
    driver.localTime(&now);
    EXPECT_EQ(now.year, 2000);
    EXPECT_EQ(now.month, 1);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.dayOfWeek, 6); // 2000-01-01 was a Saturday
    EXPECT_EQ(now.second, 0);
    EXPECT_EQ(now.millisecond, 500);
}

} // namespace

namespace {

// With no message, timer or scheduled action pending, virtual time has nothing to advance to, so
// the wait must abort instead of hanging. EXPECT_DEATH runs the block in a child process and
// matches the text against its error output.
TEST_F(UserTest, WaitingWithNothingToWaitForFailsLoudly) {
    EXPECT_DEATH(
        {
            MSG msg;
            GetMessageA(&msg, nullptr, 0, 0);
        },
        "would wait forever");
}

} // namespace
