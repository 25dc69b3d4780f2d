// idle_window.cpp: a window on the X11 backend that repaints a 200 × 200 picture once a second
// and sleeps in the loop's wait in between, as an idle clock does; idle_cpu.sh measures it.
// Usage: x11_idle_window SECONDS
#include <platform/driver.h>

#include <cstdlib>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace plat {
[[gnu::weak]] void EndSessionNow() {
    _exit(0);
}
} // namespace plat

int main(int argc, char** argv) {
    const plat::Driver& x11 = plat::kX11Driver;
    int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (!x11.open()) {
        std::fprintf(stderr, "x11_idle_window: cannot open display\n");
        return 1;
    }
    plat::NativeWindowDesc desc;
    desc.rect = RECT{100, 100, 300, 300};
    plat::NativeWindow* window = x11.createWindow(desc);
    x11.setVisible(window, true);
    std::vector<uint32_t> bits(200 * 200, 0x00404040);
    plat::Surface surface{200, 200, 200, bits.data()};
    uint32_t end = x11.tickCount() + static_cast<uint32_t>(seconds) * 1000u;
    uint32_t nextTick = x11.tickCount();
    for (int tick = 0; static_cast<int32_t>(end - x11.tickCount()) > 0;) {
        int32_t untilTick = static_cast<int32_t>(nextTick - x11.tickCount());
        if (untilTick <= 0) {
            bits[static_cast<size_t>(tick % 200) * 200 + 100] = 0x00FFFFFF; // the second hand
            x11.present(window, surface, RECT{0, 0, 200, 200});
            ++tick;
            nextTick += 1000;
            continue;
        }
        x11.waitEvents(untilTick);
        plat::Event event;
        while (x11.nextEvent(&event)) {
            if (event.type == plat::EventType::EndSession) return 0;
        }
    }
    x11.close();
    return 0;
}
