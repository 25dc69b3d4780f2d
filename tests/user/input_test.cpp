// Input: desktop mouse and key events become Win32 messages: hit testing first, client or
// non-client messages, double-clicks only for CS_DBLCLKS classes within time and distance,
// capture outside the window, click activation, keys and characters.
#include "user_fixture.h"

#include <platform/driver.h>

namespace {

using plat::headless::MouseButton;
using plat::headless::MouseMove;

// Copies the log entries of one message in arrival order, with window and parameters, where
// Sequence gives message numbers alone. The result is a copy, so clearing the log later leaves it
// intact.
std::vector<Received> Only(UINT message) {
    std::vector<Received> out;
    for (const Received& r : received) {
        if (r.message == message) out.push_back(r);
    }
    return out;
}

TEST_F(UserTest, ClientPressArrivesInClientCoordinatesAfterHitTest) {
    HWND hwnd = MakeShownWindow(100, 100);
    MouseButton(POINT{150, 160}, 1, true);
    DrainQueue();
    auto downs = Only(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, hwnd);
    // Client coordinates are the screen point less the client origin at (104, 104): 150 - 104 = 46
    // and 160 - 104 = 56. The words are signed, hence the cast.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(downs[0].lParam)), 46);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(downs[0].lParam)), 56);
    EXPECT_TRUE(downs[0].wParam & MK_LBUTTON);
    // The press can be sorted into client or frame only once the hit test has answered, so that
    // message must come first.
    std::vector<UINT> order = Sequence({WM_NCHITTEST, WM_LBUTTONDOWN});
    EXPECT_EQ(order, (std::vector<UINT>{WM_NCHITTEST, WM_LBUTTONDOWN}));
}

TEST_F(UserTest, FramePressArrivesAsNcButtonDownWithHitCodeAndScreenPoint) {
    HWND hwnd = MakeShownWindow(100, 100);
    // Win32's default handling of a frame press begins sizing the window. Answering the message
    // here keeps that out of the test, so both presses simply reach the log.
    answers[WM_NCLBUTTONDOWN] = [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; };
    // 299 - 100 = 199 is the last pixel inside the 200 × 200 window, in the corner zone. The next
    // press lands at x = 1, y = 100, within the left frame and away from both corners.
    MouseButton(POINT{299, 299}, 1, true); // bottom-right corner pixel
    MouseButton(POINT{101, 200}, 1, true); // left edge
    DrainQueue();
    auto downs = Only(WM_NCLBUTTONDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].hwnd, hwnd);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(HTBOTTOMRIGHT));
    // Non-client messages carry the screen point unchanged, unlike the client messages in the test
    // above.
    EXPECT_EQ(LOWORD(downs[0].lParam), 299);
    EXPECT_EQ(HIWORD(downs[0].lParam), 299);
    EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>(HTLEFT));
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 0);
}

// Describes the second of two clicks: its delay in milliseconds after the first, its screen point,
// and whether the pair must count as a double-click.
struct ClickCase {
    const char* cls;
    uint64_t gapMs;
    POINT second;
    bool doubleClick;
};

class DoubleClicks : public UserTest, public ::testing::WithParamInterface<ClickCase> {};

// One rule is broken at a time: delay, distance or class style. The limits are tight: 499 ms still
// pairs and 500 ms does not; x = 148 pairs and x = 152 does not.
TEST_P(DoubleClicks, FollowTimeDistanceAndClassStyle) {
    const ClickCase& c = GetParam();
    MakeWindow(100, 100, 200, 200, c.cls);
    ShowWindow(FindWindowA(c.cls, nullptr), SW_SHOWNORMAL);
    DrainQueue();
    received.clear();
    // Both clicks are scheduled ahead of the current time. The last falls at 10 + gapMs, so
    // running for gapMs + 20 reaches it with 10 ms to spare.
    uint64_t t = plat::headless::Now() + 10;
    plat::headless::Click(POINT{150, 150}, 1, t);
    plat::headless::Click(c.second, 1, t + c.gapMs);
    plat::headless::RunFor(static_cast<uint32_t>(c.gapMs + 20));
    EXPECT_EQ(Count(WM_LBUTTONDBLCLK), c.doubleClick ? 1 : 0);
    // WM_LBUTTONDBLCLK replaces the second WM_LBUTTONDOWN rather than following it: one of each
    // for a double-click, two plain presses otherwise.
    EXPECT_EQ(Count(WM_LBUTTONDOWN), c.doubleClick ? 1 : 2);
}

// The double-click rectangle is 4 × 4 centred on the first press: offsets -2 .. +1.
INSTANTIATE_TEST_SUITE_P(Rules, DoubleClicks,
                         ::testing::Values(ClickCase{"Recording", 100, {150, 150}, true},
                                           ClickCase{"Recording", 499, {150, 150}, true},
                                           ClickCase{"Recording", 500, {150, 150}, false},
                                           ClickCase{"Recording", 100, {148, 151}, true},
                                           ClickCase{"Recording", 100, {152, 150}, false},
                                           ClickCase{"Recording", 100, {150, 147}, false},
                                           ClickCase{"NoDoubleClicks", 100, {150, 150}, false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// All three presses share a point and are 100 ms apart, so the third would pair with the second if
// a double-click did not use up both of its presses.
TEST_F(UserTest, ThirdClickIsAPlainPressAgain) {
    MakeShownWindow();
    uint64_t t = plat::headless::Now() + 10;
    for (int i = 0; i < 3; ++i) plat::headless::Click(POINT{150, 150}, 1, t + 100 * i);
    plat::headless::RunFor(400);
    EXPECT_EQ(Sequence({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(UserTest, CapturedMouseMessagesUseClientCoordinatesOutsideTheWindow) {
    HWND hwnd = MakeShownWindow(100, 100);
    // Covers x from 600 to 799, so the point (700, 150) would belong to this window if the capture
    // were not respected.
    MakeShownWindow(600, 100); // another window under the pointer later
    SetCapture(hwnd);
    EXPECT_EQ(GetCapture(), hwnd);
    // The desktop must know of the capture too, or it would not pass on the events outside the
    // window.
    EXPECT_EQ(plat::headless::CaptureWindow(), hwnd);
    received.clear();
    MouseMove(POINT{50, 20});   // left of and above the window
    MouseMove(POINT{700, 150}); // over the other window
    MouseButton(POINT{700, 150}, 1, false);
    DrainQueue();
    auto moves = Only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].hwnd, hwnd);
    // Left of the client area the value is negative: 50 - 104 = -54, which sits in the word as
    // 65482. Without the cast to SHORT it would read as a point far to the right.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(moves[0].lParam)), 50 - 104);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(moves[0].lParam)), 20 - 104);
    EXPECT_EQ(moves[1].hwnd, hwnd);
    EXPECT_EQ(static_cast<SHORT>(LOWORD(moves[1].lParam)), 700 - 104);
    EXPECT_EQ(Only(WM_LBUTTONUP).size(), 1u);
    EXPECT_EQ(Count(WM_NCHITTEST), 0); // captured input is not hit-tested
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(plat::headless::CaptureWindow(), nullptr);
    // The log was cleared after SetCapture, so this one message belongs to the release.
    EXPECT_EQ(Count(WM_CAPTURECHANGED), 1);
}

TEST_F(UserTest, ClickingAnInactiveWindowActivatesItAsClickActive) {
    HWND first = MakeShownWindow(100, 100);
    HWND second = MakeShownWindow(500, 100);
    // The window shown last is the active one. The press below must land on the other for there to
    // be any activation to see.
    ASSERT_EQ(GetActiveWindow(), second);
    received.clear();
    MouseButton(POINT{150, 150}, 1, true);
    DrainQueue();
    EXPECT_EQ(GetActiveWindow(), first);
    // The losing window hears first and the gaining one second. WA_CLICKACTIVE tells the latter
    // that the mouse was the cause.
    std::vector<Received> activations = Only(WM_ACTIVATE);
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(activations[0].hwnd, second);
    EXPECT_EQ(LOWORD(activations[0].wParam), WA_INACTIVE);
    EXPECT_EQ(activations[1].hwnd, first);
    EXPECT_EQ(LOWORD(activations[1].wParam), WA_CLICKACTIVE);
    // WM_MOUSEACTIVATE asks before anything changes, and the press arrives after both activation
    // messages: the click that activates is also delivered and not swallowed.
    EXPECT_EQ(Sequence({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN}),
              (std::vector<UINT>{WM_MOUSEACTIVATE, WM_ACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN}));
}

TEST_F(UserTest, RightButtonAndKeysGoToTheirMessages) {
    HWND hwnd = MakeShownWindow();
    plat::headless::Click(POINT{150, 150}, 3);
    plat::headless::Key(VK_APPS, true);
    plat::headless::Key(VK_APPS, false);
    plat::headless::Key('M', true, plat::kModShift);
    plat::headless::Key('M', false, plat::kModShift);
    plat::headless::Key(VK_ESCAPE, true);
    plat::headless::Key(VK_ESCAPE, false);
    DrainQueue();
    // Exactly one WM_CONTEXTMENU is expected, after the right button's release; the VK_APPS key
    // adds no second one.
    EXPECT_EQ(Sequence({WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}),
              (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}));
    std::vector<WPARAM> ups;
    for (const Received& r : Only(WM_KEYUP)) ups.push_back(r.wParam);
    EXPECT_EQ(ups, (std::vector<WPARAM>{VK_APPS, 'M', VK_ESCAPE}));
    std::vector<WPARAM> chars;
    for (const Received& r : Only(WM_CHAR)) chars.push_back(r.wParam);
    // VK_APPS has no character, so three keys give two WM_CHAR messages. M with Shift gives the
    // capital, and Escape gives the control character 0x1B.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'M', 0x1B}));
    EXPECT_EQ(Only(WM_KEYUP)[0].hwnd, hwnd);
    // Bit 31 of a key message's lParam is set on release. The cast to DWORD keeps the test to the
    // low 32 bits.
    EXPECT_TRUE(static_cast<DWORD>(Only(WM_KEYUP)[0].lParam) & 0x80000000u);
}

TEST_F(UserTest, DisabledWindowGetsNoInput) {
    HWND hwnd = MakeShownWindow();
    EnableWindow(hwnd, FALSE);
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    received.clear();
    // The point lies inside the window, so the disabled state is the only reason for the press not
    // to arrive.
    plat::headless::Click(POINT{150, 150});
    DrainQueue();
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 0);
}

// The desktop's request must enter as WM_SYSCOMMAND and not as a direct destroy, so that a program
// can step in there or at WM_CLOSE.
TEST_F(UserTest, DesktopCloseRequestClosesThroughTheSystemCommand) {
    HWND hwnd = MakeShownWindow();
    plat::headless::RequestClose(hwnd);
    DrainQueue();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(Sequence({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
}

} // namespace
