// The two colour commands as a user meets them: the colour dialog opens on the colour in use,
// OK stores the pick (the real colour together with its three channels), Cancel changes
// nothing, the window is repainted either way, and the custom colours are one shared set.
#include "backdrop_desktop.h"

#include "menu/menu.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

using scene::Hex;
namespace desk = plat::headless;

// Client points of the colour dialog's parts.
const POINT kRedSwatch = {6 + 13, 22 + 22 + 11}; // basic colours, row 1, column 0
const POINT kOk = {40, 268};
const POINT kAdd = {330, 268}; // add the current colour to the custom colours

HWND OpenDialog() {
    HWND found = NULL;
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            char name[64];
            GetClassNameA(window, name, sizeof name);
            if (std::string(name) == "Vitrane2Dialog" && IsWindowVisible(window)) {
                *reinterpret_cast<HWND*>(param) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void ClickInDialog(uint64_t at, POINT client) {
    desk::Schedule(at, [client] {
        POINT point = client;
        ClientToScreen(OpenDialog(), &point);
        desk::Click(point);
    });
}

struct PickCase {
    const char* name;
    UINT command;
    bool pickRed; // red, added to the custom colours, then OK; otherwise Escape
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

class ColourPick : public ClockDesktopTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(ColourPick, StoresThePickOrNothingAndRepaints) {
    const PickCase& c = GetParam();
    Start(ST_DEFAULT);
    const Settings before = settings;
    const bool real = c.command == IDM_REAL_COLOR;
    bool dialogOpen = false;
    desk::Schedule(desk::Now() + 50, [&] { dialogOpen = OpenDialog() != NULL; });
    if (c.pickRed) {
        ClickInDialog(desk::Now() + 100, kRedSwatch);
        ClickInDialog(desk::Now() + 150, kAdd);
        ClickInDialog(desk::Now() + 200, kOk);
    } else {
        desk::Schedule(desk::Now() + 100, [] {
            desk::Key(VK_ESCAPE, true);
            desk::Key(VK_ESCAPE, false);
        });
    }
    SendMessageA(hwnd, WM_COMMAND, c.command, 0);
    EXPECT_TRUE(dialogOpen) << "the colour dialog did not open";
    EXPECT_EQ(OpenDialog(), (HWND)NULL);
    EXPECT_TRUE(GetUpdateRect(hwnd, NULL, FALSE)) << "the window is repainted in every case";

    const COLORREF red = RGB(255, 0, 0);
    const COLORREF expectedReal = c.pickRed && real ? red : before.realColor;
    const COLORREF expectedText = c.pickRed && !real ? red : before.textColor;
    EXPECT_EQ(Hex(settings.realColor), Hex(expectedReal));
    EXPECT_EQ(Hex(settings.textColor), Hex(expectedText));
    EXPECT_EQ(settings.realRed, GetRValue(expectedReal));
    EXPECT_EQ(settings.realGreen, GetGValue(expectedReal));
    EXPECT_EQ(settings.realBlue, GetBValue(expectedReal));
    const COLORREF* custom = settings.customColors;
    EXPECT_EQ(std::count(custom, custom + 16, red), c.pickRed ? 1 : 0)
        << "the custom colours are written back in place";

    // The repaint that follows tints with the colour now in use.
    desk::RunFor(200);
    const RECT area = ClockArea();
    EXPECT_EQ(Hex(ClientPixel(area.left + 3, area.top + 3)),
              Hex(scene::Tinted(WallpaperBehind(area.left + 3, area.top + 3), settings.state,
                                settings.realColor)));
}

INSTANTIATE_TEST_SUITE_P(Scene, ColourPick,
                         ::testing::Values(PickCase{"RealColourRed", IDM_REAL_COLOR, true},
                                           PickCase{"RealColourCancelled", IDM_REAL_COLOR, false},
                                           PickCase{"TextColourRed", IDM_TEXT_COLOR, true},
                                           PickCase{"TextColourCancelled", IDM_TEXT_COLOR, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
