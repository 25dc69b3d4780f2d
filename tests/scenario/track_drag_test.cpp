// Moving and sizing the clock through its drag frame, driven by injected mouse and key events
// and checked on the screen: where the inverted frame is after each step, what the release
// commits, how Escape and the right button cancel, the menu keys during a drag, and the
// double-click rule at the top of the clock area.
#include "backdrop_desktop.h"

#include "track/track.h"

#include <vector>

namespace {

namespace desk = plat::headless;
using scene::Hex;

constexpr int kScreenW = 1024, kScreenH = 768;

class DragScene : public ClockDesktopTest {
  protected:
    // Starts the clock with its sizing frame at `pos` (left, top, right, bottom).
    void StartAt(const char* pos) {
        Start(ST_DEFAULT, 60, pos);
        before = Screen();
    }
    static std::vector<COLORREF> Screen() {
        std::vector<COLORREF> pixels(size_t(kScreenW) * kScreenH);
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x)
                pixels[size_t(y) * kScreenW + x] = desk::ScreenPixel(x, y);
        return pixels;
    }
    // The screen of `before` with the double frame of `r` inverted on it.
    std::vector<COLORREF> WithFrame(const RECT& r) const {
        std::vector<COLORREF> pixels = before;
        auto invertOutline = [&](LONG left, LONG top, LONG right, LONG bottom) {
            for (LONG y = top; y < bottom; ++y)
                for (LONG x = left; x < right; ++x) {
                    if (x != left && x != right - 1 && y != top && y != bottom - 1) continue;
                    if (x < 0 || y < 0 || x >= kScreenW || y >= kScreenH) continue;
                    pixels[size_t(y) * kScreenW + x] ^= 0xFFFFFF;
                }
        };
        invertOutline(r.left, r.top, r.right, r.bottom);
        invertOutline(r.left + 5, r.top + 5, r.right - 5, r.bottom - 5);
        return pixels;
    }
    static ::testing::AssertionResult SameScreen(const std::vector<COLORREF>& expected) {
        const std::vector<COLORREF> now = Screen();
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != expected[i])
                return ::testing::AssertionFailure()
                       << "screen (" << i % kScreenW << ", " << i / kScreenW << ") is "
                       << Hex(now[i]) << ", expected " << Hex(expected[i]);
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult FrameAt(const RECT& r) const { return SameScreen(WithFrame(r)); }
    ::testing::AssertionResult NoFrame() const { return SameScreen(before); }

    void Press(POINT screen, int button = 1) {
        desk::MouseButton(screen, button, true);
        desk::RunFor(1);
    }
    void MoveTo(POINT screen) {
        desk::MouseMove(screen);
        desk::RunFor(1);
    }
    void Release(POINT screen, int button = 1) {
        desk::MouseButton(screen, button, false);
        desk::RunFor(300);
    }
    void TapKey(UINT key) {
        desk::Key(key, true);
        desk::Key(key, false);
        desk::RunFor(1);
    }
    static RECT Offset(RECT r, int dx, int dy) {
        OffsetRect(&r, dx, dy);
        return r;
    }

    std::vector<COLORREF> before;
};

// First-run place: the window at (10, 10, 210, 210), a press in the middle of its client area.
const POINT kPress = {110, 110};

struct ThresholdCase {
    const char* name;
    int dx, dy;
    bool frameShown;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << c.name;
}

class DragThreshold : public DragScene, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(DragThreshold, ShowsTheFirstFrameAlreadyMovedOnlyBeyondIt) {
    const ThresholdCase& c = GetParam();
    StartAt(nullptr);
    const RECT window = WindowRect(hwnd);
    Press(kPress);
    EXPECT_TRUE(NoFrame()) << "nothing is drawn at the press";
    MoveTo({kPress.x + c.dx, kPress.y + c.dy});
    if (c.frameShown)
        EXPECT_TRUE(FrameAt(Offset(window, c.dx, c.dy)));
    else
        EXPECT_TRUE(NoFrame());
    EXPECT_EQ(desk::CaptureWindow(), hwnd);
}

INSTANTIATE_TEST_SUITE_P(Scene, DragThreshold,
                         ::testing::Values(ThresholdCase{"FourBothWays", 4, 4, false},
                                           ThresholdCase{"FourUpLeft", -4, -4, false},
                                           ThresholdCase{"FiveRight", 5, 0, true},
                                           ThresholdCase{"FiveUp", 0, -5, true},
                                           ThresholdCase{"FarDiagonal", -37, 52, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragScene, PixelByPixelTheFrameJumpsInStepsOfFive) {
    StartAt(nullptr);
    const RECT window = WindowRect(hwnd);
    Press(kPress);
    for (int moved = 1; moved <= 12; ++moved) {
        MoveTo({kPress.x + moved, kPress.y});
        const int shownAt = moved / 5 * 5;
        if (shownAt == 0)
            EXPECT_TRUE(NoFrame()) << "after " << moved;
        else
            EXPECT_TRUE(FrameAt(Offset(window, shownAt, 0))) << "after " << moved;
    }
}

TEST_F(DragScene, MoveByThirtyFortyCommitsAtTheReleaseAndRepaints) {
    StartAt(nullptr);
    const RECT window = WindowRect(hwnd);
    Press(kPress);
    for (int step = 1; step <= 5; ++step) MoveTo({kPress.x + 6 * step, kPress.y + 8 * step});
    EXPECT_TRUE(FrameAt(Offset(window, 30, 40)));
    Release({kPress.x + 30, kPress.y + 40});
    EXPECT_TRUE(RectIs(WindowRect(hwnd), window.left + 30, window.top + 40, window.right + 30,
                       window.bottom + 40));
    EXPECT_TRUE(desk::IsShown(hwnd));
    EXPECT_EQ(desk::CaptureWindow(), nullptr);
    EXPECT_EQ(trackState.trackMode, TRACK_IDLE);
    EXPECT_EQ(trackState.frameHidden, 1);
    EXPECT_FALSE(WmPaintPending());
    // Painted afresh at the new place: the backdrop is the tint of what lies there now.
    const RECT area = ClockArea();
    EXPECT_EQ(Hex(ClientPixel(area.left + 3, area.top + 3)),
              Hex(scene::Tinted(WallpaperBehind(area.left + 3, area.top + 3), settings.state,
                                settings.realColor)));
}

// The release point alone decides: back at the press point nothing is committed, even after
// steps; anywhere else the window is placed at the frame and repainted from a fresh capture,
// even when no step was taken.
struct ReleaseCase {
    const char* name;
    std::vector<POINT> moves; // offsets from the press
    POINT release;            // offset from the press
    bool repainted;
    POINT placedBy;
};

void PrintTo(const ReleaseCase& c, std::ostream* os) {
    *os << c.name;
}

class DragRelease : public DragScene, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(DragRelease, CommitsWhenTheReleasePointDiffersFromThePress) {
    const ReleaseCase& c = GetParam();
    StartAt(nullptr);
    const RECT window = WindowRect(hwnd);
    Press(kPress);
    for (POINT m : c.moves) MoveTo({kPress.x + m.x, kPress.y + m.y});
    // A fresh capture would now see a plain wallpaper.
    desk::SetWallpaperColor(0x00204060);
    const COLORREF oldBackdrop = ClientPixel(100, 30);
    Release({kPress.x + c.release.x, kPress.y + c.release.y});
    EXPECT_TRUE(RectIs(WindowRect(hwnd), window.left + c.placedBy.x, window.top + c.placedBy.y,
                       window.right + c.placedBy.x, window.bottom + c.placedBy.y));
    EXPECT_EQ(desk::CaptureWindow(), nullptr);
    EXPECT_TRUE(desk::IsShown(hwnd));
    const COLORREF fresh = scene::Tinted(0x00204060, settings.state, settings.realColor);
    if (c.repainted)
        EXPECT_EQ(Hex(ClientPixel(100, 30)), Hex(fresh));
    else
        EXPECT_EQ(Hex(ClientPixel(100, 30)), Hex(oldBackdrop));
}

INSTANTIATE_TEST_SUITE_P(
    Scene, DragRelease,
    ::testing::Values(
        ReleaseCase{"SamePointNoSteps", {}, {0, 0}, false, {0, 0}},
        ReleaseCase{"BackAtThePressAfterSteps", {{10, 0}, {20, 10}}, {0, 0}, false, {0, 0}},
        ReleaseCase{"JitterWithinTheThreshold", {{2, 1}}, {2, 1}, true, {0, 0}},
        ReleaseCase{"PastTheLastStepWithinTheThreshold", {{10, 0}}, {13, 3}, true, {10, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Size drags on the frame. Pointer points and rectangles are in screen coordinates; the frame
// is the window's 4-pixel sizing border.
struct SizeCase {
    const char* name;
    const char* pos;
    POINT press;
    std::vector<POINT> moves; // absolute pointer points
    RECT frame;               // where the frame is after the moves
    RECT placed;              // the window after the release at the last point
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class SizeDrag : public DragScene, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeDrag, RefusesWholeStepsOutsideTheSizesAndCommitsTheFrame) {
    const SizeCase& c = GetParam();
    StartAt(c.pos);
    Press(c.press);
    ASSERT_EQ(trackState.trackMode, TRACK_SIZE) << "the press did not land on the frame";
    for (POINT m : c.moves) MoveTo(m);
    EXPECT_TRUE(FrameAt(c.frame));
    Release(c.moves.back());
    EXPECT_TRUE(
        RectIs(WindowRect(hwnd), c.placed.left, c.placed.top, c.placed.right, c.placed.bottom));
}

INSTANTIATE_TEST_SUITE_P(
    Scene, SizeDrag,
    ::testing::Values(
        // Width 20 is refused; the refused 20 pixels are consumed, so the next 6 to the left
        // make the width 34 and the edge no longer sits under the pointer.
        SizeCase{"RightEdgeRefusedAtWidthTwenty",
                 "100, 100, 140, 140",
                 {138, 120},
                 {{118, 120}, {112, 120}},
                 {100, 100, 134, 140},
                 {100, 100, 134, 140}},
        SizeCase{"RightEdgeOnlyTheRefusedStep",
                 "100, 100, 140, 140",
                 {138, 120},
                 {{118, 120}},
                 {100, 100, 140, 140},
                 {100, 100, 140, 140}},
        // Only the height would fall to 20: the width change of that step is dropped too.
        SizeCase{"CornerRefusedOnBothAxes",
                 "100, 100, 140, 140",
                 {138, 138},
                 {{148, 118}},
                 {100, 100, 140, 140},
                 {100, 100, 140, 140}},
        // A window 20 high: every step of a side edge is refused by the height test.
        SizeCase{"TwentyHighRefusesSideSteps",
                 "100, 100, 200, 120",
                 {198, 110},
                 {{230, 110}, {260, 110}},
                 {100, 100, 200, 120},
                 {100, 100, 200, 120}},
        SizeCase{"LeftEdgeFiftyFurtherLeft",
                 "300, 100, 500, 300",
                 {301, 200},
                 {{291, 200}, {281, 200}, {271, 200}, {261, 200}, {251, 200}},
                 {250, 100, 500, 300},
                 {250, 100, 500, 300}},
        SizeCase{"TopLeftCorner",
                 "300, 100, 500, 300",
                 {301, 101},
                 {{281, 131}},
                 {280, 130, 500, 300},
                 {280, 130, 500, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

// How a drag in progress ends without a commit, and what the menu keys do meanwhile.
struct CancelCase {
    const char* name;
    UINT key;   // key released during the drag, or 0
    int button; // button pressed during the drag, or 0
    bool cancelled;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class DragCancel : public DragScene, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(DragCancel, EscapeAndTheRightButtonCancelTheMenuKeysDoNothing) {
    const CancelCase& c = GetParam();
    StartAt(nullptr);
    const RECT window = WindowRect(hwnd);
    Press(kPress);
    MoveTo({kPress.x + 20, kPress.y + 10});
    ASSERT_TRUE(FrameAt(Offset(window, 20, 10)));
    if (c.key) TapKey(c.key);
    if (c.button) {
        Press({kPress.x + 20, kPress.y + 10}, c.button);
        desk::MouseButton({kPress.x + 20, kPress.y + 10}, c.button, false);
        desk::RunFor(1);
    }
    if (c.cancelled) {
        EXPECT_TRUE(NoFrame());
        EXPECT_EQ(trackState.trackMode, TRACK_IDLE);
        EXPECT_EQ(desk::CaptureWindow(), nullptr);
    } else {
        EXPECT_TRUE(FrameAt(Offset(window, 20, 10)));
        EXPECT_EQ(trackState.trackMode, TRACK_MOVE);
        EXPECT_EQ(desk::CaptureWindow(), hwnd);
    }
    MoveTo({kPress.x + 40, kPress.y + 10});
    Release({kPress.x + 40, kPress.y + 10});
    if (c.cancelled) {
        EXPECT_TRUE(RectIs(WindowRect(hwnd), window.left, window.top, window.right, window.bottom))
            << "the release after a cancel changes nothing";
    } else {
        EXPECT_TRUE(RectIs(WindowRect(hwnd), window.left + 40, window.top + 10, window.right + 40,
                           window.bottom + 10));
    }
}

INSTANTIATE_TEST_SUITE_P(Scene, DragCancel,
                         ::testing::Values(CancelCase{"Escape", VK_ESCAPE, 0, true},
                                           CancelCase{"RightButton", 0, 3, true},
                                           CancelCase{"MenuKeyM", 'M', 0, false},
                                           CancelCase{"ContextMenuKey", VK_APPS, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another window takes the mouse during a drag and the release goes there: the drag and its
// frame stay. The next press on the clock takes that frame away before a new drag begins, so
// no inverted outline is left on the screen.
TEST_F(DragScene, APressAfterALostCaptureErasesTheFrameLeftBehind) {
    StartAt(nullptr);
    WNDCLASSEXA thiefClass = {};
    thiefClass.cbSize = sizeof thiefClass;
    thiefClass.lpfnWndProc = DefWindowProcA;
    thiefClass.lpszClassName = "DragThief";
    RegisterClassExA(&thiefClass);
    other = CreateWindowExA(0, "DragThief", "thief", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL,
                            NULL); // hidden: it takes the mouse, not the activation
    const RECT window = WindowRect(hwnd);
    Press(kPress);
    MoveTo({kPress.x + 20, kPress.y + 10});
    ASSERT_TRUE(FrameAt(Offset(window, 20, 10)));
    SetCapture(other);
    desk::MouseButton({kPress.x + 20, kPress.y + 10}, 1, false);
    desk::RunFor(1);
    ReleaseCapture();
    ASSERT_NE(trackState.trackMode, TRACK_IDLE) << "losing the mouse does not end the drag";
    ASSERT_TRUE(FrameAt(Offset(window, 20, 10)));

    desk::RunFor(1000); // a press now is no double-click
    const POINT again = {kPress.x - 30, kPress.y + 20};
    Press(again);
    EXPECT_TRUE(NoFrame()) << "the frame left behind is erased at the new press";
    MoveTo({again.x, again.y + 30});
    EXPECT_TRUE(FrameAt(Offset(window, 0, 30)));
    Release({again.x, again.y + 30});
    EXPECT_EQ(trackState.frameHidden, 1);
    EXPECT_TRUE(
        RectIs(WindowRect(hwnd), window.left, window.top + 30, window.right, window.bottom + 30));
}

TEST_F(DragScene, PressOnAMaximizedWindowStartsNothing) {
    StartAt(nullptr);
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    desk::RunFor(300);
    const RECT window = WindowRect(hwnd);
    before = Screen();
    Press({300, 300});
    MoveTo({340, 340});
    EXPECT_TRUE(NoFrame());
    EXPECT_EQ(desk::CaptureWindow(), nullptr);
    Release({340, 340});
    EXPECT_TRUE(RectIs(WindowRect(hwnd), window.left, window.top, window.right, window.bottom));
}

// The double-click rule at the top of the clock area (default state: both edges and the title
// bar, so the clock area starts at client row 15; maximized, a caption of 19 restores up to
// row 16).
struct DoubleClickCase {
    const char* name;
    bool maximized;
    DWORD titleBar;
    int clientY;
    bool zoomedAfter;
};

void PrintTo(const DoubleClickCase& c, std::ostream* os) {
    *os << c.name;
}

class DoubleClick : public DragScene, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClick, MaximizesRestoresOrRepaintsByTheRow) {
    const DoubleClickCase& c = GetParam();
    Start(c.titleBar ? ST_DEFAULT : ST_DEFAULT & ~ST_TITLE_BAR);
    if (c.maximized) {
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        desk::RunFor(300);
    }
    ASSERT_EQ(IsZoomed(hwnd) != FALSE, c.maximized);
    POINT point = {60, c.clientY};
    ClientToScreen(hwnd, &point);
    desk::Click(point);
    desk::RunFor(10);
    desk::Click(point);
    desk::RunFor(300);
    EXPECT_EQ(IsZoomed(hwnd) != FALSE, c.zoomedAfter);
    EXPECT_EQ(trackState.trackMode, TRACK_IDLE) << "a double-click never starts a drag";
    EXPECT_TRUE(desk::IsShown(hwnd));
    EXPECT_FALSE(WmPaintPending());
}

INSTANTIATE_TEST_SUITE_P(
    Scene, DoubleClick,
    ::testing::Values(
        DoubleClickCase{"NormalAboveTheClockAreaMaximizes", false, ST_TITLE_BAR, 14, true},
        DoubleClickCase{"NormalOnTheClockAreaRepaints", false, ST_TITLE_BAR, 15, false},
        DoubleClickCase{"MaximizedRowSixteenRestores", true, ST_TITLE_BAR, 16, false},
        DoubleClickCase{"MaximizedRowSeventeenRepaints", true, ST_TITLE_BAR, 17, true},
        DoubleClickCase{"MaximizedNoTitleBarRepaints", true, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
