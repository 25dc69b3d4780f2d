// Message order and re-entrancy: what creating, SetWindowPos, ShowWindow and DestroyWindow send,
// in order, and that windows destroyed inside their own messages harm nobody.
#include "user_fixture.h"

namespace {

// The filter for Sequence in the order tests: messages not listed here are ignored and may come in
// between. Adding one means extending the expected list of every case in which it arrives.
const std::vector<UINT> kWindowMessages = {
    WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_ACTIVATEAPP,
    WM_NCACTIVATE, WM_ACTIVATE,          WM_SETFOCUS,      WM_NCPAINT,
    WM_ERASEBKGND, WM_WINDOWPOSCHANGED,  WM_MOVE,          WM_SIZE,
    WM_KILLFOCUS};

// Leaves place, size and stacking alone, so that a case using it tests the show, hide and redraw
// flags by themselves.
constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;

// One SetWindowPos call and the exact messages it must send. An empty rect goes with flags that
// ignore it.
struct PosCase {
    const char* name;
    bool startVisible;
    UINT flags;
    RECT rect; // used unless the flags say SWP_NOMOVE / SWP_NOSIZE
    std::vector<UINT> expected;
};

class SetWindowPosOrder : public UserTest, public ::testing::WithParamInterface<PosCase> {};

// The exact comparison catches extra messages as well as missing ones: hiding a hidden window must
// stop after WM_WINDOWPOSCHANGING.
TEST_P(SetWindowPosOrder, SendsInOrder) {
    const PosCase& c = GetParam();
    HWND hwnd = c.startVisible ? MakeShownWindow() : MakeWindow();
    // Drops what creating and showing the window sent, so that the call below stands alone in the
    // log.
    received.clear();
    // The case holds edges while SetWindowPos wants a size, so {10, 20, 310, 220} becomes a 300 ×
    // 200 window at (10, 20).
    SetWindowPos(hwnd, nullptr, c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                 c.rect.bottom - c.rect.top, c.flags);
    EXPECT_EQ(Sequence(kWindowMessages), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetWindowPosOrder,
    ::testing::Values(
        PosCase{"capture hide (0x197)",
                true,
                SWP_NOCOPYBITS | SWP_HIDEWINDOW | SWP_NOACTIVATE | kKeep,
                {},
                {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
        PosCase{"capture show (0x157)",
                false,
                SWP_NOCOPYBITS | SWP_SHOWWINDOW | SWP_NOACTIVATE | kKeep,
                {},
                {WM_WINDOWPOSCHANGING, WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED}},
        PosCase{"show that activates",
                false,
                SWP_SHOWWINDOW | kKeep,
                {},
                {WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                 WM_NCPAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED}},
        PosCase{"show without redraw paints nothing",
                false,
                SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOREDRAW | kKeep,
                {},
                {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
        PosCase{"hide of a hidden window changes nothing",
                false,
                SWP_HIDEWINDOW | SWP_NOACTIVATE | kKeep,
                {},
                {WM_WINDOWPOSCHANGING}},
        PosCase{"move and size while hidden, no redraw",
                false,
                SWP_NOZORDER | SWP_NOREDRAW,
                {10, 20, 310, 220},
                {WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}},
        PosCase{"size while visible repaints the frame",
                true,
                SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE,
                {0, 0, 250, 250},
                {WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_NCPAINT, WM_ERASEBKGND,
                 WM_WINDOWPOSCHANGED, WM_SIZE}},
        PosCase{"move only asks no min/max",
                true,
                SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE,
                {50, 60, 0, 0},
                {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// CW_USEDEFAULT places and sizes overlapped windows only: a pop-up asking for a default place
// is created at (0, 0), whatever the work area, and one asking for a default size is empty (as
// documented, and as Wine does). A later move to (10, 10) is then a real move, with its
// WM_WINDOWPOSCHANGED and WM_MOVE. The overlapped window's cascade place is the layer's own.
struct DefaultPlaceCase {
    const char* name;
    DWORD style;
    int width; // CW_USEDEFAULT or a width; the height is 100 or the default with it
    RECT expected;
    std::vector<UINT> moveTo10x10;
};

// GoogleTest finds this by its name and prints the case name in a failure in place of the raw
// bytes of the record.
void PrintTo(const DefaultPlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class DefaultPlace : public UserTest, public ::testing::WithParamInterface<DefaultPlaceCase> {};

TEST_P(DefaultPlace, IsZeroForPopupsAndTheCascadeForOverlappedWindows) {
    const DefaultPlaceCase& c = GetParam();
    // The top of 30 separates the two rules: a pop-up stays at y = 0 in spite of it, while an
    // overlapped window is placed from the work area's corner, at 30 + 10 = 40.
    plat::headless::SetWorkArea(RECT{0, 30, 1024, 768}); // a panel at the top
    HWND hwnd = CreateWindowExA(0, "Recording", "Test", c.style, CW_USEDEFAULT, CW_USEDEFAULT,
                                c.width, c.width == CW_USEDEFAULT ? CW_USEDEFAULT : 100, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    RECT r;
    GetWindowRect(hwnd, &r);
    // The overlapped window of default size expects 768 × 553, which is three quarters of the 1024
    // × 738 work area, rounded down.
    EXPECT_EQ(r.left, c.expected.left) << c.name;
    EXPECT_EQ(r.top, c.expected.top) << c.name;
    EXPECT_EQ(r.right, c.expected.right) << c.name;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    received.clear();
    // SWP_NOSIZE keeps whatever size creation gave, even the empty one. The overlapped windows
    // already have x = 10, so for them just y changes, and that must still count as a move.
    SetWindowPos(hwnd, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Sequence(kWindowMessages), c.moveTo10x10) << c.name;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 10) << c.name;
    EXPECT_EQ(r.top, 10) << c.name;
}

// Shared by all the cases. It has no WM_GETMINMAXINFO, even for the thick-framed styles, because a
// move alone does not ask for limits.
const std::vector<UINT> kMove = {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE};

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultPlace,
    ::testing::Values(
        DefaultPlaceCase{"popup", WS_POPUP, 200, {0, 0, 200, 100}, kMove},
        DefaultPlaceCase{"clock style", kClockStyle, 200, {0, 0, 200, 100}, kMove},
        DefaultPlaceCase{"popup of default size", WS_POPUP, CW_USEDEFAULT, {0, 0, 0, 0}, kMove},
        DefaultPlaceCase{
            "overlapped", WS_OVERLAPPED | WS_THICKFRAME, 200, {10, 40, 210, 140}, kMove},
        DefaultPlaceCase{"overlapped of default size",
                         WS_OVERLAPPED,
                         CW_USEDEFAULT,
                         {10, 40, 10 + 768, 40 + 553},
                         kMove}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The limits are asked for before WM_NCCREATE, so a window procedure can get WM_GETMINMAXINFO
// before its own set-up has run. WM_SIZE precedes WM_MOVE here, the reverse of the order
// SetWindowPos uses.
TEST_F(UserTest, CreateSendsItsMessagesBeforeReturning) {
    HWND hwnd = MakeWindow();
    EXPECT_EQ(Sequence({WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(received.back().hwnd, hwnd);
    // Creation alone leaves the window hidden; showing it is a step of its own.
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(UserTest, CreateBoundsTheFirstSizeByMinMaxInfo) {
    answers[WM_GETMINMAXINFO] = [](HWND, WPARAM, LPARAM l) -> LRESULT {
        // Changes one field and leaves the others as the sender filled them. The requested 200 ×
        // 200 then becomes 150 × 120 before the window is first seen, with its corner still at
        // (10, 20).
        reinterpret_cast<MINMAXINFO*>(l)->ptMaxTrackSize = POINT{150, 120};
        return 0;
    };
    HWND hwnd = MakeWindow(10, 20, 200, 200);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 120);
}

TEST_F(UserTest, CreateFailsWhenWmCreateAnswersMinusOne) {
    // -1 from WM_CREATE refuses the window. The caller gets null, yet the half-made window is
    // still taken down with one WM_DESTROY, so the program can release what it had set up.
    answers[WM_CREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; };
    HWND hwnd = CreateWindowExA(0, "Recording", "x", kClockStyle, 0, 0, 50, 50, nullptr, nullptr,
                                nullptr, nullptr);
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(Count(WM_DESTROY), 1);
}

TEST_F(UserTest, ShowWindowSendsShowWindowFirstAndActivates) {
    HWND hwnd = MakeWindow();
    received.clear();
    // ShowWindow returns whether the window was visible before, not whether the call worked, so
    // the first call gives false and the repeat gives true.
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNORMAL)); // it was hidden
    // WM_SHOWWINDOW heads the list, which is the difference from the SetWindowPos case that shows
    // and activates. Activation is complete before the frame and background are painted.
    std::vector<UINT> expected = {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP,
                                  WM_NCACTIVATE, WM_ACTIVATE,          WM_SETFOCUS,
                                  WM_NCPAINT,    WM_ERASEBKGND,        WM_WINDOWPOSCHANGED};
    EXPECT_EQ(Sequence(kWindowMessages), expected);
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_TRUE(ShowWindow(hwnd, SW_SHOWNORMAL)); // now it was visible
}

TEST_F(UserTest, HideAndShowKeepPlaceStackingAndActivation) {
    HWND other = MakeShownWindow(400, 100);
    HWND hwnd = MakeShownWindow();
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
    // Makes the lower window the active one, so that a show which wrongly activated would be
    // noticed. The topmost window keeps its place above it.
    SetActiveWindow(other);
    RECT before;
    GetWindowRect(hwnd, &before);
    received.clear();
    // 0x197 and 0x157 are the flag sets spelled out in the first two PosCase entries: hide and
    // show without activating, moving, sizing or restacking.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, 0x197);
    EXPECT_FALSE(plat::headless::IsShown(hwnd));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, 0x157);
    RECT after;
    GetWindowRect(hwnd, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_TRUE(plat::headless::IsShown(hwnd));
    EXPECT_TRUE(plat::headless::IsTopmost(hwnd));
    EXPECT_EQ(plat::headless::StackPosition(hwnd), 0);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(Count(WM_ACTIVATE), 0);
}

TEST_F(UserTest, SetWindowPosInsideWindowPosChangedIsReentrant) {
    HWND hwnd = MakeWindow();
    int depth = 0, deepest = 0;
    answers[WM_WINDOWPOSCHANGED] = [&](HWND h, WPARAM, LPARAM l) -> LRESULT {
        ++depth;
        // Records how deeply the handler was nested. A layer that put off the inner call until the
        // outer one had ended would give 1 here and fail the check for 2.
        deepest = std::max(deepest, depth);
        auto* pos = reinterpret_cast<WINDOWPOS*>(l);
        // Without this test the nested hide would enter the branch again and hide without end. Its
        // flags lack SWP_SHOWWINDOW, so the nesting stops at two.
        if (pos->flags & SWP_SHOWWINDOW) {
            // Hide again from inside the show: the nested call completes first.
            SetWindowPos(h, nullptr, 0, 0, 0, 0, 0x197);
        }
        --depth;
        return 0;
    };
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, 0x157);
    EXPECT_EQ(deepest, 2);
    // The inner hide is the last change made. The outer show must not write its visible state back
    // once the handler has returned.
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(Count(WM_WINDOWPOSCHANGED), 2);
}

TEST_F(UserTest, DefaultCloseDestroysAndDestroyIsTheLastWord) {
    HWND hwnd = MakeShownWindow();
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    // WM_NCDESTROY closes the list: a program may free its per-window data there, so nothing among
    // these messages may follow it.
    std::vector<UINT> tail = Sequence({WM_CLOSE, WM_DESTROY, WM_NCDESTROY});
    EXPECT_EQ(tail, (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    // The window was hidden before it went: the sequence had a hide.
    EXPECT_EQ(Count(WM_WINDOWPOSCHANGED), 1);
}

// Destroying a window from inside each message a sender waits on must leave the sender safe
// (AddressSanitizer catches a use of the freed record).
class DestroyInside : public UserTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(DestroyInside, SenderSurvives) {
    UINT trigger = GetParam();
    HWND hwnd = MakeWindow();
    // The handler takes the window away while the sender is still in the middle of its call. The
    // sender must look the handle up again afterwards and not go on with a record it had kept.
    answers[trigger] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
        DestroyWindow(h);
        return 0;
    };
    // This call moves, sizes, shows and activates, which reaches most of the triggers. The
    // maximize and UpdateWindow cover the rest, and run against a dead handle if the window has
    // already gone.
    SetWindowPos(hwnd, nullptr, 10, 10, 300, 300, SWP_SHOWWINDOW);
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    UpdateWindow(hwnd);
    // Also proves that the trigger arrived: had its message not been sent, the window would still
    // exist.
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 0);
    EXPECT_FALSE(SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, kKeep));
}

INSTANTIATE_TEST_SUITE_P(Messages, DestroyInside,
                         ::testing::Values(WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO, WM_NCACTIVATE,
                                           WM_ACTIVATE, WM_NCPAINT, WM_ERASEBKGND,
                                           WM_WINDOWPOSCHANGED, WM_PAINT),
                         [](const auto& info) { return "message" + std::to_string(info.param); });

// GetUpdateRect with erasing sends WM_ERASEBKGND itself; a window that destroys itself there
// leaves the caller with a stale handle and nothing else.
TEST_F(UserTest, GetUpdateRectSurvivesAWindowDestroyedWhileErasing) {
    HWND hwnd = MakeShownWindow();
    InvalidateRect(hwnd, nullptr, TRUE);
    // Set after the window is shown, because showing erases the background too and would destroy
    // the window before the call under test.
    answers[WM_ERASEBKGND] = [](HWND h, WPARAM, LPARAM) -> LRESULT {
        DestroyWindow(h);
        return 1;
    };
    RECT update;
    // True although the window no longer exists on return: there was an area to update when the
    // call was made. The repeat at the end finds a stale handle and gives false.
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, TRUE));
    EXPECT_EQ(Count(WM_ERASEBKGND), 1);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, TRUE));
}

TEST_F(UserTest, MessagesPostedToADestroyedWindowAreDropped) {
    HWND hwnd = MakeWindow();
    PostMessageA(hwnd, WM_USER + 1, 0, 0);
    DestroyWindow(hwnd);
    // Clears what the destruction sent, so the empty log at the end speaks for the posted messages
    // alone.
    received.clear();
    MSG msg;
    // The message was queued while the window still lived; destroying the window must remove it
    // from the queue as well as refuse later posts.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER + 2, 0, 0));
    EXPECT_TRUE(received.empty());
}

TEST_F(UserTest, QuitEndsGetMessageAfterPostedMessages) {
    HWND hwnd = MakeWindow();
    PostMessageA(hwnd, WM_USER, 0, 0);
    PostQuitMessage(7);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    // GetMessageA returns zero for WM_QUIT, which ends a usual message loop. The record is still
    // filled in, so the exit code 7 can be read from wParam.
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(UserTest, EndSessionSendsEndSessionToEveryWindowAndExitsZero) {
    // The block runs in a child process, since ending the session exits the program. The parent
    // cannot see the child's log, so the handler writes to stderr and the two expected lines stand
    // for the two windows.
    EXPECT_EXIT(
        {
            HWND a = MakeShownWindow();
            HWND b = MakeShownWindow(400, 100);
            (void)a;
            (void)b;
            answers[WM_ENDSESSION] = [](HWND, WPARAM w, LPARAM) -> LRESULT {
                // TRUE in wParam means the session really is ending; an end that was called off
                // would carry FALSE and must not count.
                if (w == TRUE) std::fputs("endsession\n", stderr);
                return 0;
            };
            plat::headless::EndSession();
            plat::headless::RunFor(100);
            std::exit(3); // not reached
        },
        ::testing::ExitedWithCode(0), "endsession\nendsession");
}

} // namespace
