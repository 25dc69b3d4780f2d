// desktops_test.cpp: the real clock on today's desktops (window managers, a panel, compositing
// managers, two Xinerama screens, a screen split into two monitors), over a wallpaper the test
// drew with a window of one colour partly beneath the clock.
// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "win32_program.h"

namespace x11test {
namespace {

// Each desktop starts on Xvfb, composites when it should and shows the wallpaper.
class DesktopStart : public ::testing::TestWithParam<Desktop> {};

TEST_P(DesktopStart, StartsAndDraws) {
    const std::string missing = MissingTool(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    XServer server;
    DesktopSpec spec;
    spec.desktop = GetParam();
    std::string problem = server.Start(spec);
    if (!problem.empty() && server.unavailable()) GTEST_SKIP() << problem;
    ASSERT_EQ(problem, "");
    EXPECT_EQ(server.CompositorRunning(), Composites(GetParam()));
    if (ShowsRootWallpaper(GetParam())) {
        // The middle of the screen, clear of panels and task bars, shows the wallpaper.
        constexpr int kLeft = 300, kTop = 200, kWidth = 400, kHeight = 300;
        std::vector<uint32_t> shot = server.Grab(kLeft, kTop, kWidth, kHeight);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                wrong +=
                    shot[static_cast<size_t>(y) * kWidth + x] != Wallpaper(kLeft + x, kTop + y);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopStart, ::testing::ValuesIn(kAllDesktops),
                         [](const auto& info) { return DesktopName(info.param); });

} // namespace
} // namespace x11test
