// pixels_test.cpp: the backend's pixels on a real X server, with MIT-SHM and with the plain
// XPutImage/XGetImage fallback: reading the screen (clipped to it), presenting, writing over
// every window, and inverting rectangles that a second call restores.
#include "x11_fixture.h"

namespace x11test {
namespace {

enum class Transfer { SharedMemory, Plain };

class ScreenPixels : public DesktopTest, public ::testing::WithParamInterface<Transfer> {
  protected:
    void SetUp() override {
        plat::x11::testOptions.disableShm = GetParam() == Transfer::Plain;
        StartDesktop(Manager::NoManager);
    }
};

TEST_P(ScreenPixels, UsesTheTransferAsked) {
    EXPECT_EQ(plat::x11::g.useShm, GetParam() == Transfer::SharedMemory);
}

TEST_P(ScreenPixels, ReadScreenCopiesWhatIsVisibleAndLeavesOffScreenPartsAlone) {
    struct Case {
        const char* what;
        RECT rect;
    };
    const Case cases[] = {
        {"inside", {100, 50, 164, 114}},
        {"over the top-left corner", {-20, -10, 44, 54}},
        {"over the bottom-right corner", {1000, 740, 1064, 804}},
        {"entirely off the screen", {1100, 800, 1164, 864}},
        {"the whole screen", {0, 0, 1024, 768}},
        {"a width that is not a multiple of four", {101, 50, 162, 53}},
        {"narrower than four pixels", {7, 9, 10, 40}},
        {"an odd width over the right edge", {1019, 3, 1030, 9}},
    };
    const uint32_t untouched = 0x00ABCDEF;
    for (const Case& c : cases) {
        int width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
        // The destination has a margin: the copy lands at (3, 2) and never outside its place.
        Pixels dst(width + 5, height + 4, untouched);
        kX11Driver.readScreen(c.rect, &dst.surface, 3, 2);
        int wrong = 0;
        for (int y = 0; y < height + 4; ++y) {
            for (int x = 0; x < width + 5; ++x) {
                int sx = c.rect.left + x - 3, sy = c.rect.top + y - 2;
                bool copied = x >= 3 && y >= 2 && x < width + 3 && y < height + 2 && sx >= 0 &&
                              sy >= 0 && sx < 1024 && sy < 768;
                wrong += dst.At(x, y) != (copied ? Wallpaper(sx, sy) : untouched);
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST_P(ScreenPixels, PresentShowsTheChangedRectangleOnly) {
    const RECT rect{200, 100, 400, 250};
    NativeWindow* window = CreateWindow(rect);
    Pixels first(200, 150, 0);
    ShowAndPresent(window, first);
    std::vector<uint32_t> shown = server.Grab(rect.left, rect.top, 200, 150);
    int wrong = 0;
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x)
            wrong += shown[static_cast<size_t>(y) * 200 + x] != first.At(x, y);
    }
    EXPECT_EQ(wrong, 0);

    // A new frame whose dirty rectangle covers only part of what changed: only that part shows.
    Pixels second(200, 150, 0x00112233);
    const RECT dirty{20, 30, 70, 60};
    kX11Driver.present(window, second.surface, dirty);
    XSync(plat::x11::g.display, False);
    shown = server.Grab(rect.left, rect.top, 200, 150);
    wrong = 0;
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            bool inDirty = x >= dirty.left && x < dirty.right && y >= dirty.top && y < dirty.bottom;
            wrong +=
                shown[static_cast<size_t>(y) * 200 + x] != (inDirty ? 0x00112233u : first.At(x, y));
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(ScreenPixels, InvertShowsOverWindowsAndASecondCallRestores) {
    const RECT rect{300, 300, 500, 500};
    NativeWindow* window = CreateWindow(rect);
    Pixels pixels(200, 200, 0);
    ShowAndPresent(window, pixels);
    // Half over the window, half over the wallpaper, and partly off the screen's edge.
    const struct {
        const char* what;
        RECT rect;
    } cases[] = {{"over the window's edge", {250, 350, 400, 450}},
                 {"off the right edge", {1000, 10, 1100, 20}}};
    for (const auto& c : cases) {
        RECT on{c.rect.left, c.rect.top, std::min<LONG>(c.rect.right, 1024), c.rect.bottom};
        int width = on.right - on.left, height = on.bottom - on.top;
        std::vector<uint32_t> before = server.Grab(on.left, on.top, width, height);
        // Another client looks: the backend's requests must have reached the server first.
        kX11Driver.invertScreen(c.rect);
        XSync(plat::x11::g.display, False);
        std::vector<uint32_t> inverted = server.Grab(on.left, on.top, width, height);
        kX11Driver.invertScreen(c.rect);
        XSync(plat::x11::g.display, False);
        std::vector<uint32_t> restored = server.Grab(on.left, on.top, width, height);
        int wrongInverted = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            wrongInverted += inverted[i] != (~before[i] & 0x00FFFFFF);
        }
        EXPECT_EQ(wrongInverted, 0) << c.what;
        EXPECT_EQ(restored, before) << c.what;
    }
}

TEST_P(ScreenPixels, WriteScreenDrawsOverWindowsAndReadsBack) {
    NativeWindow* window = CreateWindow(RECT{100, 100, 300, 300});
    ShowAndPresent(window, Pixels(200, 200, 0x00445566));
    Pixels source(64, 48, 0);
    const RECT target{260, 280, 324, 328}; // across the window's bottom-right corner
    kX11Driver.writeScreen(target, &source.surface, 0, 0);
    Pixels back(64, 48, 0x00FFFFFF);
    kX11Driver.readScreen(target, &back.surface, 0, 0);
    EXPECT_EQ(back.bits, source.bits);
}

// A read beneath a hidden window whose pixels the backend keeps fills the window's whole place
// on the screen and copies the part asked for: both must be what lies beneath, exactly.
TEST_P(ScreenPixels, ReadBeneathAHiddenWindowFillsItsPixelsAndTheCopy) {
    struct Case {
        const char* what;
        RECT place; // the window, frame included
        RECT read;
        bool served; // false: the backend declines and changes nothing
    };
    const Case cases[] = {
        {"the inside of the window", {200, 100, 520, 340}, {204, 123, 516, 336}, true},
        {"the whole window", {200, 100, 520, 340}, {200, 100, 520, 340}, true},
        {"a window partly above the screen", {40, -60, 360, 180}, {44, 0, 356, 176}, true},
        {"a window partly below the screen", {40, 600, 360, 840}, {44, 604, 356, 768}, true},
        {"a window over the right edge", {900, 100, 1100, 300}, {904, 104, 1020, 296}, false},
        {"a read beyond the window", {200, 100, 520, 340}, {190, 100, 520, 340}, false},
        {"a window the size of the screen", {0, 0, 1024, 768}, {4, 23, 1020, 764}, true},
    };
    const uint32_t untouched = 0x00ABCDEF, drawn = 0x00336699;
    for (const Case& c : cases)
        for (size_t bandBytes : {size_t{0}, size_t{64} << 10}) {
            SCOPED_TRACE(testing::Message() << c.what << (bandBytes ? ", in bands" : ""));
            // Small bands: the place is read in several requests, each copied (by the workers,
            // for the screen-sized window) while the next is read.
            plat::x11::testOptions.beneathBandBytes = bandBytes;
            const int width = c.place.right - c.place.left, height = c.place.bottom - c.place.top;
            NativeWindow* window = CreateWindow(c.place);
            Pixels empty(0, 0, 0);
            Surface stored;
            ASSERT_TRUE(kX11Driver.windowStorage(window, width, height, empty.surface, &stored));
            // Without shared memory the server cannot read into the window's pixels.
            const bool served = c.served && GetParam() == Transfer::SharedMemory;
            for (int y = 0; y < height; ++y)
                std::fill_n(stored.bits + static_cast<size_t>(y) * stored.stride, width, drawn);
            kX11Driver.setVisible(window, true);
            ASSERT_TRUE(XServer::WaitFor([&] { return server.Viewable(XidOf(window)); }, 3000));
            kX11Driver.present(window, stored, RECT{0, 0, width, height});
            Pump(100);

            const int readWidth = c.read.right - c.read.left,
                      readHeight = c.read.bottom - c.read.top;
            Pixels dst(readWidth + 5, readHeight + 4, untouched);
            // Not while it shows: the screen there is the window itself.
            EXPECT_FALSE(kX11Driver.readBeneath(window, stored, c.read, &dst.surface, 3, 2));
            kX11Driver.setVisible(window, false);
            ASSERT_EQ(kX11Driver.readBeneath(window, stored, c.read, &dst.surface, 3, 2), served);

            int wrongCopy = 0, wrongStored = 0;
            for (int y = 0; y < readHeight + 4; ++y) {
                for (int x = 0; x < readWidth + 5; ++x) {
                    const int sx = c.read.left + x - 3, sy = c.read.top + y - 2;
                    const bool copied = served && x >= 3 && y >= 2 && x < readWidth + 3 &&
                                        y < readHeight + 2 && sy >= 0 && sy < 768;
                    wrongCopy += dst.At(x, y) != (copied ? Wallpaper(sx, sy) : untouched);
                }
            }
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const int sx = c.place.left + x, sy = c.place.top + y;
                    const bool read = served && sy >= 0 && sy < 768;
                    wrongStored += stored.bits[static_cast<size_t>(y) * stored.stride + x] !=
                                   (read ? Wallpaper(sx, sy) : drawn);
                }
            }
            EXPECT_EQ(wrongCopy, 0);
            EXPECT_EQ(wrongStored, 0);
            // Another surface than the window's own is never taken for it.
            Pixels other(width, height, drawn);
            EXPECT_FALSE(kX11Driver.readBeneath(window, other.surface, c.read, &dst.surface, 3, 2));
            kX11Driver.destroyWindow(window);
        }
}

INSTANTIATE_TEST_SUITE_P(Transfers, ScreenPixels,
                         ::testing::Values(Transfer::SharedMemory, Transfer::Plain),
                         [](const auto& info) {
                             return info.param == Transfer::Plain ? "Plain" : "SharedMemory";
                         });

TEST_F(DesktopTest, WorkAreaIsTheMonitorWithinTheManagersArea) {
    StartDesktop(Manager::NoManager);
    Display* d = server.display();
    Atom workarea = server.AtomOf("_NET_WORKAREA"), current = server.AtomOf("_NET_CURRENT_DESKTOP");
    struct Case {
        const char* what;
        std::vector<long> areas; // x, y, width, height per desktop; empty: none
        long desktop;            // -1: no _NET_CURRENT_DESKTOP
        RECT expected;
    };
    const Case cases[] = {
        {"no manager's area", {}, -1, {0, 0, 1024, 768}},
        {"a panel at the bottom", {0, 0, 1024, 740}, -1, {0, 0, 1024, 740}},
        {"the current desktop's area", {0, 0, 1024, 768, 0, 30, 1024, 738}, 1, {0, 30, 1024, 768}},
        {"an area beyond the screen is cut", {-50, 0, 2000, 700}, 0, {0, 0, 1024, 700}},
        {"an area off the screen is ignored", {2000, 0, 100, 100}, 0, {0, 0, 1024, 768}},
    };
    for (const Case& c : cases) {
        if (c.areas.empty()) {
            XDeleteProperty(d, server.root(), workarea);
        } else {
            XChangeProperty(d, server.root(), workarea, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(c.areas.data()),
                            static_cast<int>(c.areas.size()));
        }
        if (c.desktop < 0) {
            XDeleteProperty(d, server.root(), current);
        } else {
            XChangeProperty(d, server.root(), current, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&c.desktop), 1);
        }
        XSync(d, False);
        Pump(50); // the change reaches the backend as property events
        RECT area{};
        kX11Driver.workArea(&area);
        EXPECT_EQ(area.left, c.expected.left) << c.what;
        EXPECT_EQ(area.top, c.expected.top) << c.what;
        EXPECT_EQ(area.right, c.expected.right) << c.what;
        EXPECT_EQ(area.bottom, c.expected.bottom) << c.what;
    }
}

} // namespace
} // namespace x11test
