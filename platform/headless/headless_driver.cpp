// headless_driver.cpp: the in-memory desktop behind the backend interface: composition of the
// program's windows over foreign windows and the wallpaper, screen reads and writes, injected
// events and virtual time (waits and sleeps advance the clock at once, never block).
// Only changed rectangles are composed, top layer first, by whole rows. A window of the program
// that another one stops covering (hidden, moved, destroyed, minimized, or re-stacked beneath
// it) gets an Expose of the bounding rectangle of its uncovered part.
// Limits: no window manager (desktop-initiated moves never happen); one screen.
#include "headless/headless_private.h"

#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace plat::headless {
namespace {

State state;
volatile std::sig_atomic_t endRequested = 0;

void OnEndSignal(int) {
    endRequested = 1;
}

void TakeScreenshot() {
    if (state.screenshotPath.empty()) return;
    SettleShows();
    state.screenshotTaken = true;
    std::string why;
    if (!WritePng(state.screenshotPath, state.screen, state.width, state.height, nullptr, &why)) {
        std::fprintf(stderr, "vitrane2: cannot write the screenshot \"%s\": %s\n",
                     state.screenshotPath.c_str(), why.c_str());
    }
}

// A signal ends the session through the window layer, like a log-off.
bool TakeEndSignal() {
    if (!endRequested) return false;
    endRequested = 0;
    Event end;
    end.type = EventType::EndSession;
    state.ready.push_back(end);
    return true;
}

void RealSleep(uint64_t ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (!endRequested && nanosleep(&left, &left) != 0) {
    }
}

bool Contains(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool Shown(const NativeWindow* w) {
    return w->visible && !w->minimized;
}

// What lies on top at a screen point: a window of the program, else a foreign window, else
// the wallpaper.
struct Top {
    NativeWindow* window = nullptr;
    const Foreign* foreign = nullptr;
};

Top TopAt(int x, int y) {
    Top top;
    for (NativeWindow* w : state.stack) {
        if (Shown(w) && Contains(w->rect, x, y)) {
            top.window = w;
            return top;
        }
    }
    for (auto it = state.foreign.rbegin(); it != state.foreign.rend(); ++it) {
        if (Contains(it->rect, x, y)) {
            top.foreign = &*it;
            return top;
        }
    }
    return top;
}

RECT ClipToScreen(const RECT& r) {
    RECT screen{0, 0, state.width, state.height};
    RECT out;
    if (!IntersectRect(&out, &r, &screen)) return RECT{0, 0, 0, 0};
    return out;
}

// ---- Composition by rectangles ----
// An area is a list of disjoint rectangles. Composing walks the layers from the top down,
// writes the part of the area each wanted layer covers and takes it out of the area, so every
// pixel is written once, by rows.

using Area = std::vector<RECT>;

// Takes `cut` out of every rectangle of `area`, splitting a rectangle into up to four.
void CutOut(Area& area, const RECT& cut) {
    if (IsRectEmpty(&cut)) return;
    Area out;
    out.reserve(area.size() + 4);
    for (const RECT& r : area) {
        RECT overlap;
        if (!IntersectRect(&overlap, &r, &cut)) {
            out.push_back(r);
            continue;
        }
        if (r.top < overlap.top) out.push_back(RECT{r.left, r.top, r.right, overlap.top});
        if (overlap.bottom < r.bottom)
            out.push_back(RECT{r.left, overlap.bottom, r.right, r.bottom});
        if (r.left < overlap.left)
            out.push_back(RECT{r.left, overlap.top, overlap.left, overlap.bottom});
        if (overlap.right < r.right)
            out.push_back(RECT{overlap.right, overlap.top, r.right, overlap.bottom});
    }
    area.swap(out);
}

// The parts of `area` inside `rect`.
Area Within(const Area& area, const RECT& rect) {
    Area out;
    for (const RECT& r : area) {
        RECT overlap;
        if (IntersectRect(&overlap, &r, &rect)) out.push_back(overlap);
    }
    return out;
}

uint32_t* ScreenRow(int y) {
    return &state.screen[static_cast<size_t>(y) * state.width];
}

void CopyWindowPixels(const NativeWindow* w, const RECT& r) {
    const size_t count = static_cast<size_t>(r.right - r.left);
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* from =
            &w->pixels[static_cast<size_t>(y - w->rect.top) * w->width + (r.left - w->rect.left)];
        std::memcpy(ScreenRow(y) + r.left, from, sizeof(uint32_t) * count);
    }
}

void FillPixels(const RECT& r, uint32_t pixel) {
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(ScreenRow(y) + r.left, ScreenRow(y) + r.right, pixel);
}

// The built-in pattern by rows: red follows x, green follows y, blue is a 32-pixel checker.
// The two row phases of the checker (red and blue) are kept for the current screen width.
struct PatternRows {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> phase[2];
};
PatternRows patternRows;

void FillPattern(const RECT& r) {
    if (patternRows.width != state.width || patternRows.height != state.height) {
        patternRows.width = state.width;
        patternRows.height = state.height;
        for (int p = 0; p < 2; ++p) {
            patternRows.phase[p].resize(static_cast<size_t>(state.width));
            for (int x = 0; x < state.width; ++x)
                patternRows.phase[p][x] = PatternPixel(x, p * 32) & 0xFF00FF;
        }
    }
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t green = PatternPixel(0, y) & 0x00FF00;
        const uint32_t* base = patternRows.phase[(y >> 5) & 1].data();
        uint32_t* out = ScreenRow(y);
        for (int x = r.left; x < r.right; ++x) out[x] = base[x] | green;
    }
}

void FillImage(const RECT& r) {
    if (state.imageWidth <= 0 || state.imageHeight <= 0) {
        FillPixels(r, 0);
        return;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* row =
            &state.image[static_cast<size_t>(y % state.imageHeight) * state.imageWidth];
        uint32_t* out = ScreenRow(y);
        for (int x = r.left; x < r.right;) {
            const int from = x % state.imageWidth;
            const int count = std::min(r.right - x, state.imageWidth - from);
            std::memcpy(out + x, row + from, sizeof(uint32_t) * count);
            x += count;
        }
    }
}

void FillWallpaper(const RECT& r) {
    switch (state.wallpaper) {
    case Wallpaper::Color:
        FillPixels(r, state.wallpaperPixel);
        break;
    case Wallpaper::Image:
        FillImage(r);
        break;
    case Wallpaper::Pattern:
    default:
        FillPattern(r);
        break;
    }
}

// Which layers a composition writes; the pixels of the others stay as they are.
struct Wanted {
    enum Kind { Everything, OneWindow, BeneathWindows, OneForeign } kind = Everything;
    const NativeWindow* window = nullptr;
    int foreignId = 0;
};

bool LayeredShownIn(const RECT& rect) {
    RECT overlap;
    for (const NativeWindow* w : state.stack) {
        if (w->layered && Shown(w) && IntersectRect(&overlap, &w->rect, &rect)) return true;
    }
    return false;
}

// Blends premultiplied 0xAARRGGBB `source` over opaque `under`, channel by channel:
// out = s + under * (255 - a) / 255, rounded to nearest.
uint32_t BlendOver(uint32_t source, uint32_t under) {
    const uint32_t keep = 255 - (source >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFF, d = (under >> shift) & 0xFF;
        out |= std::min<uint32_t>(255, s + (d * keep + 127) / 255) << shift;
    }
    return out;
}

// Where layered windows are shown the rectangle is composed whole, bottom layer first: what
// lies beneath them, then each one blended over it. A compositing desktop keeps every window's
// pixels, so foreign windows beneath show their own colour at once (no repaint delay there).
void ComposeUnderLayers(const RECT& clipped) {
    FillWallpaper(clipped);
    for (const Foreign& f : state.foreign) {
        RECT part;
        if (IntersectRect(&part, &f.rect, &clipped)) FillPixels(part, f.pixel);
    }
    for (auto it = state.stack.rbegin(); it != state.stack.rend(); ++it) {
        const NativeWindow* w = *it;
        RECT part;
        if (!Shown(w) || !IntersectRect(&part, &w->rect, &clipped)) continue;
        if (!w->layered) {
            CopyWindowPixels(w, part);
            continue;
        }
        for (int y = part.top; y < part.bottom; ++y) {
            const uint32_t* from = &w->pixels[static_cast<size_t>(y - w->rect.top) * w->width +
                                              (part.left - w->rect.left)];
            uint32_t* out = ScreenRow(y) + part.left;
            for (int x = 0; x < part.right - part.left; ++x) out[x] = BlendOver(from[x], out[x]);
        }
    }
}

void Compose(const RECT& rect, const Wanted& wanted) {
    RECT clipped = ClipToScreen(rect);
    if (IsRectEmpty(&clipped)) return;
    if (LayeredShownIn(clipped)) {
        ComposeUnderLayers(clipped);
        return;
    }
    Area area{clipped};
    for (const NativeWindow* w : state.stack) {
        if (!Shown(w)) continue;
        const bool write = wanted.kind == Wanted::Everything ||
                           (wanted.kind == Wanted::OneWindow && wanted.window == w);
        if (write) {
            for (const RECT& part : Within(area, w->rect)) CopyWindowPixels(w, part);
        }
        if (wanted.kind == Wanted::OneWindow && wanted.window == w) return; // nothing below
        CutOut(area, w->rect);
        if (area.empty()) return;
    }
    if (wanted.kind == Wanted::OneWindow) return;
    for (auto f = state.foreign.rbegin(); f != state.foreign.rend(); ++f) {
        const bool write = wanted.kind != Wanted::OneForeign || wanted.foreignId == f->id;
        if (write) {
            // Where the window has not repainted yet, its old pixels stay.
            Area parts = Within(area, f->rect);
            for (const Damage& d : state.damages) {
                if (d.foreignId == f->id) CutOut(parts, d.rect);
            }
            for (const RECT& part : parts) FillPixels(part, f->pixel);
        }
        if (wanted.kind == Wanted::OneForeign && wanted.foreignId == f->id) return;
        CutOut(area, f->rect);
        if (area.empty()) return;
    }
    if (wanted.kind == Wanted::OneForeign) return;
    for (const RECT& part : area) FillWallpaper(part);
}

// Where `w` is on top now.
Area VisiblePart(const NativeWindow* w) {
    RECT clipped = ClipToScreen(w->rect);
    if (!Shown(w) || IsRectEmpty(&clipped)) return {};
    Area area{clipped};
    for (const NativeWindow* above : state.stack) {
        if (above == w) break;
        if (Shown(above)) CutOut(area, above->rect);
    }
    return area;
}

// Tells each of the program's windows (but `leaving`) that now lies on top in a part of `area`
// that it was uncovered there: one Expose of the bounding rectangle of its parts, as a desktop
// without a compositor does. Its stored pixels already show there, like a backing store.
void ExposeUncovered(const Area& area, const NativeWindow* leaving) {
    Area rest = area;
    for (const NativeWindow* w : state.stack) {
        if (rest.empty()) return;
        if (!Shown(w)) continue;
        if (w != leaving) {
            RECT bounds{0, 0, 0, 0};
            for (const RECT& part : Within(rest, w->rect)) UnionRect(&bounds, &bounds, &part);
            if (!IsRectEmpty(&bounds)) {
                Event exposed;
                exposed.type = EventType::Expose;
                exposed.cookie = w->cookie;
                exposed.rect = bounds;
                state.ready.push_back(exposed);
            }
        }
        CutOut(rest, w->rect);
    }
}

// After `leaving` left `area` (its old visible part within `rect`): whatever lies there now
// shows; the program's windows there are told so at once, foreign windows repaint their part
// after their delay.
void Uncover(const RECT& rect, const Area& area, const NativeWindow* leaving) {
    RECT r = ClipToScreen(rect);
    for (const Foreign& f : state.foreign) {
        RECT hit;
        if (IntersectRect(&hit, &r, &f.rect))
            state.damages.push_back(Damage{f.id, hit, state.now + f.delay});
    }
    for (const RECT& part : area) Compose(part, Wanted{});
    ExposeUncovered(area, leaving);
    // Repaints with no delay happen at once.
    AdvanceTo(state.now, false);
}

void ShowPixelsOf(NativeWindow* w) {
    Compose(w->rect, Wanted{Wanted::OneWindow, w, 0});
}

void Conceal(NativeWindow* w, const std::function<void()>& change) {
    Area old = VisiblePart(w);
    const bool wasShown = Shown(w);
    const RECT oldRect = w->rect;
    change();
    if (wasShown) Uncover(oldRect, old, w);
    if (Shown(w)) ShowPixelsOf(w);
}

void ResizePixels(NativeWindow* w, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < std::min(height, w->height); ++y) {
        std::memcpy(&pixels[static_cast<size_t>(y) * width],
                    &w->pixels[static_cast<size_t>(y) * w->width],
                    sizeof(uint32_t) * std::min(width, w->width));
    }
    w->pixels.swap(pixels);
    w->width = width;
    w->height = height;
}

// ---- Configuration from the environment ----

[[noreturn]] void BadSetting(const char* name, const char* value, const char* expected) {
    std::fprintf(stderr, "vitrane2: %s must be %s, not \"%s\"\n", name, expected, value);
    std::exit(1);
}

void ReadEnvironment() {
    if (const char* v = std::getenv("VITRANE2_HEADLESS_SIZE"); v && *v) {
        int w = 0, h = 0;
        char end = 0;
        if (std::sscanf(v, "%dx%d%c", &w, &h, &end) != 2 || w < 16 || h < 16 || w > 8192 ||
            h > 8192)
            BadSetting("VITRANE2_HEADLESS_SIZE", v, "WIDTHxHEIGHT between 16 and 8192 (1024x768)");
        state.width = w;
        state.height = h;
        state.workArea = RECT{0, 0, w, h};
    }
    if (const char* v = std::getenv("VITRANE2_HEADLESS_WORKAREA"); v && *v) {
        RECT r;
        char end = 0;
        if (std::sscanf(v, "%d,%d,%d,%d%c", &r.left, &r.top, &r.right, &r.bottom, &end) != 4 ||
            r.left < 0 || r.top < 0 || r.right > state.width || r.bottom > state.height ||
            r.right <= r.left || r.bottom <= r.top)
            BadSetting("VITRANE2_HEADLESS_WORKAREA", v, "LEFT,TOP,RIGHT,BOTTOM inside the screen");
        state.workArea = r;
    }
    if (const char* v = std::getenv("VITRANE2_HEADLESS_WALLPAPER"); v && *v) {
        unsigned rgb = 0;
        char end = 0;
        if (std::strcmp(v, "pattern") == 0) {
            state.wallpaper = Wallpaper::Pattern;
        } else if (v[0] == '#') {
            if (std::strlen(v) != 7 || std::sscanf(v + 1, "%6x%c", &rgb, &end) != 1)
                BadSetting("VITRANE2_HEADLESS_WALLPAPER", v, "pattern, #RRGGBB or a PNG file");
            state.wallpaper = Wallpaper::Color;
            state.wallpaperPixel = rgb;
        } else if (!ReadPng(v, &state.image, &state.imageWidth, &state.imageHeight)) {
            BadSetting("VITRANE2_HEADLESS_WALLPAPER", v, "pattern, #RRGGBB or a readable PNG file");
        } else {
            state.wallpaper = Wallpaper::Image;
        }
    }
    if (const char* v = std::getenv("VITRANE2_HEADLESS_TIME"); v && *v) {
        int y, mo, d, h, mi, s;
        char end = 0;
        if (std::sscanf(v, "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &end) != 6 ||
            y < 1601 || y > 30827 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 ||
            mi < 0 || mi > 59 || s < 0 || s > 59)
            BadSetting("VITRANE2_HEADLESS_TIME", v, "\"YYYY-MM-DD HH:MM:SS\"");
        state.startDays = DaysFromCivil(y, mo, d);
        state.startSeconds = h * 3600 + mi * 60 + s;
    }
    if (const char* v = std::getenv("VITRANE2_HEADLESS_TICKS"); v && *v) {
        char* end = nullptr;
        unsigned long long ticks = std::strtoull(v, &end, 10);
        if (*end || v[0] == '-' || ticks > 0xFFFFFFFFull)
            BadSetting("VITRANE2_HEADLESS_TICKS", v, "a number from 0 to 4294967295");
        state.startTicks = static_cast<uint32_t>(ticks);
    }
    if (const char* v = std::getenv("VITRANE2_HEADLESS_TIMERS"); v && *v) {
        char* end = nullptr;
        long n = std::strtol(v, &end, 10);
        if (*end || n < 0 || n > 1000000)
            BadSetting("VITRANE2_HEADLESS_TIMERS", v, "a number from 0 to 1000000");
        state.timerCapacity = static_cast<int>(n);
    }
    if (const char* v = std::getenv("VITRANE2_HEADLESS_UNREADABLE"); v && *v) {
        if (std::strcmp(v, "0") != 0 && std::strcmp(v, "1") != 0)
            BadSetting("VITRANE2_HEADLESS_UNREADABLE", v, "0 or 1");
        state.unreadable = v[0] == '1';
    }
    if (const char* v = std::getenv("VITRANE2_HEADLESS_COMPOSITOR"); v && *v) {
        if (std::strcmp(v, "0") != 0 && std::strcmp(v, "1") != 0)
            BadSetting("VITRANE2_HEADLESS_COMPOSITOR", v, "0 or 1");
        state.composites = v[0] == '1';
    }
    state.realTime = true;
    if (const char* v = std::getenv("VITRANE2_HEADLESS_RUN_MS"); v && *v) {
        char* end = nullptr;
        unsigned long long ms = std::strtoull(v, &end, 10);
        if (*end || v[0] == '-')
            BadSetting("VITRANE2_HEADLESS_RUN_MS", v, "a number of milliseconds");
        state.realTime = false;
        state.callbacks.push_back(
            Callback{ms, state.order++, [] {
                         TakeScreenshot(); // the picture of the running program, before it closes
                         EnumWindows(
                             [](HWND hwnd, LPARAM) -> BOOL {
                                 PostMessageA(hwnd, WM_CLOSE, 0, 0);
                                 return TRUE;
                             },
                             0);
                     }});
    }
    if (const char* v = std::getenv("VITRANE2_SCREENSHOT"); v && *v) {
        state.screenshotPath = v;
        std::atexit([] {
            if (!state.screenshotTaken) TakeScreenshot();
        });
    }
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// ---- The driver table ----

bool Open() {
    if (!state.configured) {
        ResetState();
        ReadEnvironment();
        RecomposeAll();
    }
    return true;
}

void Close() {}

void ScreenSize(int* width, int* height) {
    *width = state.width;
    *height = state.height;
}

void WorkArea(RECT* area) {
    *area = state.workArea;
}

// The part of `rect` (screen) that lies on the screen and, placed at (sx, sy) of a surface
// of the given size, inside that surface too.
RECT ClipToScreenAndSurface(const RECT& rect, int sx, int sy, int width, int height) {
    RECT r = ClipToScreen(rect);
    // Screen x maps to surface sx + (x - rect.left); computed wide so no offset overflows.
    const int64_t left = int64_t(rect.left) - sx, top = int64_t(rect.top) - sy;
    r.left = LONG(std::max<int64_t>(r.left, left));
    r.top = LONG(std::max<int64_t>(r.top, top));
    r.right = LONG(std::min<int64_t>(r.right, left + width));
    r.bottom = LONG(std::min<int64_t>(r.bottom, top + height));
    if (r.left >= r.right || r.top >= r.bottom) return RECT{0, 0, 0, 0};
    return r;
}

void ReadScreen(const RECT& rect, Surface* dst, int dx, int dy) {
    // Like a root without pixels, an unreadable screen leaves the destination as it was.
    if (!dst || !dst->bits || state.unreadable) return;
    SettleShows();
    RECT r = ClipToScreenAndSurface(rect, dx, dy, dst->width, dst->height);
    const size_t count = static_cast<size_t>(r.right - r.left);
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* to = dst->bits + static_cast<size_t>(dy + (y - rect.top)) * dst->stride +
                       (dx + (r.left - rect.left));
        std::memcpy(to, ScreenRow(y) + r.left, sizeof(uint32_t) * count);
    }
}

void WriteScreen(const RECT& rect, const Surface* src, int sx, int sy) {
    if (!src || !src->bits) return;
    SettleShows();
    RECT r = ClipToScreenAndSurface(rect, sx, sy, src->width, src->height);
    const int count = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* from = src->bits + static_cast<size_t>(sy + (y - rect.top)) * src->stride +
                               (sx + (r.left - rect.left));
        uint32_t* to = ScreenRow(y) + r.left;
        for (int i = 0; i < count; ++i) to[i] = from[i] & 0xFFFFFF;
    }
}

void InvertScreen(const RECT& rect) {
    SettleShows();
    RECT r = ClipToScreen(rect);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
            state.screen[static_cast<size_t>(y) * state.width + x] ^= 0xFFFFFF;
    }
}

NativeWindow* CreateNative(const NativeWindowDesc& desc) {
    auto w = std::make_unique<NativeWindow>();
    w->rect = desc.rect;
    w->kind = desc.kind;
    w->cookie = desc.cookie;
    ResizePixels(w.get(), desc.rect.right - desc.rect.left, desc.rect.bottom - desc.rect.top);
    NativeWindow* raw = w.get();
    state.windows.push_back(std::move(w));
    state.stack.insert(state.stack.begin(), raw);
    return raw;
}

void DestroyNative(NativeWindow* w) {
    SettleShows();
    Conceal(w, [w] { w->visible = false; });
    if (state.capture == w) state.capture = nullptr;
    state.stack.erase(std::remove(state.stack.begin(), state.stack.end(), w), state.stack.end());
    std::erase_if(state.ready, [w](const Event& e) { return e.cookie == w->cookie; });
    state.windows.erase(std::remove_if(state.windows.begin(), state.windows.end(),
                                       [w](const auto& p) { return p.get() == w; }),
                        state.windows.end());
}

void SetWindowRect(NativeWindow* w, const RECT& rect) {
    SettleShows();
    Conceal(w, [&] {
        w->rect = rect;
        ResizePixels(w, rect.right - rect.left, rect.bottom - rect.top);
    });
}

void SetVisible(NativeWindow* w, bool visible) {
    if (w->visible == visible) return;
    SettleShows();
    if (visible && !w->minimized) {
        // Composed by the presentation that follows, or by whatever looks at the screen first.
        w->visible = true;
        w->showPending = true;
        ++state.pendingShows;
        return;
    }
    Conceal(w, [&] { w->visible = visible; });
}

void SetMinimized(NativeWindow* w, bool minimized) {
    SettleShows();
    if (w->minimized == minimized) return;
    Conceal(w, [&] { w->minimized = minimized; });
}

// The in-memory desktop has no manager to tell: the layer's own move is the whole of it.
void SetMaximized(NativeWindow* w, bool maximized) {
    w->maximized = maximized;
}

void SetTopmost(NativeWindow* w, bool topmost) {
    w->topmost = topmost;
}

void Restack(NativeWindow* const* topFirst, int count) {
    SettleShows();
    std::vector<NativeWindow*> order(topFirst, topFirst + count);
    for (NativeWindow* w : state.stack) {
        if (std::find(order.begin(), order.end(), w) == order.end()) order.push_back(w);
    }
    if (order == state.stack) return;
    std::vector<std::pair<const NativeWindow*, Area>> before;
    for (const NativeWindow* w : state.stack) {
        if (Shown(w)) before.emplace_back(w, VisiblePart(w));
    }
    state.stack = order;
    for (NativeWindow* w : state.stack) {
        if (Shown(w)) ShowPixelsOf(w);
    }
    // A window raised over another is uncovered where that one lay.
    for (const auto& [w, visible] : before) {
        Area raised = VisiblePart(w);
        for (const RECT& r : visible) CutOut(raised, r);
        ExposeUncovered(raised, nullptr);
    }
}

void Activate(NativeWindow*) {}
void SetTitle(NativeWindow*, const char*) {}

bool ScreenReadable() {
    return !state.unreadable;
}
bool Composites() {
    return state.composites;
}
void SetLayered(NativeWindow* w, bool layered) {
    if (w->layered == layered) return;
    SettleShows();
    // Until its first layered picture arrives the window shows nothing (all transparent).
    if (layered) std::fill(w->pixels.begin(), w->pixels.end(), 0u);
    Conceal(w, [&] { w->layered = layered; });
}

void Present(NativeWindow* w, const Surface& pixels, const RECT& dirty) {
    RECT whole{0, 0, std::min(w->width, pixels.width), std::min(w->height, pixels.height)};
    RECT r;
    const bool any = IntersectRect(&r, &dirty, &whole) != FALSE;
    const RECT all{0, 0, w->width, w->height};
    // A window shown a moment ago and now presented whole is composed once, here.
    const bool completesShow = any && w->showPending && EqualRect(&r, &all);
    if (completesShow) {
        w->showPending = false;
        --state.pendingShows;
    }
    SettleShows();
    if (!any) return;
    for (int y = r.top; y < r.bottom; ++y) {
        std::memcpy(&w->pixels[static_cast<size_t>(y) * w->width + r.left],
                    &pixels.bits[static_cast<size_t>(y) * pixels.stride + r.left],
                    sizeof(uint32_t) * (r.right - r.left));
    }
    if (!Shown(w)) return;
    OffsetRect(&r, w->rect.left, w->rect.top);
    Compose(r, Wanted{Wanted::OneWindow, w, 0});
}

void SetCapture(NativeWindow* w) {
    state.capture = w;
}
void CursorPos(POINT* point) {
    *point = state.cursor;
}

uint64_t EarliestDue() {
    uint64_t next = std::numeric_limits<uint64_t>::max();
    for (const TimedEvent& e : state.timedEvents) next = std::min(next, e.at);
    for (const Callback& c : state.callbacks) next = std::min(next, c.at);
    for (const Damage& d : state.damages) next = std::min(next, d.due);
    return next;
}

void WaitEvents(int timeoutMs) {
    // Never blocks: virtual time jumps to the next thing that happens.
    uint64_t deadline = timeoutMs < 0 ? std::numeric_limits<uint64_t>::max()
                                      : state.now + static_cast<uint64_t>(timeoutMs);
    for (;;) {
        if (TakeEndSignal() || !state.ready.empty()) return;
        uint64_t next = std::min(deadline, EarliestDue());
        if (state.realTime) {
            // FIXME: a run paced on real time waits at most an hour at a time.
            uint64_t wait = std::min<uint64_t>(next - std::min(next, state.now), 3600000);
            RealSleep(wait);
            if (TakeEndSignal()) return;
            if (next == std::numeric_limits<uint64_t>::max()) next = state.now + wait;
        }
        if (next == std::numeric_limits<uint64_t>::max()) {
            if (state.testMode) {
                std::fprintf(stderr, "vitrane2: headless desktop: the message loop waits with no "
                                     "timer and nothing scheduled: it would wait forever\n");
                std::abort();
            }
            std::fprintf(stderr, "vitrane2: headless desktop: the program waits with no timer "
                                 "and nothing scheduled; ending the session\n");
            Event end;
            end.type = EventType::EndSession;
            state.ready.push_back(end);
            return;
        }
        bool ranCallback = AdvanceTo(std::max(next, state.now), true);
        if (ranCallback || !state.ready.empty() || state.now >= deadline) return;
    }
}

bool NextEvent(Event* event) {
    TakeEndSignal();
    if (state.ready.empty()) return false;
    *event = state.ready.front();
    state.ready.pop_front();
    return true;
}

uint32_t TickCount() {
    return state.startTicks + static_cast<uint32_t>(state.now);
}

void LocalTimeNow(LocalTime* out) {
    int64_t totalMs = state.startSeconds * 1000 + static_cast<int64_t>(state.now);
    int64_t days = state.startDays + totalMs / 86400000;
    int64_t msOfDay = totalMs % 86400000;
    // Civil date from a day count (the proleptic Gregorian calendar).
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    out->year = year;
    out->month = month;
    out->day = day;
    out->dayOfWeek = static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    out->hour = static_cast<int>(msOfDay / 3600000);
    out->minute = static_cast<int>(msOfDay / 60000 % 60);
    out->second = static_cast<int>(msOfDay / 1000 % 60);
    out->millisecond = static_cast<int>(msOfDay % 1000);
}

void SleepFor(uint32_t ms) {
    if (state.realTime) RealSleep(ms);
    AdvanceTo(state.now + ms, false);
}

int TimerCapacity() {
    return state.timerCapacity;
}

} // namespace

State& Desktop() {
    return state;
}

void ResetState() {
    state = State{};
    state.configured = true;
    state.startDays = DaysFromCivil(1999, 7, 17);
    state.startSeconds = 10 * 3600 + 8 * 60 + 30;
    state.screen.assign(static_cast<size_t>(state.width) * state.height, 0);
}

void RecomposeAll() {
    for (auto& w : state.windows) w->showPending = false;
    state.pendingShows = 0;
    state.screen.assign(static_cast<size_t>(state.width) * state.height, 0);
    state.damages.clear();
    RECT all{0, 0, state.width, state.height};
    Compose(all, Wanted{});
}

void SettleShows() {
    if (state.pendingShows == 0) return;
    state.pendingShows = 0;
    for (NativeWindow* w : state.stack) {
        if (!w->showPending) continue;
        w->showPending = false;
        if (Shown(w)) ShowPixelsOf(w);
    }
}

void RecomposeForeign(const RECT& rect) {
    Compose(rect, Wanted{Wanted::BeneathWindows, nullptr, 0});
}

int64_t DaysFromCivil(int year, int month, int day) {
    int64_t y = year - (month <= 2 ? 1 : 0);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

uint32_t PatternPixel(int x, int y) {
    uint32_t r = static_cast<uint32_t>(x * 255 / std::max(state.width - 1, 1)) & 0xFF;
    uint32_t g = static_cast<uint32_t>(y * 255 / std::max(state.height - 1, 1)) & 0xFF;
    uint32_t b = (((x >> 5) ^ (y >> 5)) & 1) ? 0xC0 : 0x40;
    return (r << 16) | (g << 8) | b;
}

void QueueEvent(const Event& event, uint64_t at) {
    state.timedEvents.push_back(TimedEvent{std::max(at, state.now), state.order++, event});
    if (at <= state.now) AdvanceTo(state.now, false); // due now: ready at once
}

bool AdvanceTo(uint64_t t, bool runCallbacks) {
    if (t > state.now) state.now = t;
    // Repaints of foreign windows that came due.
    std::vector<Damage> due;
    for (auto it = state.damages.begin(); it != state.damages.end();) {
        if (it->due <= state.now) {
            due.push_back(*it);
            it = state.damages.erase(it);
        } else {
            ++it;
        }
    }
    for (const Damage& d : due) {
        Compose(d.rect, Wanted{Wanted::OneForeign, nullptr, d.foreignId});
    }
    // Input that came due, in the order it was given; the pointer decides the window.
    std::stable_sort(state.timedEvents.begin(), state.timedEvents.end(),
                     [](const TimedEvent& a, const TimedEvent& b) {
                         return a.at != b.at ? a.at < b.at : a.order < b.order;
                     });
    while (!state.timedEvents.empty() && state.timedEvents.front().at <= state.now) {
        Event e = state.timedEvents.front().event;
        state.timedEvents.erase(state.timedEvents.begin());
        e.time = TickCount();
        bool pointer = e.type == EventType::MouseMove || e.type == EventType::ButtonDown ||
                       e.type == EventType::ButtonUp;
        if (pointer) {
            state.cursor = e.point;
            if (state.capture) {
                e.cookie = state.capture->cookie;
            } else {
                Top top = TopAt(e.point.x, e.point.y);
                e.cookie = top.window ? top.window->cookie : nullptr;
            }
        } else if (e.type == EventType::KeyDown || e.type == EventType::KeyUp) {
            e.point = state.cursor;
        }
        state.ready.push_back(e);
    }
    if (!runCallbacks) return false;
    bool ran = false;
    for (;;) {
        auto it = std::min_element(state.callbacks.begin(), state.callbacks.end(),
                                   [](const Callback& a, const Callback& b) {
                                       return a.at != b.at ? a.at < b.at : a.order < b.order;
                                   });
        if (it == state.callbacks.end() || it->at > state.now) break;
        std::function<void()> action = std::move(it->action);
        state.callbacks.erase(it);
        action();
        ran = true;
    }
    return ran;
}

} // namespace plat::headless

namespace plat {

const Driver kHeadlessDriver = {
    "headless",
    headless::Open,
    headless::Close,
    headless::ScreenSize,
    headless::WorkArea,
    headless::ReadScreen,
    headless::WriteScreen,
    headless::InvertScreen,
    headless::CreateNative,
    headless::DestroyNative,
    headless::SetWindowRect,
    headless::SetVisible,
    headless::SetMinimized,
    headless::SetMaximized,
    headless::SetTopmost,
    headless::Restack,
    headless::Activate,
    headless::SetTitle,
    headless::Present,
    headless::SetCapture,
    headless::CursorPos,
    headless::WaitEvents,
    headless::NextEvent,
    headless::TickCount,
    headless::LocalTimeNow,
    headless::SleepFor,
    headless::TimerCapacity,
    headless::ScreenReadable,
    headless::Composites,
    headless::SetLayered,
    nullptr, // windowStorage: the layer keeps each window's pixels
    nullptr, // readBeneath: no pixels of the layer's are kept by the desktop
    nullptr, // presentParts: each present copies its bounding rectangle
};

} // namespace plat
