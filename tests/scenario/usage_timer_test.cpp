// Starting the clock when no timer is left: the warning box with its two Japanese lines and
// the caption "Vitrane2", and after it is closed WinMain returns 0 without the clock window
// ever having been shown or painted.
#include "usage_scene.h"

#include "res/cp932.h"

#include <functional>

namespace {

namespace desk = plat::headless;
using scene::Hex;

// The message box's text control, as Windows numbers it.
constexpr int kMessageTextId = 0xFFFF;

struct TimerCase {
    const char* name;
    std::function<void(HWND box)> close;
};

void PrintTo(const TimerCase& c, std::ostream* os) {
    *os << c.name;
}

class NoTimer : public UsageScene, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(NoTimer, WarnsAndEndsWithoutShowingTheWindow) {
    desk::SetTimerCapacity(0);
    std::string text, caption;
    bool clockVisibleMeanwhile = true, wallpaperMeanwhile = false;
    const auto close = GetParam().close;
    desk::Schedule(desk::Now() + 100, [&] {
        const std::vector<HWND> boxes = usage::OpenDialogs();
        ASSERT_EQ(boxes.size(), 1u);
        char buffer[256] = {};
        GetDlgItemTextA(boxes[0], kMessageTextId, buffer, sizeof buffer);
        text = buffer;
        GetWindowTextA(boxes[0], buffer, sizeof buffer);
        caption = buffer;
        HWND clock = FindWindowA("Vitrane2", NULL);
        clockVisibleMeanwhile = clock && IsWindowVisible(clock);
        // Where the window would be placed, the screen still shows the wallpaper.
        wallpaperMeanwhile = desk::ScreenPixel(110, 110) == scene::NoiseAt(110, 110);
        close(boxes[0]);
    });

    const int status = WinMain(NULL, NULL, const_cast<char*>(""), SW_SHOWNORMAL);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, Cp932("既に多くのタイマーが他のアプリケーションで使われている為、\n"
                          "タイマーが使えません。"));
    EXPECT_EQ(caption, "Vitrane2");
    EXPECT_FALSE(clockVisibleMeanwhile);
    EXPECT_TRUE(wallpaperMeanwhile);
    EXPECT_TRUE(usage::OpenDialogs().empty());
    // The window exists, hidden and never painted: no full repaint made its bitmaps.
    hwnd = FindWindowA("Vitrane2", NULL);
    ASSERT_TRUE(hwnd);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(desk::IsShown(hwnd));
    EXPECT_EQ(faceBackground, HBITMAP(NULL));
    EXPECT_EQ(titleBackdrop.titleBitmap, HBITMAP(NULL));
    for (POINT p : {POINT{12, 12}, POINT{110, 110}, POINT{208, 208}})
        EXPECT_EQ(Hex(desk::ScreenPixel(p.x, p.y)), Hex(scene::NoiseAt(p.x, p.y)));
    // Nothing was saved either: the window was not destroyed.
    EXPECT_EQ(GetFileAttributesA(iniFile.c_str()), INVALID_FILE_ATTRIBUTES);
}

INSTANTIATE_TEST_SUITE_P(
    Scene, NoTimer,
    ::testing::Values(
        TimerCase{"ClosedByEnter", [](HWND) { usage::TapKey(VK_RETURN); }},
        TimerCase{"ClosedByEscape", [](HWND) { usage::TapKey(VK_ESCAPE); }},
        TimerCase{
            "ClosedByTheOkButton",
            [](HWND box) {
                // The lone OK button sits centred at the bottom of the box.
                RECT client;
                GetClientRect(box, &client);
                desk::Click(usage::OnScreen(box, POINT{client.right / 2, client.bottom - 12 - 11}));
            }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
