// x11_driver.cpp: the X11 backend's pixel paths on a private Xvfb: reading a 1024 × 768
// screen area and presenting a 200 × 200 window (run with --benchmark_repetitions for medians).
// The backend's interface first: Xlib's macros (Expose, None) would change its names.
#include <platform/driver.h>

#include <benchmark/benchmark.h>

#include "tests/x11/x11_server.h"

#include <cstdio>
#include <vector>

namespace plat {
// The window layer's end of session; this program has none of its own.
[[gnu::weak]] void EndSessionNow() {
    _exit(0);
}
} // namespace plat

namespace {

void BM_ReadScreen1024x768(benchmark::State& state) {
    std::vector<uint32_t> bits(1024 * 768);
    plat::Surface surface{1024, 768, 1024, bits.data()};
    for (auto _ : state) {
        plat::kX11Driver.readScreen(RECT{0, 0, 1024, 768}, &surface, 0, 0);
        benchmark::DoNotOptimize(bits.data());
    }
}
BENCHMARK(BM_ReadScreen1024x768)->Unit(benchmark::kMillisecond);

void BM_Present200x200(benchmark::State& state) {
    plat::NativeWindowDesc desc;
    desc.rect = RECT{100, 100, 300, 300};
    plat::NativeWindow* window = plat::kX11Driver.createWindow(desc);
    plat::kX11Driver.setVisible(window, true);
    std::vector<uint32_t> bits(200 * 200);
    plat::Surface surface{200, 200, 200, bits.data()};
    uint32_t frame = 0;
    for (auto _ : state) {
        bits[frame % bits.size()] = frame; // a changed picture each time
        plat::kX11Driver.present(window, surface, RECT{0, 0, 200, 200});
        ++frame;
    }
    plat::kX11Driver.destroyWindow(window);
}
BENCHMARK(BM_Present200x200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    x11test::XServer server;
    std::string problem = server.Start(false);
    if (!problem.empty() || !plat::kX11Driver.open()) {
        std::fprintf(stderr, "x11 benchmark: %s\n",
                     problem.empty() ? "cannot open" : problem.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    plat::kX11Driver.close();
    benchmark::Shutdown();
    return 0;
}
