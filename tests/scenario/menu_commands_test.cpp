// Menu commands seen on the screen: which ids lead to a full repaint from a fresh capture,
// how long Redraw keeps the window hidden (virtual time), what the colour dialog leaves behind
// when it is cancelled or a colour is picked, and the topmost band entered and left.
#include "usage_scene.h"

namespace {

namespace desk = plat::headless;
using scene::Hex;
using usage::OnScreen;

constexpr COLORREF kPlain = RGB(200, 150, 90);

// Ids without an item: the gaps between the option ids repaint, the ids outside do not; the
// notification code in the high word is ignored.
struct RepaintCase {
    const char* name;
    WPARAM wParam;
    bool repaints;
};

void PrintTo(const RepaintCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandRepaint : public UsageScene, public ::testing::WithParamInterface<RepaintCase> {};

TEST_P(CommandRepaint, OnlyTheOptionRangeRepaints) {
    const RepaintCase& c = GetParam();
    StartCounted(ST_DEFAULT);
    const DWORD state = settings.state;
    const COLORREF shown = BackdropPixel();
    // A fresh capture would now see a plain wallpaper.
    desk::SetWallpaperColor(kPlain);
    PostMessageA(hwnd, WM_COMMAND, c.wParam, 0);
    desk::RunFor(400);
    EXPECT_EQ(usage::paintCount, c.repaints ? 1 : 0);
    EXPECT_EQ(Hex(BackdropPixel()), Hex(c.repaints ? FreshBackdropOver(kPlain) : shown));
    EXPECT_EQ(settings.state, state) << "an id without an item changes nothing";
    EXPECT_FALSE(WmPaintPending());
    EXPECT_TRUE(Checked(IDM_ANALOG)) << "the marks are still those of the word";
    EXPECT_FALSE(Grayed(IDM_REAL_COLOR));
}

INSTANTIATE_TEST_SUITE_P(
    Scene, CommandRepaint,
    ::testing::Values(RepaintCase{"Zero", 0, false}, RepaintCase{"Nine", 9, false},
                      RepaintCase{"Sixteen", 16, true}, RepaintCase{"Seventeen", 17, true},
                      RepaintCase{"Eighteen", 18, true}, RepaintCase{"Nineteen", 19, true},
                      RepaintCase{"TwentyNine", 29, true},
                      RepaintCase{"NineteenFromAnAccelerator", MAKEWPARAM(19, 1), true},
                      RepaintCase{"ThirtyThree", 33, false},
                      RepaintCase{"TopOfTheLowWord", 0xFFFF, false},
                      RepaintCase{"ThirtyThreeWithSixteenAbove", MAKEWPARAM(33, 16), false}),
    [](const auto& info) { return std::string(info.param.name); });

// How long the window stays hidden before the capture, seen two ways: virtual time, and a
// window beneath that repaints a set time after it is uncovered, whose colour the capture sees
// only when the wait reached that time (otherwise it copies the clock's own stale image).
struct RedrawWaitCase {
    const char* name;
    int wait;
    bool redraw; // the Redraw command, else an ordinary repaint
    uint32_t repaintDelay;
    uint64_t hiddenFor;
    bool seesTheWindowBeneath;
};

void PrintTo(const RedrawWaitCase& c, std::ostream* os) {
    *os << c.name;
}

class RedrawWait : public UsageScene, public ::testing::WithParamInterface<RedrawWaitCase> {};

TEST_P(RedrawWait, KeepsTheWindowHiddenFiveTimesTheWait) {
    const RedrawWaitCase& c = GetParam();
    const COLORREF beneath = RGB(40, 220, 160);
    desk::AddForeignWindow(RECT{0, 0, 400, 400}, beneath, c.repaintDelay);
    StartCounted(ST_DEFAULT, c.wait);
    ASSERT_EQ(Hex(BackdropPixel()), Hex(FreshBackdropOver(beneath)));

    const uint64_t before = desk::Now();
    if (c.redraw) {
        SendMessageA(hwnd, WM_COMMAND, IDM_REDRAW, 0);
    } else {
        InvalidateRect(hwnd, NULL, FALSE);
        UpdateWindow(hwnd);
    }
    EXPECT_EQ(desk::Now() - before, c.hiddenFor);
    const COLORREF fresh = FreshBackdropOver(beneath);
    const COLORREF stale = FreshBackdropOver(fresh);
    EXPECT_EQ(Hex(BackdropPixel()), Hex(c.seesTheWindowBeneath ? fresh : stale));
    EXPECT_TRUE(desk::IsShown(hwnd));
    EXPECT_FALSE(WmPaintPending()) << "the repaint absorbs its own hide and show";
}

INSTANTIATE_TEST_SUITE_P(
    Scene, RedrawWait,
    ::testing::Values(RedrawWaitCase{"RedrawSixtyReachesThreeHundred", 60, true, 300, 300, true},
                      RedrawWaitCase{"RedrawSixtyNotThreeHundredOne", 60, true, 301, 300, false},
                      RedrawWaitCase{"PaintSixtyReachesSixty", 60, false, 60, 60, true},
                      RedrawWaitCase{"PaintSixtyNotSixtyOne", 60, false, 61, 60, false},
                      RedrawWaitCase{"RedrawOfTheLargestWait", 1000, true, 5000, 5000, true},
                      RedrawWaitCase{"RedrawOfNoWait", 0, true, 1, 0, false},
                      RedrawWaitCase{"RedrawOfANegativeWaitDoesNotBlock", -40, true, 1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The colour dialog from the menu. Client points of the dialog, as it lays them out.
POINT BasicSwatch(int row, int col) {
    return POINT{6 + col * 26 + 13, 22 + row * 22 + 11};
}
const POINT kOk{40, 268};
const POINT kCancel{120, 268};

enum class Close { Ok, CancelButton, Escape };

struct ColourCase {
    const char* name;
    UINT id;
    bool pickBlue; // click the basic blue first
    Close close;
    COLORREF realColor, textColor;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class ColourChoice : public UsageScene, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourChoice, StoresTheResultAndInvalidatesTheWholeWindow) {
    const ColourCase& c = GetParam();
    StartCounted(ST_DEFAULT);
    const Settings before = settings;
    ASSERT_FALSE(WmPaintPending());
    const Close close = c.close;
    if (c.pickBlue)
        desk::Schedule(desk::Now() + 100, [] {
            desk::Click(OnScreen(usage::OpenDialogs().at(0), BasicSwatch(3, 4)));
        });
    desk::Schedule(desk::Now() + 200, [close] {
        HWND dialog = usage::OpenDialogs().at(0);
        if (close == Close::Escape) usage::TapKey(VK_ESCAPE);
        if (close == Close::CancelButton) desk::Click(OnScreen(dialog, kCancel));
        if (close == Close::Ok) desk::Click(OnScreen(dialog, kOk));
    });
    SendMessageA(hwnd, WM_COMMAND, c.id, 0);
    EXPECT_TRUE(usage::OpenDialogs().empty());

    EXPECT_EQ(Hex(settings.realColor), Hex(c.realColor));
    EXPECT_EQ(Hex(settings.textColor), Hex(c.textColor));
    EXPECT_EQ(settings.realRed, int(GetRValue(c.realColor)));
    EXPECT_EQ(settings.realGreen, int(GetGValue(c.realColor)));
    EXPECT_EQ(settings.realBlue, int(GetBValue(c.realColor)));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(settings.customColors[i], before.customColors[i]) << i;
    EXPECT_EQ(settings.state, before.state);

    // The whole client area waits for a repaint, not only the part the dialog covered.
    RECT update{}, client;
    ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    GetClientRect(hwnd, &client);
    EXPECT_TRUE(RectIs(update, client.left, client.top, client.right, client.bottom));

    // The repaint shows the backdrop in the colour now chosen.
    desk::RunFor(400);
    const RECT area = ClockArea();
    EXPECT_EQ(Hex(BackdropPixel()),
              Hex(scene::Multiply(WallpaperBehind(area.left + 3, area.top + 3), c.realColor)));
}

constexpr COLORREF kRealDefault = 0x00FFB66C, kTextDefault = 0x00D5BE9B;
constexpr COLORREF kBlue = RGB(0, 0, 255);

INSTANTIATE_TEST_SUITE_P(
    Scene, ColourChoice,
    ::testing::Values(ColourCase{"TextCancelledByEscape", IDM_TEXT_COLOR, true, Close::Escape,
                                 kRealDefault, kTextDefault},
                      ColourCase{"TextCancelledByTheButton", IDM_TEXT_COLOR, true,
                                 Close::CancelButton, kRealDefault, kTextDefault},
                      ColourCase{"RealCancelled", IDM_REAL_COLOR, true, Close::Escape, kRealDefault,
                                 kTextDefault},
                      ColourCase{"RealOkAtOnceKeepsIt", IDM_REAL_COLOR, false, Close::Ok,
                                 kRealDefault, kTextDefault},
                      ColourCase{"RealBlue", IDM_REAL_COLOR, true, Close::Ok, kBlue, kTextDefault},
                      ColourCase{"TextBlue", IDM_TEXT_COLOR, true, Close::Ok, kRealDefault, kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsageScene, TopmostTwiceEntersAndLeavesTheBandRepaintingEachTime) {
    StartCounted(ST_DEFAULT);
    const COLORREF wallpapers[] = {RGB(30, 60, 90), RGB(90, 60, 30)};
    for (int round = 0; round < 2; ++round) {
        const bool topmost = round == 0;
        desk::SetWallpaperColor(wallpapers[round]);
        usage::paintCount = 0;
        Command(IDM_TOPMOST);
        EXPECT_EQ(desk::IsTopmost(hwnd), topmost) << "round " << round;
        EXPECT_EQ((settings.state & ST_TOPMOST) != 0, topmost) << "round " << round;
        EXPECT_EQ(Checked(IDM_TOPMOST), topmost) << "round " << round;
        EXPECT_EQ(usage::paintCount, 1) << "round " << round;
        EXPECT_EQ(Hex(BackdropPixel()), Hex(FreshBackdropOver(wallpapers[round])))
            << "round " << round;
        EXPECT_TRUE(desk::IsShown(hwnd));
    }
}

} // namespace
