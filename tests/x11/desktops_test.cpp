// desktops_test.cpp: the real clock on today's desktops (window managers, a panel, compositing
// managers, two Xinerama screens, a screen split into two monitors), over a wallpaper the test
// drew with a window of one colour partly beneath the clock.
// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "win32_program.h"

namespace x11test {
namespace {

// How many pixels of the screen's rectangle differ from the wallpaper.
int PixelsOffTheWallpaper(const XServer& server, int left, int top, int width, int height) {
    std::vector<uint32_t> shot = server.Grab(left, top, width, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            wrong += shot[static_cast<size_t>(y) * width + x] != Wallpaper(left + x, top + y);
        }
    }
    return wrong;
}

// Each desktop starts on Xvfb, composites when it should, and shows the wallpaper in the middle
// of the screen (clear of panels and task bars), also where a window was and went.
class DesktopStart : public ::testing::TestWithParam<Desktop> {};

TEST_P(DesktopStart, StartsAndShowsTheWallpaper) {
    const std::string missing = MissingTool(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    XServer server;
    DesktopSpec spec;
    spec.desktop = GetParam();
    std::string problem = server.Start(spec);
    if (!problem.empty() && server.unavailable()) GTEST_SKIP() << problem;
    ASSERT_EQ(problem, "");
    EXPECT_EQ(server.CompositorRunning(), Composites(GetParam()));
    EXPECT_EQ(PixelsOffTheWallpaper(server, 300, 200, 400, 300), 0);

    IgnoreXErrors ignore(server.display());
    Window passing = server.CreateForeignWindow(400, 300, 200, 150, 0x00FF00);
    XMapRaised(server.display(), passing);
    XSync(server.display(), False);
    ASSERT_TRUE(XServer::WaitFor([&] { return server.Grab(500, 370, 1, 1)[0] == 0x00FF00; }, 5000));
    XDestroyWindow(server.display(), passing);
    XSync(server.display(), False);
    EXPECT_TRUE(XServer::WaitFor(
        [&] { return PixelsOffTheWallpaper(server, 300, 200, 400, 300) == 0; }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopStart, ::testing::ValuesIn(kAllDesktops),
                         [](const auto& info) { return DesktopName(info.param); });

} // namespace
} // namespace x11test
