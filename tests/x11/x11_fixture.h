// x11_fixture.h: what the X11 backend's tests share: a fixture that starts a private X
// server (with or without openbox) and opens the backend on it, and helpers to pump and
// collect the backend's events.
#pragma once

// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "x11/x11_private.h"
#include "x11_server.h"

#include <algorithm>
#include <ostream>

namespace x11test {

using plat::Event;
using plat::EventType;
using plat::kX11Driver;
using plat::NativeKind;
using plat::NativeWindow;
using plat::NativeWindowDesc;
using plat::Surface;
using plat::x11::kExposeEvent;
using plat::x11::kFocusInEvent;
using plat::x11::kFocusOutEvent;

inline Window XidOf(NativeWindow* window) {
    return reinterpret_cast<plat::x11::X11Window*>(window)->xid;
}

// Pumps the backend for `ms` milliseconds, collecting what it reports.
inline std::vector<Event> Pump(int ms) {
    std::vector<Event> events;
    uint32_t end = kX11Driver.tickCount() + static_cast<uint32_t>(ms);
    for (;;) {
        int left = static_cast<int>(end - kX11Driver.tickCount());
        if (left <= 0) break;
        kX11Driver.waitEvents(left);
        Event event;
        while (kX11Driver.nextEvent(&event)) events.push_back(event);
    }
    return events;
}

// Pumps until an event satisfying `match` arrives (or the timeout); the events seen so far.
template <class Match> std::vector<Event> PumpUntil(Match match, int timeoutMs = 3000) {
    std::vector<Event> events;
    uint32_t end = kX11Driver.tickCount() + static_cast<uint32_t>(timeoutMs);
    for (;;) {
        Event event;
        while (kX11Driver.nextEvent(&event)) {
            events.push_back(event);
            if (match(event)) return events;
        }
        int left = static_cast<int>(end - kX11Driver.tickCount());
        if (left <= 0) return events;
        kX11Driver.waitEvents(left);
    }
}

inline int Count(const std::vector<Event>& events, EventType type, void* cookie) {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) {
        return e.type == type && e.cookie == cookie;
    }));
}

// A whole-window surface of one colour, or of a pattern when `color` is 0.
struct Pixels {
    std::vector<uint32_t> bits;
    Surface surface;
    Pixels(int width, int height, uint32_t color) : bits(static_cast<size_t>(width) * height) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                bits[static_cast<size_t>(y) * width + x] =
                    color ? color
                          : (static_cast<uint32_t>(x * 3) << 16 |
                             static_cast<uint32_t>(y * 5) << 8 | 0x40) &
                                0xFFFFFF;
            }
        }
        surface = Surface{width, height, width, bits.data()};
    }
    uint32_t At(int x, int y) const { return bits[static_cast<size_t>(y) * surface.width + x]; }
};

class DesktopTest : public ::testing::Test {
  protected:
    void StartDesktop(Manager manager) {
        const std::string missing = MissingTool(manager);
        if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
        std::string problem = server.Start(manager == Manager::Openbox);
        ASSERT_EQ(problem, "");
        ASSERT_TRUE(kX11Driver.open());
        opened = true;
    }

    void TearDown() override {
        if (opened) kX11Driver.close();
        opened = false;
        server.Stop();
        plat::x11::testOptions = plat::x11::TestOptions{};
    }

    NativeWindow* CreateWindow(RECT rect, NativeKind kind = NativeKind::TopLevel,
                               void* cookie = nullptr, NativeWindow* owner = nullptr) {
        NativeWindowDesc desc;
        desc.kind = kind;
        desc.rect = rect;
        desc.title = "Vitrane2";
        desc.className = "Vitrane2";
        desc.owner = owner;
        desc.cookie = cookie ? cookie : &cookieStore[windowsMade++ % 4];
        return kX11Driver.createWindow(desc);
    }

    // Shows a window, presents `pixels` and lets the desktop settle.
    void ShowAndPresent(NativeWindow* window, const Pixels& pixels) {
        kX11Driver.setVisible(window, true);
        ASSERT_TRUE(XServer::WaitFor([&] { return server.Viewable(XidOf(window)); }, 3000));
        kX11Driver.present(window, pixels.surface,
                           RECT{0, 0, pixels.surface.width, pixels.surface.height});
        Pump(150);
    }

    XServer server;
    bool opened = false;
    int cookieStore[4] = {};
    int windowsMade = 0;
};

} // namespace x11test
