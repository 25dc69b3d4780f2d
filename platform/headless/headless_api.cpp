// headless_api.cpp: the test API of the headless desktop (platform/headless.h) and its PNG
// reading and writing (libpng's simplified interface).
#include "headless/headless_private.h"

#include <platform/headless.h>
#include <windows.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace plat::headless {

bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Refuse pictures too large to be a wallpaper before reading them.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> out(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    for (uint32_t& p : out) p &= 0xFFFFFF; // BGRA bytes are 0xAARRGGBB on little-endian
    *pixels = std::move(out);
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        rgb[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Written beside the target and renamed, so a failed write leaves no half picture.
    std::string temporary = path + ".tmp";
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::remove(temporary.c_str());
        return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

namespace {

State& Opened() {
    ActiveDriver(); // opens the chosen backend (headless under the tests) on first use
    SettleShows();  // what a test reads or changes next sees every shown window
    return Desktop();
}

NativeWindow* NativeOf(HWND hwnd) {
    for (auto& w : Desktop().windows) {
        if (w->cookie == hwnd) return w.get();
    }
    return nullptr;
}

Event PointerEvent(EventType type, POINT screen, int button) {
    Event e;
    e.type = type;
    e.point = screen;
    e.button = button;
    return e;
}

uint64_t When(uint64_t at) {
    return at ? at : Desktop().now;
}

} // namespace

void Reset() {
    ResetState();
    Desktop().testMode = true;
    RecomposeAll();
    SelectDriver(&kHeadlessDriver);
}

void SetScreenSize(int width, int height) {
    State& s = Opened();
    s.width = std::clamp(width, 16, 8192);
    s.height = std::clamp(height, 16, 8192);
    s.workArea = RECT{0, 0, s.width, s.height};
    RecomposeAll();
}

void SetWorkArea(const RECT& area) {
    Opened().workArea = area;
}

void SetWallpaperColor(COLORREF color) {
    State& s = Opened();
    s.wallpaper = Wallpaper::Color;
    s.wallpaperPixel = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    RecomposeAll();
}

void SetWallpaperPattern() {
    Opened().wallpaper = Wallpaper::Pattern;
    RecomposeAll();
}

bool LoadWallpaperPng(const std::string& path) {
    State& s = Opened();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!ReadPng(path, &pixels, &w, &h)) return false;
    s.image = std::move(pixels);
    s.imageWidth = w;
    s.imageHeight = h;
    s.wallpaper = Wallpaper::Image;
    RecomposeAll();
    return true;
}

COLORREF PatternColorAt(int x, int y) {
    Opened();
    uint32_t p = PatternPixel(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int AddForeignWindow(const RECT& rect, COLORREF color, uint32_t repaintDelayMs) {
    State& s = Opened();
    uint32_t pixel = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    int id = s.nextForeignId++;
    s.foreign.push_back(Foreign{id, rect, pixel, repaintDelayMs});
    RecomposeForeign(rect);
    return id;
}

void RemoveForeignWindow(int id) {
    State& s = Opened();
    auto it = std::find_if(s.foreign.begin(), s.foreign.end(),
                           [id](const Foreign& f) { return f.id == id; });
    if (it == s.foreign.end()) return;
    RECT rect = it->rect;
    s.foreign.erase(it);
    std::erase_if(s.damages, [id](const Damage& d) { return d.foreignId == id; });
    RecomposeForeign(rect);
}

uint64_t Now() {
    return Opened().now;
}

void SetLocalTime(int year, int month, int day, int hour, int minute, int second) {
    State& s = Opened();
    // Local time at start, so that now reads the given time.
    int64_t wantedMs =
        (DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second) * 1000;
    int64_t atStartMs = wantedMs - static_cast<int64_t>(s.now);
    int64_t days = atStartMs >= 0 ? atStartMs / 86400000 : -((-atStartMs + 86399999) / 86400000);
    s.startDays = days;
    s.startSeconds = (atStartMs - days * 86400000) / 1000;
}

void SetTickCount(uint32_t ticks) {
    State& s = Opened();
    s.startTicks = ticks - static_cast<uint32_t>(s.now);
}

void Advance(uint32_t ms) {
    AdvanceTo(Opened().now + ms, false);
}

void Schedule(uint64_t at, std::function<void()> action) {
    State& s = Opened();
    s.callbacks.push_back(Callback{at, s.order++, std::move(action)});
}

bool RunFor(uint32_t ms) {
    State& s = Opened();
    auto finished = std::make_shared<bool>(false);
    Schedule(s.now + ms, [finished] {
        *finished = true;
        PostMessageA(nullptr, WM_NULL, 0, 0); // wakes the loop
    });
    MSG msg;
    while (!*finished) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (got < 0) return false;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Drop the wake-up message if it is still queued.
    PeekMessageA(&msg, nullptr, WM_NULL, WM_NULL, PM_REMOVE);
    return true;
}

void MouseMove(POINT screen, uint64_t at) {
    Opened();
    QueueEvent(PointerEvent(EventType::MouseMove, screen, 0), When(at));
}

void MouseButton(POINT screen, int button, bool down, uint64_t at) {
    Opened();
    QueueEvent(PointerEvent(down ? EventType::ButtonDown : EventType::ButtonUp, screen, button),
               When(at));
}

void Click(POINT screen, int button, uint64_t at) {
    MouseButton(screen, button, true, at);
    MouseButton(screen, button, false, at);
}

void Key(uint32_t virtualKey, bool down, uint32_t modifiers, uint64_t at) {
    Opened();
    Event e;
    e.type = down ? EventType::KeyDown : EventType::KeyUp;
    e.vk = virtualKey;
    e.modifiers = modifiers;
    QueueEvent(e, When(at));
}

void RequestClose(HWND hwnd) {
    Opened();
    Event e;
    e.type = EventType::CloseRequest;
    e.cookie = hwnd;
    QueueEvent(e, Desktop().now);
}

void DesktopSetMaximized(HWND hwnd, bool maximized, const RECT& rect) {
    Opened();
    NativeWindow* w = NativeOf(hwnd);
    if (!w) return;
    w->maximized = maximized;
    kHeadlessDriver.setWindowRect(w, rect);
    Event e;
    e.type = maximized ? EventType::Maximized : EventType::Restored;
    e.cookie = hwnd;
    e.rect = rect;
    QueueEvent(e, Desktop().now);
    e.type = EventType::Configure;
    QueueEvent(e, Desktop().now);
}

void DesktopSetMinimized(HWND hwnd, bool minimized) {
    Opened();
    NativeWindow* w = NativeOf(hwnd);
    if (!w) return;
    kHeadlessDriver.setMinimized(w, minimized);
    Event e;
    e.type = minimized ? EventType::Minimized : EventType::Unminimized;
    e.cookie = hwnd;
    QueueEvent(e, Desktop().now);
}

void EndSession() {
    Opened();
    Event e;
    e.type = EventType::EndSession;
    QueueEvent(e, Desktop().now);
}

void SetTimerCapacity(int count) {
    Opened().timerCapacity = std::max(count, 0);
}

COLORREF ScreenPixel(int x, int y) {
    State& s = Opened();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
    uint32_t p = s.screen[static_cast<size_t>(y) * s.width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool SaveScreenPng(const std::string& path) {
    State& s = Opened();
    return WritePng(path, s.screen, s.width, s.height);
}

bool IsShown(HWND hwnd) {
    Opened();
    NativeWindow* w = NativeOf(hwnd);
    return w && w->visible && !w->minimized;
}

bool IsTopmost(HWND hwnd) {
    Opened();
    NativeWindow* w = NativeOf(hwnd);
    return w && w->topmost;
}

bool IsMaximized(HWND hwnd) {
    Opened();
    NativeWindow* w = NativeOf(hwnd);
    return w && w->maximized;
}

int StackPosition(HWND hwnd) {
    State& s = Opened();
    NativeWindow* w = NativeOf(hwnd);
    auto it = std::find(s.stack.begin(), s.stack.end(), w);
    return it == s.stack.end() ? -1 : static_cast<int>(it - s.stack.begin());
}

HWND CaptureWindow() {
    State& s = Opened();
    return s.capture ? static_cast<HWND>(s.capture->cookie) : nullptr;
}

} // namespace plat::headless
