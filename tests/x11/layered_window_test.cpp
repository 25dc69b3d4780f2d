// layered_window_test.cpp: the backend's layered windows on a real X server: made layered at
// run time a window becomes one of the 32-bit ARGB visual, created again with its place, size,
// stacking band, properties and visibility, and holds the premultiplied pixels presented to it;
// made opaque again it goes back to the default visual the same way. Xvfb's root can be read
// and nothing composites there until a compositor owns the selection.
#include "x11_fixture.h"

#include "win32_program.h"

namespace x11test {
namespace {

class LayeredWindow : public DesktopTest, public ::testing::WithParamInterface<Manager> {
  protected:
    int DepthOf(Window xid) const {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(server.display(), xid, &attributes)) return 0;
        return attributes.depth;
    }
    // The window's own pixels at (x, y) as the server holds them.
    unsigned long PixelOf(Window xid, int x, int y) const {
        XImage* image = XGetImage(server.display(), xid, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return pixel;
    }
};

TEST_P(LayeredWindow, StyleChangeRecreatesTheWindowInPlace) {
    StartDesktop(GetParam());
    EXPECT_TRUE(kX11Driver.screenReadable());
    EXPECT_FALSE(kX11Driver.composites());
    NativeWindow* window = CreateWindow(RECT{40, 50, 240, 250});
    kX11Driver.setTopmost(window, true);
    ShowAndPresent(window, Pixels(200, 200, 0x336699));
    const Window opaque = XidOf(window);
    const ScreenPoint place = server.PositionOf(opaque);
    EXPECT_EQ(DepthOf(opaque), 24);

    kX11Driver.setLayered(window, true);
    const Window layered = XidOf(window);
    EXPECT_NE(layered, opaque);
    ASSERT_TRUE(XServer::WaitFor([&] { return server.Viewable(layered); }, 3000));
    EXPECT_EQ(DepthOf(layered), 32);
    {
        IgnoreXErrors ignore(server.display());
        EXPECT_EQ(DepthOf(opaque), 0) << "the old window is gone";
    }
    EXPECT_TRUE(XServer::WaitFor([&] { return server.PositionOf(layered) == place; }, 3000));
    EXPECT_EQ(SizeOf(server, layered), (ScreenPoint{200, 200}));
    EXPECT_TRUE(HasNetWmState(server, layered, "_NET_WM_STATE_ABOVE"));
    EXPECT_EQ(server.StringProperty(layered, server.AtomOf("_NET_WM_NAME")), "Vitrane2");

    // Premultiplied pixels reach the server as they are, alpha included.
    const uint32_t halfBlue = 0x80000080;
    Pixels translucent(200, 200, halfBlue);
    kX11Driver.present(window, translucent.surface, RECT{0, 0, 200, 200});
    XSync(server.display(), False);
    EXPECT_TRUE(XServer::WaitFor([&] { return PixelOf(layered, 10, 10) == halfBlue; }, 3000))
        << std::hex << PixelOf(layered, 10, 10);

    kX11Driver.setLayered(window, false);
    const Window back = XidOf(window);
    ASSERT_TRUE(XServer::WaitFor([&] { return server.Viewable(back); }, 3000));
    EXPECT_EQ(DepthOf(back), 24);
    EXPECT_TRUE(XServer::WaitFor([&] { return server.PositionOf(back) == place; }, 3000));
    EXPECT_TRUE(HasNetWmState(server, back, "_NET_WM_STATE_ABOVE"));
    kX11Driver.destroyWindow(window);
}

TEST_P(LayeredWindow, HiddenWindowStaysHiddenWhenMadeLayered) {
    StartDesktop(GetParam());
    NativeWindow* window = CreateWindow(RECT{40, 50, 240, 250});
    kX11Driver.setLayered(window, true);
    XSync(server.display(), False);
    Pump(100);
    EXPECT_FALSE(server.Viewable(XidOf(window)));
    kX11Driver.setVisible(window, true);
    EXPECT_TRUE(XServer::WaitFor([&] { return server.Viewable(XidOf(window)); }, 3000));
    kX11Driver.destroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Desktops, LayeredWindow,
                         ::testing::Values(Manager::NoManager, Manager::Openbox),
                         [](const auto& info) { return ManagerName(info.param); });

} // namespace
} // namespace x11test
