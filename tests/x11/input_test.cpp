// input_test.cpp: synthetic input (xdotool, through XTEST) reaching the backend with the right
// screen coordinates, buttons, virtual keys, characters and modifiers; pointer capture; focus.
#include "x11_fixture.h"

namespace x11test {
namespace {

// Runs each test once per manager. Set-up leaves a shown window at (200, 200)-(400, 400), the
// pointer inside it and activation requested, so a test can send input at once.
class Input : public DesktopTest, public ::testing::WithParamInterface<Manager> {
  protected:
    void SetUp() override {
        if (!CommandExists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        StartDesktop(GetParam());
        window = CreateWindow(rect, NativeKind::TopLevel, &cookie);
        ShowAndPresent(window, Pixels(200, 200, 0x00303030));
        // At (250, 260) the pointer is 50, 60 from the window's corner, so client coordinates
        // could not pass for the screen coordinates the tests expect.
        ASSERT_EQ(x11test::Run({"xdotool", "mousemove", "250", "260"}), 0);
        kX11Driver.activate(window);
        // The result is not checked: set-up goes on after 2 seconds even when no focus event came.
        PumpUntil([&](const Event& e) { return e.type == kFocusInEvent; }, 2000);
    }

    // Takes events until one matches. After a timeout the last event is some other one or there is
    // none, so the match is tried again on it. A failure does not end the test. Events ahead of
    // the match are dropped, so expectations must follow the order of arrival.
    template <class Match> Event Expect(Match match, const char* what) {
        auto events = PumpUntil(match, 3000);
        EXPECT_TRUE(!events.empty() && match(events.back())) << what;
        return events.empty() ? Event{} : events.back();
    }

    const RECT rect{200, 200, 400, 400};
    // Only its address counts: events carry it back to tell which window they belong to.
    int cookie = 0;
    NativeWindow* window = nullptr;
};

TEST_P(Input, ClicksArriveWithScreenCoordinates) {
    const struct {
        const char* button;
        int expected;
    } cases[] = {{"1", 1}, {"3", 3}};
    for (const auto& c : cases) {
        ASSERT_EQ(x11test::Run({"xdotool", "mousemove", "250", "260", "click", c.button}), 0);
        Event down =
            Expect([](const Event& e) { return e.type == EventType::ButtonDown; }, c.button);
        EXPECT_EQ(down.button, c.expected);
        EXPECT_EQ(down.cookie, &cookie);
        EXPECT_EQ(down.point.x, 250);
        EXPECT_EQ(down.point.y, 260);
        Event up = Expect([](const Event& e) { return e.type == EventType::ButtonUp; }, c.button);
        EXPECT_EQ(up.button, c.expected);
    }
}

TEST_P(Input, KeysArriveAsVirtualKeysAndCharacters) {
    // A letter's virtual key is its capital with or without Shift; Ctrl+Z gives the character 0x5A
    // - 0x40 = 0x1A.
    const struct {
        const char* keys;
        uint32_t vk;
        uint32_t modifiers;
        uint32_t ch; // 0: no character
    } cases[] = {
        {"Escape", 0x1B, 0, 0x1B},
        {"Menu", 0x5D, 0, 0},
        {"m", 'M', 0, 'm'},
        {"shift+b", 'B', plat::kModShift, 'B'},
        {"ctrl+z", 'Z', plat::kModControl, 0x1A},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(x11test::Run({"xdotool", "key", c.keys}), 0);
        // Stopping at the key's own release gathers its press and character in one batch. A
        // modifier released later falls into the next case's batch, where the search by virtual
        // key passes over it.
        auto events = PumpUntil(
            [&](const Event& e) { return e.type == EventType::KeyUp && e.vk == c.vk; }, 3000);
        auto down = std::find_if(events.begin(), events.end(), [&](const Event& e) {
            return e.type == EventType::KeyDown && e.vk == c.vk;
        });
        ASSERT_NE(down, events.end()) << c.keys;
        EXPECT_EQ(down->cookie, &cookie) << c.keys;
        EXPECT_EQ(down->modifiers, c.modifiers) << c.keys;
        auto ch = std::find_if(events.begin(), events.end(),
                               [](const Event& e) { return e.type == EventType::Char; });
        if (c.ch) {
            ASSERT_NE(ch, events.end()) << c.keys;
            EXPECT_EQ(ch->ch, c.ch) << c.keys;
        } else {
            EXPECT_EQ(ch, events.end()) << c.keys;
        }
    }
}

TEST_P(Input, CaptureKeepsReportingOutsideTheWindow) {
    // The button stays down until the mouseup below, so the move happens in mid-drag.
    ASSERT_EQ(x11test::Run({"xdotool", "mousemove", "300", "300", "mousedown", "1"}), 0);
    Expect([](const Event& e) { return e.type == EventType::ButtonDown; }, "press");
    kX11Driver.setCapture(window);
    ASSERT_EQ(x11test::Run({"xdotool", "mousemove", "700", "600"}), 0);
    // Matching x = 700, well right of the window's edge at 400, passes over earlier motion.
    Event move = Expect(
        [](const Event& e) { return e.type == EventType::MouseMove && e.point.x == 700; }, "move");
    EXPECT_EQ(move.cookie, &cookie);
    EXPECT_EQ(move.point.y, 600);
    ASSERT_EQ(x11test::Run({"xdotool", "mouseup", "1"}), 0);
    Event up = Expect([](const Event& e) { return e.type == EventType::ButtonUp; }, "release");
    EXPECT_EQ(up.cookie, &cookie);
    EXPECT_EQ(up.point.x, 700);
    kX11Driver.setCapture(nullptr);
    POINT at{};
    kX11Driver.cursorPos(&at);
    EXPECT_EQ(at.x, 700);
    EXPECT_EQ(at.y, 600);
}

TEST_P(Input, FocusFollowsActivation) {
    Window foreign = server.CreateForeignWindow(600, 100, 100, 100, 0x00808080);
    XMapWindow(server.display(), foreign);
    XSync(server.display(), False);
    // X refuses the focus to a window that is not viewable, so this wait must precede
    // XSetInputFocus.
    ASSERT_TRUE(XServer::WaitFor([&] { return server.Viewable(foreign); }, 3000));
    kX11Driver.activate(window);
    Window focus = 0;
    int revert = 0;
    ASSERT_TRUE(XServer::WaitFor(
        [&] {
            // The backend handles its events between looks at the focus.
            Pump(10);
            XGetInputFocus(server.display(), &focus, &revert);
            return focus == XidOf(window);
        },
        3000));
    XSetInputFocus(server.display(), foreign, RevertToPointerRoot, CurrentTime);
    XSync(server.display(), False);
    // This also uses up focus-in events from the first activation, so the one awaited next belongs
    // to the second.
    Expect([](const Event& e) { return e.type == kFocusOutEvent; }, "focus out");
    kX11Driver.activate(window);
    Expect([](const Event& e) { return e.type == kFocusInEvent; }, "focus in");
}

INSTANTIATE_TEST_SUITE_P(Managers, Input, ::testing::Values(Manager::NoManager, Manager::Openbox),
                         [](const auto& info) { return ManagerName(info.param); });

} // namespace
} // namespace x11test
