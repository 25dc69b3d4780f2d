// restack_test.cpp: the backend's restack of the layer's windows on a real X server, with and
// without openbox: managed windows take the order asked (under a manager, through it, as their
// frames are no siblings of each other), popups stay above them, and no X error is reported.
#include "x11_fixture.h"

#include <tuple>

namespace x11test {
namespace {

// Which of the two managed windows the layer wants on top; the second is mapped last, so for
// SecondOnTop the X order already matches and nothing needs to move.
enum class Wanted { FirstOnTop, SecondOnTop };

class Restack : public DesktopTest,
                public ::testing::WithParamInterface<std::tuple<Manager, Wanted>> {};

TEST_P(Restack, ManagedWindowsTakeTheOrderAskedAndPopupsStayAbove) {
    auto [manager, wanted] = GetParam();
    StartDesktop(manager);
    NativeWindow* first = CreateWindow(RECT{50, 50, 250, 250});
    NativeWindow* second = CreateWindow(RECT{100, 100, 300, 300});
    NativeWindow* popup = CreateWindow(RECT{120, 120, 200, 300}, NativeKind::Popup);
    Pixels pixels(200, 200, 0x00336699);
    ShowAndPresent(first, pixels);
    ShowAndPresent(second, pixels);
    Pixels menu(80, 180, 0x00C0C0C0);
    ShowAndPresent(popup, menu);
    ASSERT_TRUE(server.StackedAbove(XidOf(second), XidOf(first)));

    testing::internal::CaptureStderr();
    NativeWindow* top = wanted == Wanted::FirstOnTop ? first : second;
    NativeWindow* bottom = wanted == Wanted::FirstOnTop ? second : first;
    NativeWindow* const order[] = {popup, top, bottom};
    kX11Driver.restack(order, 3);
    Pump(300);
    XSync(server.display(), False);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(
        XServer::WaitFor([&] { return server.StackedAbove(XidOf(top), XidOf(bottom)); }, 3000));
    EXPECT_TRUE(server.StackedAbove(XidOf(popup), XidOf(top)));
    EXPECT_EQ(errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    ManagersAndOrders, Restack,
    ::testing::Combine(::testing::Values(Manager::NoManager, Manager::Openbox),
                       ::testing::Values(Wanted::FirstOnTop, Wanted::SecondOnTop)),
    [](const auto& info) {
        return ManagerName(std::get<0>(info.param)) +
               (std::get<1>(info.param) == Wanted::FirstOnTop ? "_FirstOnTop" : "_SecondOnTop");
    });

} // namespace
} // namespace x11test
