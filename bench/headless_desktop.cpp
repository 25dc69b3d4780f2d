// headless_desktop.cpp: the headless desktop's own costs in the steps of a full repaint, for a
// 200 × 200 window and one that covers the whole 1024 × 768 screen: hiding and showing in
// place (the clock's flags), a whole-window presentation, and a copy from the screen.
// A foreign window lies beneath and a second program window overlaps, so composition has
// more than one layer to sort out.
#include <windows.h>

#include <platform/headless.h>

#include <benchmark/benchmark.h>

namespace {

constexpr UINT kHide =
    SWP_NOCOPYBITS | SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
constexpr UINT kShow =
    SWP_NOCOPYBITS | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ValidateRect(hwnd, NULL);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A desktop with a foreign window, an overlapping window of the program, and the measured
// window on top (range(0): 0 = 200 × 200, 1 = the whole screen).
HWND SetUpDesktop(const benchmark::State& state) {
    plat::headless::Reset();
    plat::headless::SetScreenSize(1024, 768);
    plat::headless::AddForeignWindow(RECT{50, 50, 600, 500}, RGB(200, 180, 40), 0);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "BenchWindow";
    RegisterClassExA(&wc);
    const DWORD style = WS_POPUP | WS_THICKFRAME;
    HWND other = CreateWindowExA(0, "BenchWindow", "other", style, 150, 150, 300, 300, NULL, NULL,
                                 NULL, NULL);
    ShowWindow(other, SW_SHOWNOACTIVATE);
    const bool whole = state.range(0) != 0;
    HWND hwnd =
        CreateWindowExA(0, "BenchWindow", "measured", style, whole ? 0 : 100, whole ? 0 : 100,
                        whole ? 1024 : 200, whole ? 768 : 200, NULL, NULL, NULL, NULL);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    return hwnd;
}

void BM_HideAndShowInPlace(benchmark::State& state) {
    HWND hwnd = SetUpDesktop(state);
    for (auto _ : state) {
        SetWindowPos(hwnd, NULL, 0, 0, 0, 0, kHide);
        SetWindowPos(hwnd, NULL, 0, 0, 0, 0, kShow);
        ValidateRect(hwnd, NULL);
    }
    benchmark::DoNotOptimize(plat::headless::ScreenPixel(0, 0));
}

void BM_PresentWholeWindow(benchmark::State& state) {
    HWND hwnd = SetUpDesktop(state);
    RECT rect;
    GetWindowRect(hwnd, &rect);
    int shade = 0;
    for (auto _ : state) {
        HDC dc = GetWindowDC(hwnd);
        HBRUSH brush = CreateSolidBrush(RGB(shade & 0xFF, 0x40, 0x80));
        RECT all{0, 0, rect.right - rect.left, rect.bottom - rect.top};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd, dc); // presents what was drawn
        ++shade;
    }
    benchmark::DoNotOptimize(plat::headless::ScreenPixel(0, 0));
}

void BM_CopyFromScreen(benchmark::State& state) {
    HWND hwnd = SetUpDesktop(state);
    RECT rect;
    GetWindowRect(hwnd, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ kept = SelectObject(memory, bitmap);
    for (auto _ : state) {
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    }
    benchmark::DoNotOptimize(GetPixel(memory, 0, 0));
    SelectObject(memory, kept);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(NULL, screen);
}

BENCHMARK(BM_HideAndShowInPlace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentWholeWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFromScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
