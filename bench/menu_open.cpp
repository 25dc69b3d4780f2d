// menu_open.cpp: how long the clock's popup menu takes to open on the headless desktop: from
// TrackPopupMenu to the painted menu on the screen, and closed again by an Escape already
// waiting (so each iteration is an upper bound of the opening). The goal is under 30 ms.
#include <benchmark/benchmark.h>
#include <platform/headless.h>
#include <windows.h>

namespace {

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void MenuOpen(benchmark::State& state, bool withSubmenu) {
    plat::headless::Reset();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "BenchOwner";
    RegisterClassExA(&wc);
    HWND owner = CreateWindowExA(0, "BenchOwner", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    HMENU bar = LoadMenuA(nullptr, "Mymenu");
    HMENU popup = GetSubMenu(bar, 0);
    CheckMenuItem(popup, 30, MF_CHECKED);
    CheckMenuRadioItem(popup, 10, 12, 11, MF_BYCOMMAND);
    EnableMenuItem(popup, 5, MF_BYPOSITION | MF_GRAYED);
    for (auto _ : state) {
        if (withSubmenu) {
            plat::headless::Key('V', true); // opens the view submenu
            plat::headless::Key(VK_ESCAPE, true);
        }
        plat::headless::Key(VK_ESCAPE, true);
        TrackPopupMenu(popup, TPM_LEFTBUTTON, 300, 200, 0, owner, nullptr);
    }
    DestroyMenu(bar);
    DestroyWindow(owner);
}

void BM_MenuOpen(benchmark::State& state) {
    MenuOpen(state, false);
}
void BM_MenuOpenWithSubmenu(benchmark::State& state) {
    MenuOpen(state, true);
}

BENCHMARK(BM_MenuOpen)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuOpenWithSubmenu)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
