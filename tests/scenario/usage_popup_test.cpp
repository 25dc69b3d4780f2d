// The popup menu as a user opens it on the clock (right button at the pointer, the context-menu
// key or M at client (20, 20), on key release) and chooses from it with the mouse and the keys,
// and the about box reached through it: OK and Enter close it, Escape does not.
#include "usage_scene.h"

#include <platform/driver.h>

#include <functional>

#include "track/track.h"

namespace {

namespace desk = plat::headless;
using plat::kModControl;
using plat::kModShift;
using usage::OnScreen;
using usage::OpenDialogs;
using usage::OpenMenus;

class PopupScene : public UsageScene {
  protected:
    // Runs the loop until the events already injected are handled and any menu or dialog they
    // opened was closed by the scheduled steps.
    static void Settle() { desk::RunFor(2000); }
    // Schedules `steps` 100 virtual ms apart from now.
    static void Steps(std::vector<std::function<void()>> steps) {
        uint64_t at = desk::Now();
        for (auto& step : steps) desk::Schedule(at += 100, step);
    }
};

enum class Opener { RightButton, AppsKey, MKey, ShiftM, ControlM };

struct OpenCase {
    const char* name;
    Opener opener;
    POINT client; // where the menu's top-left corner is expected, client coordinates
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class PopupOpens : public PopupScene, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PopupOpens, AtThePointerOrAtTwentyTwenty) {
    const OpenCase& c = GetParam();
    StartCounted(ST_DEFAULT);
    RECT menu{};
    bool openAfterKeyPress = false;
    Steps({[&] {
        const std::vector<HWND> menus = OpenMenus();
        if (!menus.empty()) GetWindowRect(menus.front(), &menu);
        usage::TapKey(VK_ESCAPE);
    }});
    if (c.opener == Opener::RightButton) {
        desk::MouseButton(OnScreen(hwnd, c.client), 3, true);
        desk::MouseButton(OnScreen(hwnd, c.client), 3, false);
    } else {
        const UINT key = c.opener == Opener::AppsKey ? VK_APPS : 'M';
        const uint32_t modifiers = c.opener == Opener::ShiftM     ? kModShift
                                   : c.opener == Opener::ControlM ? uint32_t(kModControl)
                                                                  : 0u;
        // The pointer lies elsewhere: the keys open the menu at (20, 20) wherever it is.
        desk::MouseMove(OnScreen(hwnd, POINT{150, 160}));
        desk::Key(key, true, modifiers);
        desk::RunFor(20);
        openAfterKeyPress = !OpenMenus().empty();
        desk::Key(key, false, modifiers);
    }
    Settle();
    EXPECT_FALSE(openAfterKeyPress) << "the keys act on release";
    const POINT expected = OnScreen(hwnd, c.client);
    EXPECT_EQ(menu.left, expected.x);
    EXPECT_EQ(menu.top, expected.y);
    EXPECT_GT(menu.bottom - menu.top, 200) << "the whole popup opened";
    EXPECT_TRUE(OpenMenus().empty());
    EXPECT_EQ(trackState.trackMode, TRACK_IDLE);
}

INSTANTIATE_TEST_SUITE_P(Scene, PopupOpens,
                         ::testing::Values(OpenCase{"RightButton", Opener::RightButton, {57, 83}},
                                           OpenCase{"ContextMenuKey", Opener::AppsKey, {20, 20}},
                                           OpenCase{"M", Opener::MKey, {20, 20}},
                                           OpenCase{"ShiftM", Opener::ShiftM, {20, 20}},
                                           OpenCase{"ControlM", Opener::ControlM, {20, 20}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Items chosen with the mouse and with the keys reach the clock's commands.
struct ChooseCase {
    const char* name;
    bool byKeys; // opened by M and chosen by keys, else by the right button and clicks
    std::vector<UINT> keys;
    std::vector<std::pair<int, int>>
        clicks;    // (menu level, item position): hovered, the last clicked
    DWORD toggled; // state bits the command flips
};

void PrintTo(const ChooseCase& c, std::ostream* os) {
    *os << c.name;
}

class PopupChooses : public PopupScene, public ::testing::WithParamInterface<ChooseCase> {};

TEST_P(PopupChooses, TheCommandIsCarriedOutAndRepaints) {
    const ChooseCase& c = GetParam();
    StartCounted(ST_DEFAULT);
    const DWORD before = settings.state;
    std::vector<std::function<void()>> steps;
    for (UINT key : c.keys) steps.push_back([key] { usage::TapKey(key); });
    for (size_t i = 0; i < c.clicks.size(); ++i) {
        const auto [level, position] = c.clicks[i];
        const bool last = i + 1 == c.clicks.size();
        steps.push_back([level, position, last] {
            const std::vector<HWND> menus = OpenMenus(); // the deepest first
            ASSERT_EQ(menus.size(), size_t(level + 1));
            const POINT at =
                usage::MenuItemCenter(menus.front(), position,
                                      level == 0 ? usage::kTopSeparators : usage::kViewSeparators);
            desk::MouseMove(at);
            if (last) desk::Click(at);
        });
    }
    steps.push_back([] { // a way out, should the menu still be open
        for (size_t i = OpenMenus().size(); i > 0; --i) usage::TapKey(VK_ESCAPE);
    });
    Steps(steps);
    if (c.byKeys) {
        usage::TapKey('M');
    } else {
        desk::MouseButton(OnScreen(hwnd, POINT{30, 40}), 3, true);
        desk::MouseButton(OnScreen(hwnd, POINT{30, 40}), 3, false);
    }
    Settle();
    EXPECT_TRUE(OpenMenus().empty());
    EXPECT_EQ((settings.state ^ before) & ~DWORD(ST_ACTIVE), c.toggled);
    EXPECT_EQ(usage::paintCount, 1);
    EXPECT_FALSE(WmPaintPending());
}

INSTANTIATE_TEST_SUITE_P(
    Scene, PopupChooses,
    ::testing::Values(
        ChooseCase{"MouseInTheViewSubmenu", false, {}, {{0, 8}, {1, 6}}, ST_ANALOG},
        ChooseCase{"MouseInTheModeSubmenu", false, {}, {{0, 4}, {1, 2}}, ST_REAL_A | ST_REAL_B},
        ChooseCase{"KeysByMnemonics", true, {'V', 'U'}, {}, ST_UPTIME},
        ChooseCase{"KeysByArrows",
                   true,
                   {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN},
                   {},
                   ST_REAL_A},
        // Fast mode chosen by the mode submenu's first item.
        ChooseCase{"KeysIntoFastMode", true, {'T', 'F'}, {}, ST_REAL_A}),
    [](const auto& info) { return std::string(info.param.name); });

// The about box, opened from the menu with its mnemonic.
enum class AboutClose { OkButton, Enter, EscapeThenEnter };

struct AboutCase {
    const char* name;
    AboutClose close;
};

void PrintTo(const AboutCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockAboutBox : public PopupScene, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(ClockAboutBox, ClosesByOkAndEnterOnly) {
    const AboutCase& c = GetParam();
    StartCounted(ST_DEFAULT);
    char caption[64] = {};
    RECT box{};
    bool openAfterEscape = false;
    std::vector<std::function<void()>> steps = {[] { usage::TapKey('A'); },
                                                [&] {
                                                    HWND dialog = OpenDialogs().at(0);
                                                    GetWindowTextA(dialog, caption, sizeof caption);
                                                    GetWindowRect(dialog, &box);
                                                }};
    if (c.close == AboutClose::OkButton)
        steps.push_back([] {
            HWND dialog = OpenDialogs().at(0);
            RECT ok{123, 80, 159, 93}; // dialog units
            MapDialogRect(dialog, &ok);
            desk::Click(
                OnScreen(dialog, POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2}));
        });
    if (c.close == AboutClose::EscapeThenEnter) {
        steps.push_back([] { usage::TapKey(VK_ESCAPE); });
        steps.push_back([&] { openAfterEscape = !OpenDialogs().empty(); });
    }
    if (c.close != AboutClose::OkButton) steps.push_back([] { usage::TapKey(VK_RETURN); });
    bool stillOpen = false;
    steps.push_back([&] { // a way out, should the box still be open
        stillOpen = !OpenDialogs().empty();
        if (stillOpen) EndDialog(OpenDialogs().at(0), 0);
    });
    Steps(steps);
    usage::TapKey(VK_APPS);
    Settle();
    // "Vitrane2について" in code page 932.
    EXPECT_STREQ(caption, "Vitrane2\x82\xc9\x82\xc2\x82\xa2\x82\xc4");
    const POINT origin = OnScreen(hwnd, POINT{0, 0});
    EXPECT_EQ(box.left, origin.x);
    EXPECT_EQ(box.top, origin.y);
    if (c.close == AboutClose::EscapeThenEnter) {
        EXPECT_TRUE(openAfterEscape);
    }
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    EXPECT_EQ(settings.state & ~DWORD(ST_ACTIVE), DWORD(ST_DEFAULT));
}

INSTANTIATE_TEST_SUITE_P(Scene, ClockAboutBox,
                         ::testing::Values(AboutCase{"OkButton", AboutClose::OkButton},
                                           AboutCase{"Enter", AboutClose::Enter},
                                           AboutCase{"EscapeLeavesItOpen",
                                                     AboutClose::EscapeThenEnter}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
