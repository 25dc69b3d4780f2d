// The see-through backdrop as it lands on the screen: every pixel of the clock area that the
// face does not cover is the tint of the wallpaper behind it; the title strip is the capture
// tinted by the caption colour and follows activation from the stored copy; the capture waits
// for the windows beneath; a repaint leaves nothing pending and keeps activation and stacking.
#include "backdrop_desktop.h"

#include "menu/menu.h"

#include <cstdlib>

namespace {

using scene::Hex;

// Analog dial on, text off: the face then holds only the hands, and the dial marks stand
// alone on the backdrop.
constexpr DWORD kEdgesAndTitle =
    ST_OUTER_EDGE | ST_INNER_EDGE | ST_TITLE_BAR | ST_TRANSLUCENT_TITLE | ST_TITLE_TEXT | ST_ANALOG;

struct BackdropCase {
    const char* name;
    DWORD state;
};

void PrintTo(const BackdropCase& c, std::ostream* os) {
    *os << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<BackdropCase>& info) {
    return info.param.name;
}

// What the fast pattern lets through at a point of the clock area (x + y even: foreground).
COLORREF FastFilter(DWORD state, int x, int y) {
    COLORREF foreground = ((state & ST_FAST_RED) ? 0x0000FF : 0) |
                          ((state & ST_FAST_GREEN) ? 0x00FF00 : 0) |
                          ((state & ST_FAST_BLUE) ? 0xFF0000 : 0);
    if (foreground == 0) foreground = 0xFFFFFF;
    COLORREF background = (state & ST_FAST_LIGHT)  ? 0xFFFFFF
                          : (state & ST_FAST_DARK) ? 0x000000
                                                   : foreground;
    return (x + y) % 2 == 0 ? foreground : background;
}

class BackdropPixels : public ClockDesktopTest, public ::testing::WithParamInterface<BackdropCase> {
  protected:
    // Pixels of the clock area drawn by something else than the backdrop: the sunken edge,
    // the reach of the hands (the face shows no text in these states) and a box around each
    // of the 60 dial marks.
    bool DrawnOver(int x, int y, const RECT& area) const {
        if ((settings.state & ST_INNER_EDGE) && !IsZoomed(hwnd) &&
            (x < area.left + 2 || x >= area.right - 2 || y < area.top + 2 || y >= area.bottom - 2))
            return true;
        const POINT point = {x, y};
        const double dx = x - clockLayout.centerX, dy = y - clockLayout.centerY;
        const double handReach = clockLayout.radius * 0.96 + 4;
        if (PtInRect(&clockLayout.faceRect, point) && dx * dx + dy * dy < handReach * handReach)
            return true;
        if (settings.state & ST_ANALOG) {
            const double s = clockLayout.scale;
            for (int angle = 0; angle < 360; angle += 6) {
                const DialMark kind = DialMarkAt(angle, clockLayout.radius);
                const int reach = kind == DialMark::QuarterBar ? int(8 * s) + 2
                                  : kind == DialMark::HourBump ? int(4 * s) + 2
                                                               : int(2 * s) + 2;
                const POINT mark = DialMarkPoint(clockLayout, angle);
                if (abs(x - mark.x) <= reach && abs(y - mark.y) <= reach) return true;
            }
        }
        return false;
    }
};

TEST_P(BackdropPixels, EqualTheTintOfTheWallpaperBehindThem) {
    const DWORD state = GetParam().state;
    Start(state);
    ASSERT_TRUE(scene::desk::IsShown(hwnd));
    const RECT area = ClockArea();
    long checked = 0, wrong = 0;
    std::string first;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (DrawnOver(x, y, area)) continue;
            ++checked;
            const COLORREF behind = WallpaperBehind(x, y);
            const COLORREF expected = IsRealMode(state)
                                          ? scene::Tinted(behind, state, settings.realColor)
                                          : behind & FastFilter(state, x - area.left, y - area.top);
            const COLORREF shown = ClientPixel(x, y);
            if (shown != expected && wrong++ == 0)
                first = "at client (" + std::to_string(x) + ", " + std::to_string(y) +
                        "): " + Hex(shown) + " instead of " + Hex(expected) + " (wallpaper " +
                        Hex(behind) + ")";
        }
    }
    // Most of the area is backdrop: the exclusions must not hide a fault.
    EXPECT_GT(checked, (area.right - area.left) * (area.bottom - area.top) / 4);
    EXPECT_EQ(wrong, 0) << wrong << " of " << checked << " pixels wrong, first " << first;
}

INSTANTIATE_TEST_SUITE_P(
    Scene, BackdropPixels,
    ::testing::Values(
        BackdropCase{"RealA", kEdgesAndTitle | ST_REAL_A},
        BackdropCase{"RealB", kEdgesAndTitle | ST_REAL_B},
        BackdropCase{"BothRealBitsMultiply", kEdgesAndTitle | ST_REAL_A | ST_REAL_B},
        BackdropCase{"RealANoEdgesNoTitle", ST_ANALOG | ST_REAL_A},
        BackdropCase{"FastWhiteUnchanged", kEdgesAndTitle},
        BackdropCase{"FastRed", kEdgesAndTitle | ST_FAST_RED},
        BackdropCase{"FastCyanLight",
                     kEdgesAndTitle | ST_FAST_GREEN | ST_FAST_BLUE | ST_FAST_LIGHT},
        BackdropCase{"FastYellowDark", kEdgesAndTitle | ST_FAST_RED | ST_FAST_GREEN | ST_FAST_DARK},
        BackdropCase{"FastBlueLightWinsOverDark",
                     kEdgesAndTitle | ST_FAST_BLUE | ST_FAST_LIGHT | ST_FAST_DARK},
        BackdropCase{"FastAllColoursDark",
                     kEdgesAndTitle | ST_FAST_RED | ST_FAST_GREEN | ST_FAST_BLUE | ST_FAST_DARK}),
    CaseName);

// The translucent strip, with the name off so that every pixel of it is the tinted capture.
class TitleStrip : public ClockDesktopTest, public ::testing::WithParamInterface<BackdropCase> {
  protected:
    // Counts strip pixels that differ from the wallpaper tinted by `caption`.
    long WrongStripPixels(COLORREF caption, std::string& first) const {
        const TitleBackdrop& t = titleBackdrop;
        long wrong = 0;
        for (int y = t.titleY; y < t.titleY + t.titleH; ++y)
            for (int x = t.titleX; x < t.titleX + t.titleW; ++x) {
                const COLORREF expected =
                    scene::Tinted(WallpaperBehind(x, y), settings.state, caption);
                const COLORREF shown = ClientPixel(x, y);
                if (shown != expected && wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + Hex(shown) +
                            " instead of " + Hex(expected);
            }
        return wrong;
    }
};

TEST_P(TitleStrip, IsTheCaptureTintedByTheCaptionColourAndFollowsActivation) {
    Start(ST_OUTER_EDGE | ST_INNER_EDGE | ST_TITLE_BAR | ST_TRANSLUCENT_TITLE | ST_ANALOG |
          GetParam().state);
    ASSERT_EQ(GetActiveWindow(), hwnd);
    const TitleBackdrop& t = titleBackdrop;
    EXPECT_EQ(t.titleX, 2);
    EXPECT_EQ(t.titleY, 0);
    EXPECT_EQ(t.titleW, 188);
    EXPECT_EQ(t.titleH, 14);
    EXPECT_EQ(t.titlePad, 0);
    const COLORREF active = GetSysColor(COLOR_ACTIVECAPTION);
    const COLORREF inactive = GetSysColor(COLOR_INACTIVECAPTION);
    ASSERT_NE(active, inactive);
    std::string first;
    EXPECT_EQ(WrongStripPixels(active, first), 0) << "active: " << first;

    // A new capture would now see a plain colour: the strip must come from the stored copy.
    scene::desk::SetWallpaperColor(0x00336699);
    const COLORREF clockAreaPixel = ClientPixel(100, 20);
    OpenOtherWindow();
    EXPECT_FALSE(settings.state & ST_ACTIVE);
    EXPECT_EQ(WrongStripPixels(inactive, first), 0) << "inactive: " << first;
    SetActiveWindow(hwnd);
    EXPECT_TRUE(settings.state & ST_ACTIVE);
    EXPECT_EQ(WrongStripPixels(active, first), 0) << "active again: " << first;
    EXPECT_EQ(ClientPixel(100, 20), clockAreaPixel) << "the clock area was captured again";
}

INSTANTIATE_TEST_SUITE_P(Scene, TitleStrip,
                         ::testing::Values(BackdropCase{"RealA", ST_REAL_A},
                                           BackdropCase{"RealB", ST_REAL_B}),
                         CaseName);

// A window beneath that takes 40 ms to repaint once uncovered: the capture sees it only when
// the wait is longer; a shorter wait copies what the screen still showed, the clock itself.
struct WaitCase {
    const char* name;
    int wait;
    bool seesTheWindowBeneath;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class CaptureWait : public ClockDesktopTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(CaptureWait, SeesASlowWindowBeneathOnlyAfterItRepainted) {
    const WaitCase& c = GetParam();
    Start(ST_OUTER_EDGE | ST_INNER_EDGE | ST_ANALOG | ST_REAL_A, c.wait);
    RECT below = WindowRect(hwnd);
    InflateRect(&below, 30, 30);
    const COLORREF slowColor = 0x004080C0;
    scene::desk::AddForeignWindow(below, slowColor, 40);

    const RECT area = ClockArea();
    const POINT corners[] = {{area.left + 3, area.top + 3},
                             {area.right - 4, area.top + 3},
                             {area.left + 3, area.bottom - 4},
                             {area.right - 4, area.bottom - 4}};
    COLORREF before[4];
    for (int i = 0; i < 4; ++i) before[i] = ClientPixel(corners[i].x, corners[i].y);

    InvalidateRect(hwnd, NULL, FALSE);
    scene::desk::RunFor(uint32_t(c.wait) + 100);
    for (int i = 0; i < 4; ++i) {
        const COLORREF expected =
            scene::Multiply(c.seesTheWindowBeneath ? slowColor : before[i], settings.realColor);
        EXPECT_EQ(Hex(ClientPixel(corners[i].x, corners[i].y)), Hex(expected)) << "corner " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Scene, CaptureWait,
                         ::testing::Values(WaitCase{"Wait60", 60, true},
                                           WaitCase{"Wait20", 20, false}),
                         [](const ::testing::TestParamInfo<WaitCase>& info) {
                             return std::string(info.param.name);
                         });

// A pop-up of the program covers the clock while a window of another program opens beneath it,
// then goes away: the part of the clock it uncovered is invalidated, and the repaint that follows
// captures anew, so the clock shows the new window tinted. A pop-up beside the clock uncovers
// nothing of it: no repaint, the old capture stays.
struct CoverCase {
    const char* name;
    RECT cover; // relative to the clock window's top-left corner
    bool uncoversTheClock;
};

void PrintTo(const CoverCase& c, std::ostream* os) {
    *os << c.name;
}

class Uncovered : public ClockDesktopTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(Uncovered, ClockCapturesAnewWhereAWindowOverItWentAway) {
    const CoverCase& c = GetParam();
    Start(ST_OUTER_EDGE | ST_INNER_EDGE | ST_ANALOG | ST_REAL_A);
    const RECT clock = WindowRect(hwnd);
    const RECT area = ClockArea();
    const POINT corners[] = {{area.left + 3, area.top + 3},
                             {area.right - 4, area.top + 3},
                             {area.left + 3, area.bottom - 4},
                             {area.right - 4, area.bottom - 4}};
    COLORREF before[4];
    for (int i = 0; i < 4; ++i) before[i] = ClientPixel(corners[i].x, corners[i].y);

    WNDCLASSEXA coverClass = {};
    coverClass.cbSize = sizeof(coverClass);
    coverClass.lpfnWndProc = DefWindowProcA;
    coverClass.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
    coverClass.lpszClassName = "SceneCover";
    RegisterClassExA(&coverClass);
    RECT cover = c.cover;
    OffsetRect(&cover, clock.left, clock.top);
    HWND popup =
        CreateWindowExA(0, "SceneCover", "cover", WS_POPUP, cover.left, cover.top,
                        cover.right - cover.left, cover.bottom - cover.top, NULL, NULL, NULL, NULL);
    ASSERT_NE(popup, (HWND)NULL);
    ShowWindow(popup, SW_SHOWNA);
    UpdateWindow(popup);
    ASSERT_EQ(scene::desk::ScreenPixel(cover.right - 2, cover.bottom - 2), 0u)
        << "the pop-up shows";

    RECT beneath = clock;
    InflateRect(&beneath, 30, 30);
    const COLORREF newColor = 0x00308050;
    scene::desk::AddForeignWindow(beneath, newColor, 0);
    scene::desk::RunFor(200);
    EXPECT_FALSE(WmPaintPending()) << "nothing uncovered the clock yet";

    DestroyWindow(popup);
    EXPECT_EQ(WmPaintPending(), c.uncoversTheClock);
    if (c.uncoversTheClock) {
        // The uncovered part of the client area, in client coordinates.
        POINT origin = {0, 0};
        ClientToScreen(hwnd, &origin);
        RECT client;
        GetClientRect(hwnd, &client);
        OffsetRect(&client, origin.x, origin.y);
        RECT expected;
        IntersectRect(&expected, &client, &cover);
        OffsetRect(&expected, -origin.x, -origin.y);
        RECT update;
        ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
        EXPECT_TRUE(EqualRect(&update, &expected))
            << "update " << update.left << "," << update.top << "," << update.right << ","
            << update.bottom << ", uncovered " << expected.left << "," << expected.top << ","
            << expected.right << "," << expected.bottom;
    }

    scene::desk::RunFor(uint32_t(settings.wait) + 100);
    for (int i = 0; i < 4; ++i) {
        const COLORREF expected =
            c.uncoversTheClock ? scene::Multiply(newColor, settings.realColor) : before[i];
        EXPECT_EQ(Hex(ClientPixel(corners[i].x, corners[i].y)), Hex(expected)) << "corner " << i;
    }
    EXPECT_FALSE(WmPaintPending());
    EXPECT_TRUE(scene::desk::IsShown(hwnd));
}

INSTANTIATE_TEST_SUITE_P(Scene, Uncovered,
                         ::testing::Values(CoverCase{"Whole", {-20, -20, 220, 220}, true},
                                           CoverCase{"Corner", {-20, -20, 60, 50}, true},
                                           CoverCase{"Beside", {260, 0, 360, 100}, false}),
                         [](const ::testing::TestParamInfo<CoverCase>& info) {
                             return std::string(info.param.name);
                         });

using FullRepaint = ClockDesktopTest;

TEST_F(FullRepaint, LeavesNoPaintPending) {
    Start(ST_DEFAULT);
    InvalidateRect(hwnd, NULL, FALSE);
    RepaintAll(hwnd, 60);
    EXPECT_FALSE(WmPaintPending());
    EXPECT_FALSE(GetUpdateRect(hwnd, NULL, FALSE));
    EXPECT_TRUE(scene::desk::IsShown(hwnd));
}

// How long the window stays hidden, in virtual time: a paint waits `wait`, the Redraw command
// five times as long; a negative wait (the file may hold one) never blocks, however large.
TEST_F(FullRepaint, WaitsAsAskedAndNeverOnANegativeWait) {
    const struct {
        INT wait;
        uint64_t paintMs, redrawMs;
    } kCases[] = {
        {60, 60, 300}, {1000, 1000, 5000}, {0, 0, 0}, {-30, 0, 0}, {-2147483647 - 1, 0, 0},
    };
    Start(ST_DEFAULT);
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "wait " << c.wait);
        settings.wait = c.wait;
        uint64_t start = scene::desk::Now();
        SendMessageA(hwnd, WM_PAINT, 0, 0);
        EXPECT_EQ(scene::desk::Now() - start, c.paintMs) << "paint";
        start = scene::desk::Now();
        SendMessageA(hwnd, WM_COMMAND, IDM_REDRAW, 0);
        EXPECT_EQ(scene::desk::Now() - start, c.redrawMs) << "redraw";
        EXPECT_TRUE(scene::desk::IsShown(hwnd));
        EXPECT_FALSE(WmPaintPending());
    }
}

TEST_F(FullRepaint, DoesNotActivateAnInactiveWindow) {
    Start(ST_DEFAULT);
    OpenOtherWindow();
    ASSERT_EQ(GetActiveWindow(), other);
    RepaintAll(hwnd, 60);
    InvalidateRect(hwnd, NULL, FALSE);
    scene::desk::RunFor(200);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_FALSE(settings.state & ST_ACTIVE);
}

TEST_F(FullRepaint, KeepsATopmostWindowTopmostAndInItsPlace) {
    Start(ST_DEFAULT | ST_TOPMOST);
    ASSERT_TRUE(scene::desk::IsTopmost(hwnd));
    OpenOtherWindow();
    const int place = scene::desk::StackPosition(hwnd);
    EXPECT_EQ(place, 0) << "a topmost window stays above a newly opened one";
    RepaintAll(hwnd, 60);
    InvalidateRect(hwnd, NULL, FALSE);
    scene::desk::RunFor(200);
    EXPECT_TRUE(scene::desk::IsTopmost(hwnd));
    EXPECT_EQ(scene::desk::StackPosition(hwnd), place);
}

// With both edges on, the 2-pixel ring between the client border and the clock area (left,
// right, bottom) is nobody's to paint: it keeps what the screen showed beneath during the
// wait, the wallpaper untinted, through repaints in every mode, while the clock area next to
// it is tinted.
TEST_F(FullRepaint, NeverPaintsTheInsetRingWithBothEdgesOn) {
    Start(ST_DEFAULT);
    RECT client;
    GetClientRect(hwnd, &client);
    for (UINT command : {0u, UINT(IDM_MODE_FAST), UINT(IDM_FAST_RED), UINT(IDM_MODE_REAL_B)}) {
        if (command) SendMessageA(hwnd, WM_COMMAND, command, 0);
        scene::desk::RunFor(200);
        ASSERT_TRUE(scene::desk::IsShown(hwnd));
        long wrong = 0;
        std::string first;
        auto check = [&](int x, int y) {
            if (ClientPixel(x, y) != WallpaperBehind(x, y) && wrong++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                        Hex(ClientPixel(x, y)) + " over " + Hex(WallpaperBehind(x, y));
        };
        for (int y = 0; y < client.bottom; ++y)
            for (int x : {0, 1, int(client.right) - 2, int(client.right) - 1}) check(x, y);
        for (int y : {int(client.bottom) - 2, int(client.bottom) - 1})
            for (int x = 0; x < client.right; ++x) check(x, y);
        EXPECT_EQ(wrong, 0) << "after command " << command << ", first " << first;
        EXPECT_NE(ClientPixel(2, 100), WallpaperBehind(2, 100)) << "the clock area is tinted";
    }
}

} // namespace
