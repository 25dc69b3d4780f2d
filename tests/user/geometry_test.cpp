// Geometry: client area of the thick frame, hit codes on every edge and corner, size bounds of
// WM_GETMINMAXINFO, maximize / minimize / restore with the normal rectangle kept, the topmost
// band, metrics and bad handles.
#include "user_fixture.h"

namespace {

// One point to probe and the hit code it must give. Points may lie just outside the window: x = -1
// and x = 200 both expect HTNOWHERE, which pins the right edge as exclusive.
struct HitCase {
    int x, y; // window coordinates of a 200 × 200 window
    LRESULT code;
};

class HitCodes : public UserTest, public ::testing::WithParamInterface<HitCase> {};

// Sends WM_NCHITTEST straight to the window, with no mouse event involved, so a failure points at
// the hit-test arithmetic and not at input delivery.
TEST_P(HitCodes, OnTheClassicFrame) {
    const HitCase& c = GetParam();
    HWND hwnd = MakeWindow(100, 100);
    // WM_NCHITTEST takes screen coordinates, so the window's origin is added: case {21, 0} asks
    // about (121, 100). With the origin at 100, even x = -1 becomes 99 and fits the packed word
    // without a sign.
    LPARAM at = MAKELPARAM(100 + c.x, 100 + c.y);
    EXPECT_EQ(SendMessageA(hwnd, WM_NCHITTEST, 0, at), c.code) << c.x << "," << c.y;
}

// Frame 4 pixels; corner zones reach 22 pixels (SM_CXSIZE + SM_CXFRAME) along each edge.
INSTANTIATE_TEST_SUITE_P(
    EveryEdgeAndCorner, HitCodes,
    ::testing::Values(
        HitCase{0, 0, HTTOPLEFT}, HitCase{21, 0, HTTOPLEFT}, HitCase{0, 21, HTTOPLEFT},
        HitCase{3, 3, HTTOPLEFT}, HitCase{22, 0, HTTOP}, HitCase{177, 3, HTTOP},
        HitCase{178, 0, HTTOPRIGHT}, HitCase{199, 21, HTTOPRIGHT}, HitCase{0, 22, HTLEFT},
        HitCase{3, 177, HTLEFT}, HitCase{196, 22, HTRIGHT}, HitCase{199, 177, HTRIGHT},
        HitCase{0, 178, HTBOTTOMLEFT}, HitCase{21, 199, HTBOTTOMLEFT}, HitCase{22, 196, HTBOTTOM},
        HitCase{177, 199, HTBOTTOM}, HitCase{178, 199, HTBOTTOMRIGHT},
        HitCase{199, 178, HTBOTTOMRIGHT}, HitCase{4, 4, HTCLIENT}, HitCase{195, 195, HTCLIENT},
        HitCase{4, 100, HTCLIENT}, HitCase{100, 195, HTCLIENT}, HitCase{100, 100, HTCLIENT},
        HitCase{200, 100, HTNOWHERE}, HitCase{-1, 100, HTNOWHERE}, HitCase{100, 200, HTNOWHERE}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores. Adding 1 keeps the coordinate
        // -1 from putting a minus sign in the name: {-1, 100} becomes at_0_101.
        return "at_" + std::to_string(info.param.x + 1) + "_" + std::to_string(info.param.y + 1);
    });

// The frame takes 4 pixels on each side, so 200 - 4 - 4 leaves 192, and the client origin lies at
// (100 + 4, 50 + 4) on the screen.
TEST_F(UserTest, ThickFramePopupOf200HasA192ClientArea) {
    HWND hwnd = MakeWindow(100, 50);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 192);
    EXPECT_EQ(client.bottom, 192);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    EXPECT_EQ(origin.x, 104);
    EXPECT_EQ(origin.y, 54);
    // A point outside the client area must survive the round trip: (-10, -20) becomes (94, 34) on
    // the screen and comes back unclamped.
    POINT back{-10, -20};
    ClientToScreen(hwnd, &back);
    ScreenToClient(hwnd, &back);
    EXPECT_EQ(back.x, -10);
    EXPECT_EQ(back.y, -20);
}

// Limits as the clock answers them on a 1024 × 740 work area: at least 20 × 20, at most the
// work area, maximized at its corner.
LRESULT AnswerClockLimits(HWND, WPARAM, LPARAM l) {
    // The lParam points at the sender's own record. The limits are written in place, and the
    // sender reads them after this returns.
    auto* info = reinterpret_cast<MINMAXINFO*>(l);
    // The ptMax pair governs maximizing and the track pair governs ordinary sizing. The Placement
    // tests lean on the first, MinMaxBounds on the second, so both must stay at 1024 × 740 for the
    // expected rectangles to hold.
    info->ptMaxSize = POINT{1024, 740};
    info->ptMaxPosition = POINT{0, 0};
    info->ptMinTrackSize = POINT{20, 20};
    info->ptMaxTrackSize = POINT{1024, 740};
    return 0;
}

// A requested size and the size the window must end up with under the limits of AnswerClockLimits.
struct BoundCase {
    int cx, cy;
    int expectCx, expectCy;
};

class MinMaxBounds : public UserTest, public ::testing::WithParamInterface<BoundCase> {};

// Width and height are bounded independently: 20 × 2000 becomes 20 × 740, and 5000 × 19 becomes
// 1024 × 20. The size gives way while the left top corner stays where it was asked for.
TEST_P(MinMaxBounds, KeepLeftTopAndBoundTheSize) {
    const BoundCase& c = GetParam();
    // Installed before the window is made, because creation already sends WM_GETMINMAXINFO.
    answers[WM_GETMINMAXINFO] = AnswerClockLimits;
    HWND hwnd = MakeWindow();
    // The left of -30 lies off the work area on purpose: the limits bound the size and must not
    // pull the position back in. SWP_NOZORDER makes the null insert-after handle irrelevant.
    SetWindowPos(hwnd, nullptr, -30, 40, c.cx, c.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, -30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, c.expectCx);
    EXPECT_EQ(r.bottom - r.top, c.expectCy);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MinMaxBounds,
                         ::testing::Values(BoundCase{300, 250, 300, 250}, BoundCase{5, 5, 20, 20},
                                           BoundCase{20, 2000, 20, 740},
                                           BoundCase{5000, 19, 1024, 20},
                                           BoundCase{1024, 740, 1024, 740}),
                         [](const auto& info) {
                             // The requested size alone is unique among the cases, so it is enough
                             // to name them, as in 5000x19.
                             return std::to_string(info.param.cx) + "x" +
                                    std::to_string(info.param.cy);
                         });

// Without WS_THICKFRAME a 5 × 5 window keeps its size, and the count of zero proves the window was
// not even asked for limits, rather than asked and left alone.
TEST_F(UserTest, WindowWithoutThickFrameIsNotBounded) {
    HWND hwnd = MakeWindow(0, 0, 5, 5, "Recording", WS_POPUP);
    RECT r;
    GetWindowRect(hwnd, &r);
    // The window starts at x = 0, so its right edge equals its width.
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(Count(WM_GETMINMAXINFO), 0);
}

// Gives each placement test the same start: a 1024 × 740 work area, limits that match it, and a
// shown 200 × 200 window whose normal rectangle is kNormal.
class Placement : public UserTest {
  protected:
    // The work area and the limits must be in place before the window is made, since creation asks
    // for the limits.
    void SetUp() override {
        UserTest::SetUp();
        plat::headless::SetWorkArea(RECT{0, 0, 1024, 740});
        answers[WM_GETMINMAXINFO] = AnswerClockLimits;
        hwnd = MakeShownWindow(10, 10, 200, 200);
    }
    // Reads the rectangle the window would return to, whatever its present state. The result is in
    // workspace coordinates, which equal screen coordinates while the work area starts at (0, 0);
    // NormalRectIsInWorkspaceCoordinates covers the other case.
    RECT Normal() {
        WINDOWPLACEMENT wp{};
        // The length must be filled in first: a record with a wrong length is refused, as
        // BadHandlesGiveTheDocumentedFailureValues checks with 40.
        wp.length = sizeof wp;
        EXPECT_TRUE(GetWindowPlacement(hwnd, &wp));
        return wp.rcNormalPosition;
    }
    // Gives the current state as a show command, so that a maximized and a minimized window can be
    // told apart through the placement record as well as through IsZoomed and IsIconic.
    UINT ShowCmd() {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        GetWindowPlacement(hwnd, &wp);
        return wp.showCmd;
    }
    HWND hwnd = nullptr;
    // Left 10 plus width 200 gives the exclusive right edge 210, and likewise for the bottom. It
    // must match the window made in SetUp.
    const RECT kNormal{10, 10, 210, 210};
};

TEST_F(Placement, MaximizeFillsWhatMinMaxInfoAnswersAndKeepsTheNormalRect) {
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    RECT r;
    GetWindowRect(hwnd, &r);
    const RECT workArea{0, 0, 1024, 740};
    EXPECT_TRUE(EqualRect(&r, &workArea));
    EXPECT_TRUE(IsZoomed(hwnd));
    EXPECT_TRUE(plat::headless::IsMaximized(hwnd)); // the desktop is told, not only resized
    // The normal rectangle is read while the window is still maximized. Had maximizing overwritten
    // it, the restore below would have nowhere to return to.
    RECT normal = Normal();
    EXPECT_TRUE(EqualRect(&normal, &kNormal));
    EXPECT_EQ(ShowCmd(), static_cast<UINT>(SW_SHOWMAXIMIZED));
    ShowWindow(hwnd, SW_RESTORE);
    GetWindowRect(hwnd, &r);
    EXPECT_TRUE(EqualRect(&r, &kNormal));
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_FALSE(plat::headless::IsMaximized(hwnd));
}

// A window manager's own maximize (a key binding) and restore: the layer follows, and the
// rectangle the manager gave the maximized window never becomes the normal one.
TEST_F(Placement, DesktopMaximizeAndRestoreAreFollowedAndKeepTheNormalRect) {
    // Deliberately unlike the 1024 × 740 that the program's own limits would give, so the checks
    // can tell the manager's rectangle from one the layer worked out itself.
    const RECT managerMaximized{0, 0, 1000, 700};
    plat::headless::DesktopSetMaximized(hwnd, true, managerMaximized);
    // The desktop's change is followed through the queue, so the queue is drained before the state
    // is checked.
    DrainQueue();
    EXPECT_TRUE(IsZoomed(hwnd));
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_TRUE(EqualRect(&r, &managerMaximized));
    RECT normal = Normal();
    EXPECT_TRUE(EqualRect(&normal, &kNormal));

    ShowWindow(hwnd, SW_RESTORE); // the program's Restore takes the desktop's state back
    EXPECT_FALSE(plat::headless::IsMaximized(hwnd));
    GetWindowRect(hwnd, &r);
    EXPECT_TRUE(EqualRect(&r, &kNormal));

    plat::headless::DesktopSetMaximized(hwnd, true, managerMaximized);
    DrainQueue();
    // A restore by the manager may put the window somewhere new. This place is 20 right and 30
    // below kNormal, and it must replace the old normal rectangle, unlike the maximized one above.
    const RECT managerNormal{30, 40, 230, 240};
    plat::headless::DesktopSetMaximized(hwnd, false, managerNormal);
    DrainQueue();
    EXPECT_FALSE(IsZoomed(hwnd));
    normal = Normal();
    EXPECT_TRUE(EqualRect(&normal, &managerNormal));
}

// Walks normal, maximized, minimized, maximized, normal. The minimized state has to remember that
// it was entered from maximized, while the normal rectangle stays untouched beneath both.
TEST_F(Placement, MinimizeFromMaximizedRestoresToMaximized) {
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_FALSE(IsZoomed(hwnd));
    // Win32 visibility and what the desktop shows part ways here: an iconic window keeps its
    // visible state although the desktop no longer displays it.
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_FALSE(plat::headless::IsShown(hwnd));
    // The command reports the current minimized state and not the maximized one waiting behind it.
    EXPECT_EQ(ShowCmd(), static_cast<UINT>(SW_SHOWMINIMIZED));
    RECT normal = Normal();
    EXPECT_TRUE(EqualRect(&normal, &kNormal));
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_TRUE(IsRectEmpty(&client));
    EXPECT_TRUE(plat::headless::IsMaximized(hwnd)); // the desktop keeps it while iconic
    // The first restore undoes just the minimize; the second one below undoes the maximize and
    // returns to kNormal.
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(hwnd));
    ShowWindow(hwnd, SW_RESTORE);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_TRUE(EqualRect(&r, &kNormal));
    EXPECT_FALSE(plat::headless::IsMaximized(hwnd));
}

// A taskbar minimizes the window and brings it back: the layer follows both, as if the program
// had asked, and the window comes back where it was.
TEST_F(Placement, DesktopMinimizeAndRestoreAreFollowed) {
    plat::headless::DesktopSetMinimized(hwnd, true);
    DrainQueue();
    EXPECT_TRUE(IsIconic(hwnd));
    // Minimizing from the taskbar must also take activation away, as SW_MINIMIZE does from the
    // program.
    EXPECT_NE(GetActiveWindow(), hwnd);
    plat::headless::DesktopSetMinimized(hwnd, false);
    DrainQueue();
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_TRUE(plat::headless::IsShown(hwnd));
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_TRUE(EqualRect(&r, &kNormal));
}

// SW_SHOWNORMAL goes straight to the normal rectangle, where SW_RESTORE would first return to
// maximized. The desktop still holds its maximized state while the window is iconic, so that must
// be ended as well.
TEST_F(Placement, ShowNormalFromMinimizedMaximizedEndsTheDesktopsMaximizedState) {
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    ShowWindow(hwnd, SW_MINIMIZE);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    EXPECT_FALSE(IsZoomed(hwnd));
    EXPECT_FALSE(plat::headless::IsMaximized(hwnd));
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_TRUE(EqualRect(&r, &kNormal));
}

TEST_F(Placement, MinimizeDeactivatesAndShowMinimizedActivates) {
    // Asserted first, because the check after SW_MINIMIZE would prove nothing if the window had
    // not been active.
    ASSERT_EQ(GetActiveWindow(), hwnd);
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_NE(GetActiveWindow(), hwnd);
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_EQ(GetActiveWindow(), hwnd);
    received.clear();
    // Same end state as SW_MINIMIZE but a different activation rule: this command leaves the
    // window active while iconic.
    ShowWindow(hwnd, SW_SHOWMINIMIZED);
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_TRUE(IsIconic(hwnd));
}

// Each command starts from the state the one before it left, so the order matters; SC_CLOSE comes
// last and also shows that a minimized window can be closed.
TEST_F(Placement, SystemCommandsMinimizeMaximizeRestoreAndClose) {
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(hwnd));
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(hwnd));
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(hwnd));
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Placement, NormalRectIsInWorkspaceCoordinates) {
    // Moves the work area's left edge to 60 without touching the window. Its screen x stays 10, so
    // the workspace x becomes 10 - 60 = -50, while y is unchanged because the work area still
    // starts at 0 there.
    plat::headless::SetWorkArea(RECT{60, 0, 1024, 768});
    RECT normal = Normal();
    EXPECT_EQ(normal.left, 10 - 60);
    EXPECT_EQ(normal.top, 10);
}

TEST_F(UserTest, TopmostBandStaysAboveNormalWindows) {
    HWND a = MakeShownWindow(0, 0);
    HWND b = MakeShownWindow(50, 50);
    HWND c = MakeShownWindow(100, 100); // order now c, b, a
    EXPECT_EQ(plat::headless::StackPosition(c), 0);
    // The move and size flags make the four zeros meaningless; only the band changes. The order is
    // now a, c, b.
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
    EXPECT_EQ(plat::headless::StackPosition(a), 0);
    EXPECT_TRUE(plat::headless::IsTopmost(a));
    // Bringing a normal window to the top keeps it below the topmost band.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(plat::headless::StackPosition(a), 0);
    // Position 1 is the highest place open to a normal window while a holds the topmost band, so b
    // passes c and stops below a.
    EXPECT_EQ(plat::headless::StackPosition(b), 1);
    EXPECT_EQ(plat::headless::StackPosition(c), 2);
    // HWND_NOTOPMOST on a normal window changes nothing; on the topmost one it leaves the band
    // and comes first among the normal windows.
    received.clear();
    SetWindowPos(c, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(plat::headless::StackPosition(c), 2);
    // No WM_WINDOWPOSCHANGED, so the request was recognised as changing nothing rather than
    // carried out again at the same place.
    EXPECT_EQ(Count(WM_WINDOWPOSCHANGED), 0);
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(plat::headless::IsTopmost(a));
    EXPECT_EQ(plat::headless::StackPosition(a), 0);
    // The extended style must follow the band, since a program reads its topmost state from there.
    EXPECT_EQ(GetWindowLongA(a, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

// The maximized sizes are derived: the work area plus a 4 pixel frame on both sides, so 1024 + 8 =
// 1032 and 768 + 8 = 776.
TEST_F(UserTest, ClassicMetrics) {
    struct {
        int index, value;
    } table[] = {{SM_CXFRAME, 4},        {SM_CYFRAME, 4},      {SM_CYCAPTION, 19},
                 {SM_CXDRAG, 4},         {SM_CYDRAG, 4},       {SM_CXDOUBLECLK, 4},
                 {SM_CYDOUBLECLK, 4},    {SM_CXSCREEN, 1024},  {SM_CYSCREEN, 768},
                 {SM_CXMAXIMIZED, 1032}, {SM_CYMAXIMIZED, 776}};
    for (auto& row : table) EXPECT_EQ(GetSystemMetrics(row.index), row.value) << row.index;
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    plat::headless::SetWorkArea(RECT{0, 0, 1024, 740});
    // Shrinking the work area to 740 must show at once in the derived metric: 740 + 8 = 748.
    EXPECT_EQ(GetSystemMetrics(SM_CYMAXIMIZED), 748);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 740);
}

TEST_F(UserTest, NonClientMetricsGiveABoldCaptionFont) {
    NONCLIENTMETRICSA metrics{};
    // The size is stated both here and in the call, and the two agree in the good request and in
    // the bad one further down.
    metrics.cbSize = 340;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 340, &metrics, 0));
    EXPECT_EQ(metrics.lfCaptionFont.lfWeight, FW_BOLD);
    // A negative lfHeight asks for a character height rather than a cell height. A range is
    // accepted, so either 11 or 12 pixels will do.
    EXPECT_GE(metrics.lfCaptionFont.lfHeight, -12);
    EXPECT_LE(metrics.lfCaptionFont.lfHeight, -11);
    EXPECT_NE(metrics.lfCaptionFont.lfFaceName[0], 0);
    // A size too small for the record must be refused even though the same call has just
    // succeeded.
    metrics.cbSize = 100;
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 100, &metrics, 0));
}

// Tries null, a handle that was once valid and one that was not issued, because each can slip past
// a different check.
TEST_F(UserTest, BadHandlesGiveTheDocumentedFailureValues) {
    HWND gone = MakeWindow();
    DestroyWindow(gone);
    HWND forged = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    for (HWND bad : {static_cast<HWND>(nullptr), gone, forged}) {
        // The starting values are markers: r.left still being 1 and p.x still being 5 afterwards
        // shows that the failing calls wrote nothing.
        RECT r{1, 2, 3, 4};
        POINT p{5, 6};
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        EXPECT_FALSE(IsWindow(bad));
        EXPECT_FALSE(GetWindowRect(bad, &r));
        EXPECT_FALSE(GetClientRect(bad, &r));
        EXPECT_EQ(r.left, 1); // untouched
        EXPECT_FALSE(ClientToScreen(bad, &p));
        EXPECT_FALSE(ScreenToClient(bad, &p));
        EXPECT_EQ(p.x, 5);
        EXPECT_FALSE(SetWindowPos(bad, nullptr, 0, 0, 10, 10, SWP_NOZORDER));
        EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
        EXPECT_FALSE(IsZoomed(bad));
        EXPECT_FALSE(IsIconic(bad));
        EXPECT_FALSE(IsWindowVisible(bad));
        EXPECT_FALSE(GetWindowPlacement(bad, &wp));
        EXPECT_FALSE(DestroyWindow(bad));
        EXPECT_EQ(SendMessageA(bad, WM_USER, 1, 2), 0);
        if (bad) {
            EXPECT_EQ(SetTimer(bad, 1, 100, nullptr), 0u); // null makes a thread timer
        }
        EXPECT_FALSE(KillTimer(bad, 1));
        // A null window means the whole screen to GetWindowDC, and all windows to ValidateRect and
        // InvalidateRect, so the forged handle stands in for null in these three calls.
        EXPECT_EQ(GetWindowDC(bad ? bad : forged), nullptr);
        EXPECT_FALSE(ValidateRect(bad ? bad : forged, nullptr));
        EXPECT_FALSE(InvalidateRect(bad ? bad : forged, nullptr, FALSE));
        EXPECT_FALSE(UpdateWindow(bad));
        EXPECT_EQ(SetCapture(bad), nullptr);
        EXPECT_FALSE(EnableWindow(bad, FALSE));
        MSG msg;
        // With a null window GetMessageA takes messages for the whole thread and would wait on an
        // empty queue. A bad handle gives -1, distinct from the 0 that means WM_QUIT.
        if (bad) {
            EXPECT_EQ(GetMessageA(&msg, bad, 0, 0), -1);
        }
    }
    WINDOWPLACEMENT shortRecord{};
    shortRecord.length = 40;
    // A live window, so the failure below can come only from the short length.
    HWND hwnd = MakeWindow();
    EXPECT_FALSE(GetWindowPlacement(hwnd, &shortRecord));
    EXPECT_EQ(ReleaseDC(hwnd, reinterpret_cast<HDC>(static_cast<uintptr_t>(0x999))), 0);
}

// Breaks one field at a time and repairs it before the next, so each refusal has a single cause.
TEST_F(UserTest, ClassRegistrationRefusesBadRecords) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "recording"; // names compare without case: already there
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    // A name not yet taken, so that the wrong size is what gets refused and not a duplicate.
    wc.lpszClassName = "Fresh";
    wc.cbSize = 40;
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_EQ(CreateWindowExA(0, "Missing", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    HWND made = MakeWindow();
    // The class matches without regard to case here too. Both class and title must fit, so the
    // wrong title on the next line finds nothing.
    EXPECT_EQ(FindWindowA("RECORDING", "Test"), made);
    EXPECT_EQ(FindWindowA("Recording", "Other"), nullptr);
}

} // namespace
