// A whole session as a user goes through it, from WinMain to its return: start over a
// wallpaper, switch to fast mode and pick a text colour from the popup menu, drag the window by
// (30, 40), close it from the menu; the settings file then holds exactly that, and a second
// start in a fresh process shows the window there, in fast mode.
#include "usage_scene.h"

#include <cstdlib>
#include <functional>
#include <stdio.h>
#include <unistd.h>

namespace {

namespace desk = plat::headless;
using scene::Hex;
using usage::OnScreen;
using usage::OpenMenus;

// Set in the second process: the settings file the first one left.
const char kSecondStartVariable[] = "VITRANE2_USAGE_SECOND_START";

// The file after the session: fast mode (the real bits cleared; closing deactivated the window
// before it was saved), the text colour picked (basic red), the place moved by (30, 40).
const char* const kSavedLines[] = {"[Vitrane2]", "pos=40, 50, 240, 250", "state=16270", "wait=60",
                                   "colors=ffb66c,ff,ffb66c,d5be9b,0,0,0,0,0,0,0,0,0,0,0,0,0,0"};

class UserSession : public UsageScene {
  protected:
    // Schedules `step` `delay` virtual ms after the previous one.
    void Then(uint32_t delay, std::function<void()> step) {
        desk::Schedule(at += delay, std::move(step));
    }
    void RightClick(POINT client) {
        Then(400, [this, client] {
            const POINT p = OnScreen(FindWindowA("Vitrane2", NULL), client);
            desk::MouseButton(p, 3, true);
            desk::MouseButton(p, 3, false);
        });
    }
    // Hovers the top-level item at `position`, then clicks the item at `subPosition` of the
    // submenu that opened (or the top-level item itself when subPosition is negative).
    void Choose(int position, int subPosition, std::initializer_list<int> subSeparators = {}) {
        Then(100, [position] {
            desk::MouseMove(
                usage::MenuItemCenter(OpenMenus().at(0), position, usage::kTopSeparators));
        });
        Then(100, [position, subPosition, subSeparators] {
            const std::vector<HWND> menus = OpenMenus();
            const POINT item =
                subPosition < 0
                    ? usage::MenuItemCenter(menus.at(0), position, usage::kTopSeparators)
                    : usage::MenuItemCenter(menus.at(0), subPosition, subSeparators);
            desk::MouseMove(item);
            desk::Click(item);
        });
    }
    static std::string Expected(const char* lineBreak) {
        std::string text;
        for (const char* line : kSavedLines) text += std::string(line) + lineBreak;
        return text;
    }

    uint64_t at = 0;
};

TEST_F(UserSession, FastModeTextColourAndAMoveSurviveARestart) {
    if (const char* saved = std::getenv(kSecondStartVariable)) {
        // The second start, in a process of its own over the same wallpaper.
        WriteIni(saved);
        RECT placed{};
        DWORD state = 0;
        std::vector<std::string> wrong;
        at = desk::Now();
        Then(600, [&] {
            HWND clock = FindWindowA("Vitrane2", NULL);
            hwnd = clock;
            GetWindowRect(clock, &placed);
            state = settings.state;
            // The backdrop is the wallpaper through the fast pattern.
            const RECT area = ClockArea();
            for (int y = area.top + 2; y < area.top + 8; ++y)
                for (int x = area.left + 2; x < area.left + 8; ++x) {
                    const COLORREF expected =
                        WallpaperBehind(x, y) & FastFilterAt(x - area.left, y - area.top);
                    if (ClientPixel(x, y) != expected)
                        wrong.push_back(Hex(ClientPixel(x, y)) + " instead of " + Hex(expected));
                }
            desk::RequestClose(clock);
        });
        EXPECT_EQ(WinMain(NULL, NULL, const_cast<char*>(""), SW_SHOWNORMAL), 0);
        hwnd = NULL;
        EXPECT_TRUE(RectIs(placed, 40, 50, 240, 250));
        EXPECT_EQ(state & ~DWORD(ST_ACTIVE), DWORD(ST_DEFAULT & ~ST_REAL_MASK));
        EXPECT_EQ(settings.textColor, RGB(255, 0, 0));
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels, the first " << wrong.front();
        return;
    }

    // The first start: no settings file yet, the window at (10, 10, 210, 210).
    at = desk::Now();
    RECT startedAt{};
    DWORD afterFastMode = 0;
    COLORREF afterColour = 0;
    RECT afterDrag{};
    Then(300, [&] { GetWindowRect(FindWindowA("Vitrane2", NULL), &startedAt); });
    // Fast mode: the mode submenu (position 4), its first item.
    RightClick({60, 80});
    Choose(4, 0);
    Then(600, [&] { afterFastMode = settings.state; });
    // The text colour: the view submenu (position 8), its last item; basic red, OK.
    RightClick({60, 80});
    Choose(8, 9, usage::kViewSeparators);
    Then(300, [] {
        desk::Click(OnScreen(usage::OpenDialogs().at(0), POINT{6 + 13, 22 + 22 + 11}));
    });
    Then(100, [] { desk::Click(OnScreen(usage::OpenDialogs().at(0), POINT{40, 268})); });
    Then(600, [&] { afterColour = settings.textColor; });
    // The drag: press inside, five steps of (6, 8), release where the last step was.
    Then(100, [] { desk::MouseButton(POINT{110, 110}, 1, true); });
    for (int step = 1; step <= 5; ++step)
        Then(20, [step] { desk::MouseMove(POINT{110 + 6 * step, 110 + 8 * step}); });
    Then(20, [] { desk::MouseButton(POINT{140, 150}, 1, false); });
    Then(600, [&] { GetWindowRect(FindWindowA("Vitrane2", NULL), &afterDrag); });
    // Close: the top level's last item.
    RightClick({60, 80});
    Choose(13, -1);

    EXPECT_EQ(WinMain(NULL, NULL, const_cast<char*>(""), SW_SHOWNORMAL), 0);
    EXPECT_FALSE(IsWindow(FindWindowA("Vitrane2", NULL)));
    EXPECT_TRUE(RectIs(startedAt, 10, 10, 210, 210));
    EXPECT_EQ(afterFastMode & ~DWORD(ST_ACTIVE), DWORD(ST_DEFAULT & ~ST_REAL_MASK));
    EXPECT_EQ(Hex(afterColour), Hex(RGB(255, 0, 0)));
    EXPECT_TRUE(RectIs(afterDrag, 40, 50, 240, 250));

    const std::string saved = ReadIni();
    const char* lineBreak = saved.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    ASSERT_EQ(saved, Expected(lineBreak));

    // The second start runs this same case in a fresh process, with the file as it was left.
    setenv(kSecondStartVariable, saved.c_str(), 1);
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string command =
        std::string("'") + self + "' --gtest_filter=UserSession.FastModeTextColourAndAMove* 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_TRUE(child);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, child)) output += buffer;
    const int status = pclose(child);
    unsetenv(kSecondStartVariable);
    EXPECT_EQ(status, 0) << output;
}

} // namespace
