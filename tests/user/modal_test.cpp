// The nested modal loop that menus and dialogs run: it keeps every window's timers and paints
// going, disables the owner for its time, and hands a quit message back to the outer loop.
#include "user_fixture.h"

#include "../../platform/user/user_private.h"

namespace {

// ModalProc is a plain callback with no access to the fixture, so the stop flag and the tick count
// live at namespace scope.
bool modalDone = false;
int modalTicks = 0;

LRESULT CALLBACK ModalProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        // The third tick raises the flag that RunModalLoop was handed. With a 1000 ms timer that
        // ends the loop after about 3000 ms of virtual time.
        if (++modalTicks == 3) modalDone = true;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class ModalLoop : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        // These outlive a single test. A flag left true by an earlier test would satisfy the
        // loop's end condition before any tick.
        modalDone = false;
        modalTicks = 0;
        ASSERT_NE(plat::user::RegisterInternalClass("LayerModal", ModalProc, 0, nullptr,
                                                    plat::NativeKind::Dialog),
                  0);
        owner = MakeShownWindow();
        modal = CreateWindowExA(0, "LayerModal", "Modal", WS_POPUP | WS_CAPTION, 300, 300, 100, 100,
                                owner, nullptr, nullptr, nullptr);
        ASSERT_NE(modal, nullptr);
    }
    HWND owner = nullptr;
    HWND modal = nullptr;
};

TEST_F(ModalLoop, KeepsTheOwnersTimersAndPaintsRunning) {
    SetTimer(owner, 1, 100, nullptr);
    SetTimer(modal, 1, 1000, nullptr);
    // Without the ValidateRect the update region would stay, and WM_PAINT would keep coming ahead
    // of the timers, which rank below it.
    answers[WM_PAINT] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
        ValidateRect(h, nullptr);
        return 0;
    };
    answers[WM_TIMER] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
        InvalidateRect(h, nullptr, FALSE); // each tick asks for a repaint
        return 0;
    };
    bool wasEnabled = plat::user::DisableOwner(owner);
    EXPECT_TRUE(wasEnabled);
    EXPECT_FALSE(IsWindowEnabled(owner));
    ShowWindow(modal, SW_SHOWNORMAL);
    EXPECT_TRUE(plat::user::RunModalLoop(modalDone));
    plat::user::RestoreOwner(owner, wasEnabled);
    EXPECT_EQ(modalTicks, 3);
    EXPECT_GE(Count(WM_TIMER), 29); // 3 s of 100 ms ticks, give or take the last one
    // A tick invalidates once, and the resulting paint outranks the following tick, so the two
    // counts stay in step.
    EXPECT_EQ(Count(WM_PAINT), Count(WM_TIMER));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(ModalLoop, OwnerThatWasDisabledStaysDisabled) {
    EnableWindow(owner, FALSE);
    // The returned state is what RestoreOwner goes by: false here means the owner was disabled
    // beforehand and must not be enabled afterwards.
    bool wasEnabled = plat::user::DisableOwner(owner);
    EXPECT_FALSE(wasEnabled);
    plat::user::RestoreOwner(owner, wasEnabled);
    EXPECT_FALSE(IsWindowEnabled(owner));
}

TEST_F(ModalLoop, QuitEndsTheNestedLoopAndReachesTheOuterOne) {
    // No timer is set here, so modalDone stays false and the quit alone can end the loop. The
    // outer GetMessageA must still see it, exit code 4 included.
    plat::headless::Schedule(plat::headless::Now() + 50, [] { PostQuitMessage(4); });
    EXPECT_FALSE(plat::user::RunModalLoop(modalDone));
    MSG msg;
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 4u);
}

TEST_F(ModalLoop, OwnedWindowsStayAboveTheirOwnerAndGoWithIt) {
    ShowWindow(modal, SW_SHOWNORMAL);
    HWND other = MakeShownWindow(500, 500);
    EXPECT_EQ(plat::headless::StackPosition(other), 0);
    // Position 0 is the top. Raising the owner lifts its owned window too, so the order becomes
    // modal, owner, other.
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(plat::headless::StackPosition(modal), 0);
    EXPECT_EQ(plat::headless::StackPosition(owner), 1);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(modal));
}

} // namespace
