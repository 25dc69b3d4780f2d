// paint.cpp: update regions, BeginPaint/EndPaint, window and screen device contexts, and the
// presentation of what was drawn. The update region is kept as a bounding rectangle.
// Writes on a window DC are recorded as a dirty rectangle and the parts within it, presented at
// ReleaseDC, before the loop waits and before the screen is read; the screen DC reads and
// writes the desktop. Pixels the layer puts into a surface itself are told to GDI.
// A window shown without its old pixels is filled from the screen DC's recent reads where they
// cover it: other programs' drawing in the few milliseconds since such a read is not seen. A
// read beneath a hidden window whose pixels the desktop keeps fills the whole window at once,
// and a read of what such a fill holds is copied from it.
#include "user/user_private.h"

#include <platform/row_workers.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace plat::user {
namespace {

enum class DCKind { Client, Whole, Screen };

struct HookContext {
    HWND hwnd = nullptr;
    DCKind kind = DCKind::Client;
};

struct OpenDC {
    std::unique_ptr<HookContext> context;
    bool paint = false; // made by BeginPaint: clipped to the update rectangle
    RECT paintClip{0, 0, 0, 0};
};

std::unordered_map<HDC, OpenDC> openDCs;

// The screen DC's surface: screen-sized, but from calloc, so only the pages GDI really reads
// or draws through it take memory (reads into bitmaps go straight there, see readInto).
struct FreePixels {
    void operator()(uint32_t* pixels) const { std::free(pixels); }
};
Surface screenShadow;
std::unique_ptr<uint32_t[], FreePixels> screenPixels;

// The parts of screenShadow read from the screen that still show what the screen holds, as
// far as the layer can tell: none of its windows has been presented, moved, re-stacked, shown
// or hidden since, and the read is recent.
struct ShadowRead {
    RECT rect;
    uint32_t tick;
};
struct WindowPlace {
    const Window* window;
    HWND handle;
    RECT rect;
    bool visible;
    bool minimized;
    bool operator==(const WindowPlace& other) const {
        return window == other.window && handle == other.handle && EqualRect(&rect, &other.rect) &&
               visible == other.visible && minimized == other.minimized;
    }
};
constexpr uint32_t kShadowReadLifeMs = 25;
constexpr size_t kMaxShadowReads = 8;
// Each further read of the rest costs a round trip to the display: below this many reused
// pixels one read of the whole window is quicker.
constexpr long long kMinReusedPixels = 256 * 256;
std::vector<ShadowRead> shadowReads;
std::vector<WindowPlace> placesAtShadowReads;

// Screen reads copied straight into a bitmap also fill the hidden windows they cover, so that
// showing such a window again needs no second read of the same pixels. The same rules as for
// the shadow's reads say when such a fill no longer holds; drawing on the window ends it too.
struct Prefill {
    HWND hwnd;
    RECT rect; // screen coordinates
    uint32_t tick;
};
constexpr size_t kMaxPrefills = 8;
std::vector<Prefill> prefills;
std::vector<WindowPlace> placesAtPrefills;

std::vector<WindowPlace> WindowPlaces() {
    std::vector<WindowPlace> places;
    for (const Window* w : StackingOrder())
        places.push_back({w, w->handle, w->rect, w->visible, w->minimized});
    return places;
}

// Drops the reads that may no longer match the screen.
void ForgetStaleShadowReads() {
    if (shadowReads.empty()) return;
    if (WindowPlaces() != placesAtShadowReads) {
        shadowReads.clear();
        return;
    }
    const uint32_t now = ActiveDriver().tickCount();
    std::erase_if(shadowReads,
                  [now](const ShadowRead& read) { return now - read.tick > kShadowReadLifeMs; });
}

void RememberShadowRead(const RECT& rect) {
    RECT screen{0, 0, screenShadow.width, screenShadow.height}, read;
    if (!IntersectRect(&read, &rect, &screen)) return;
    ForgetStaleShadowReads();
    if (shadowReads.empty()) placesAtShadowReads = WindowPlaces();
    if (shadowReads.size() == kMaxShadowReads) shadowReads.erase(shadowReads.begin());
    shadowReads.push_back({read, ActiveDriver().tickCount()});
}

long long Area(const RECT& rect) {
    return static_cast<long long>(rect.right - rect.left) * (rect.bottom - rect.top);
}

// Appends the parts of `piece` outside `cut`: at most four rectangles.
void AppendOutside(const RECT& piece, const RECT& cut, std::vector<RECT>& out) {
    RECT overlap;
    if (!IntersectRect(&overlap, &piece, &cut)) {
        out.push_back(piece);
        return;
    }
    if (piece.top < overlap.top) out.push_back({piece.left, piece.top, piece.right, overlap.top});
    if (overlap.bottom < piece.bottom)
        out.push_back({piece.left, overlap.bottom, piece.right, piece.bottom});
    if (piece.left < overlap.left)
        out.push_back({piece.left, overlap.top, overlap.left, overlap.bottom});
    if (overlap.right < piece.right)
        out.push_back({overlap.right, overlap.top, piece.right, overlap.bottom});
}
Surface detachedSurface; // what the DCs of destroyed windows draw on: nothing
uint32_t detachedPixel = 0;

void UnionInto(RECT& into, const RECT& add) {
    if (IsRectEmpty(&add)) return;
    if (IsRectEmpty(&into))
        into = add;
    else
        UnionRect(&into, &into, &add);
}

// A frame's worth of separate changes (a clock's hands, its text) without a request each for
// every row.
constexpr size_t kMaxDirtyParts = 64;

void WindowAfterWrite(void* context, const RECT& rect) {
    auto* hook = static_cast<HookContext*>(context);
    std::erase_if(prefills, [hook](const Prefill& p) { return p.hwnd == hook->hwnd; });
    Window* window = FindWindowRecord(hook->hwnd);
    if (!window || IsRectEmpty(&rect)) return;
    if (IsRectEmpty(&window->dirty)) window->dirtyParts.clear();
    UnionInto(window->dirty, rect);
    std::vector<RECT>& parts = window->dirtyParts;
    if (parts.size() < kMaxDirtyParts)
        parts.push_back(rect);
    else
        UnionRect(&parts.back(), &parts.back(), &rect);
}

const TargetHooks kWindowHooks = {nullptr, WindowAfterWrite, nullptr, nullptr};

void ForgetStalePrefills() {
    if (prefills.empty()) return;
    if (WindowPlaces() != placesAtPrefills) {
        prefills.clear();
        return;
    }
    const uint32_t now = ActiveDriver().tickCount();
    std::erase_if(prefills, [now](const Prefill& p) { return now - p.tick > kShadowReadLifeMs; });
}

// Copies a w × h block of pixels between surfaces, split between the layer's workers when
// large (a maximized window's pixels while it is off the screen).
void CopyPixels(const Surface& from, LONG fx, LONG fy, const Surface& to, LONG tx, LONG ty, LONG w,
                LONG h) {
    if (w <= 0 || h <= 0) return;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    SplitRows(static_cast<int>(h), rowBytes * 2 * static_cast<size_t>(h), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::memcpy(to.bits + static_cast<size_t>(ty + y) * to.stride + tx,
                        from.bits + static_cast<size_t>(fy + y) * from.stride + fx, rowBytes);
        }
    });
}

RECT PlaceOf(const Window& w) {
    return RECT{w.rect.left, w.rect.top, w.rect.left + w.surface.width,
                w.rect.top + w.surface.height};
}

bool CanBePrefilled(const Window& w) {
    return !w.visible && !w.minimized && w.native && w.surface.bits;
}

void RememberPrefill(const Window& w, const RECT& rect) {
    if (prefills.empty()) placesAtPrefills = WindowPlaces();
    if (prefills.size() == kMaxPrefills) prefills.erase(prefills.begin());
    prefills.push_back({w.handle, rect, ActiveDriver().tickCount()});
}

// Copies what a screen read of `rect` put into `dst` at (dx, dy) into the surfaces of the
// hidden windows it covers (but `done`, which has it already).
void PrefillHiddenWindows(const RECT& rect, const Surface& dst, int dx, int dy,
                          const Window* done = nullptr) {
    SurfaceChangedOutsideGdi();
    ForgetStalePrefills();
    for (Window* w : StackingOrder()) {
        if (w == done || !CanBePrefilled(*w)) continue;
        const RECT place = PlaceOf(*w);
        RECT overlap;
        if (!IntersectRect(&overlap, &rect, &place)) continue;
        CopyPixels(dst, dx + overlap.left - rect.left, dy + overlap.top - rect.top, w->surface,
                   overlap.left - place.left, overlap.top - place.top, overlap.right - overlap.left,
                   overlap.bottom - overlap.top);
        RememberPrefill(*w, overlap);
    }
}

// A read of what is already in a hidden window's fresh prefill (the title strip after the
// backdrop beneath it): copied from there, without a second round trip to the display.
bool CopyFromPrefill(const RECT& rect, Surface* dst, int dx, int dy) {
    // Only a read that lies on the screen and on dst: readScreen leaves the rest as it was.
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    RECT screen{0, 0, screenShadow.width, screenShadow.height}, onScreen;
    if (width <= 0 || height <= 0 || !IntersectRect(&onScreen, &rect, &screen) ||
        !EqualRect(&onScreen, &rect) || dx < 0 || dy < 0 || dx + width > dst->width ||
        dy + height > dst->height)
        return false;
    ForgetStalePrefills();
    for (const Prefill& fill : prefills) {
        RECT overlap;
        if (!IntersectRect(&overlap, &rect, &fill.rect) || !EqualRect(&overlap, &rect)) continue;
        const Window* w = FindWindowRecord(fill.hwnd);
        if (!w || !CanBePrefilled(*w) || w->surface.bits == dst->bits) continue;
        const RECT place = PlaceOf(*w);
        CopyPixels(w->surface, rect.left - place.left, rect.top - place.top, *dst, dx, dy, width,
                   height);
        return true;
    }
    return false;
}

// A hidden window whose place holds `rect` and whose pixels the desktop keeps, when reading its
// whole place costs little more than reading `rect`: that one read then also serves its show.
Window* HiddenWindowAround(const RECT& rect, const Surface& dst) {
    if (!ActiveDriver().readBeneath) return nullptr;
    for (Window* w : StackingOrder()) {
        if (!CanBePrefilled(*w) || !w->pixels.empty() || w->surface.bits == dst.bits) continue;
        const RECT place = PlaceOf(*w);
        RECT overlap;
        if (!IntersectRect(&overlap, &rect, &place) || !EqualRect(&overlap, &rect)) continue;
        if (Area(rect) * 2 >= Area(place)) return w;
    }
    return nullptr;
}

void ScreenBeforeRead(void*, const RECT& rect) {
    FlushPresents();
    ActiveDriver().readScreen(rect, &screenShadow, rect.left, rect.top);
    RememberShadowRead(rect);
}
void ScreenAfterWrite(void*, const RECT& rect) {
    ActiveDriver().writeScreen(rect, &screenShadow, rect.left, rect.top);
}
bool ScreenInvert(void*, const RECT& rect) {
    FlushPresents();
    shadowReads.clear();
    prefills.clear();
    ActiveDriver().invertScreen(rect);
    return true;
}
bool ScreenReadInto(void*, const RECT& rect, Surface* dst, int dx, int dy) {
    FlushPresents();
    if (CopyFromPrefill(rect, dst, dx, dy)) return true;
    if (Window* w = HiddenWindowAround(rect, *dst);
        w && ActiveDriver().readBeneath(w->native, w->surface, rect, dst, dx, dy)) {
        RECT place = PlaceOf(*w), screen{0, 0, screenShadow.width, screenShadow.height};
        ForgetStalePrefills();
        if (IntersectRect(&place, &place, &screen)) RememberPrefill(*w, place);
        PrefillHiddenWindows(rect, *dst, dx, dy, w);
        return true;
    }
    ActiveDriver().readScreen(rect, dst, dx, dy);
    PrefillHiddenWindows(rect, *dst, dx, dy);
    return true;
}

const TargetHooks kScreenHooks = {ScreenBeforeRead, ScreenAfterWrite, ScreenInvert, ScreenReadInto};

Surface* ScreenSurface() {
    int width = 0, height = 0;
    ActiveDriver().screenSize(&width, &height);
    if (width != screenShadow.width || height != screenShadow.height) {
        screenPixels.reset(static_cast<uint32_t*>(
            std::calloc(static_cast<size_t>(std::max(width, 1)) * std::max(height, 1), 4)));
        screenShadow = screenPixels ? Surface{width, height, width, screenPixels.get()} : Surface{};
        shadowReads.clear();
    }
    return &screenShadow;
}

Target TargetFor(Window* window, DCKind kind, const RECT* extraClip) {
    Target target;
    target.hooks = &kWindowHooks;
    if (!window || !window->surface.bits) {
        detachedSurface = Surface{1, 1, 1, &detachedPixel};
        target.surface = &detachedSurface;
        target.clip = RECT{0, 0, 0, 0};
        target.hooks = nullptr;
        return target;
    }
    target.surface = &window->surface;
    RECT whole{0, 0, window->surface.width, window->surface.height};
    if (kind == DCKind::Whole) {
        target.origin = POINT{0, 0};
        target.clip = whole;
    } else {
        RECT client = ClientRectInWindow(*window);
        target.origin = POINT{client.left, client.top};
        target.clip = client;
        if (extraClip) {
            RECT clip = *extraClip;
            OffsetRect(&clip, client.left, client.top);
            IntersectRect(&target.clip, &target.clip, &clip);
        }
    }
    return target;
}

HDC OpenWindowDC(Window* window, DCKind kind, const RECT* paintClip) {
    auto context = std::make_unique<HookContext>();
    context->hwnd = window->handle;
    context->kind = kind;
    Target target = TargetFor(window, kind, paintClip);
    target.context = context.get();
    HDC dc = CreateTargetDC(target);
    if (!dc) return nullptr;
    OpenDC& open = openDCs[dc];
    open.context = std::move(context);
    open.paint = paintClip != nullptr;
    if (paintClip) open.paintClip = *paintClip;
    return dc;
}

void CloseDC(HDC dc) {
    auto it = openDCs.find(dc);
    if (it == openDCs.end()) return;
    DestroyTargetDC(dc);
    openDCs.erase(it);
    FlushPresents();
}

// Removes `cut` from `rect` where the rest is still a rectangle; otherwise keeps `rect`
// (the update region may then cover a little more than Windows would).
void Subtract(RECT& rect, const RECT& cut) {
    RECT overlap;
    if (!IntersectRect(&overlap, &rect, &cut)) return;
    if (EqualRect(&overlap, &rect)) {
        SetRectEmpty(&rect);
        return;
    }
    bool fullWidth = overlap.left == rect.left && overlap.right == rect.right;
    bool fullHeight = overlap.top == rect.top && overlap.bottom == rect.bottom;
    if (fullWidth && overlap.top == rect.top)
        rect.top = overlap.bottom;
    else if (fullWidth && overlap.bottom == rect.bottom)
        rect.bottom = overlap.top;
    else if (fullHeight && overlap.left == rect.left)
        rect.left = overlap.right;
    else if (fullHeight && overlap.right == rect.right)
        rect.right = overlap.left;
}

// Joins pieces that share a side edge to edge, so that fewer reads cover them.
void MergeAdjacent(std::vector<RECT>& pieces) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            RECT& a = pieces[i];
            const RECT& b = pieces[j];
            bool sameColumns = a.left == b.left && a.right == b.right;
            bool sameRows = a.top == b.top && a.bottom == b.bottom;
            if ((sameColumns && (a.bottom == b.top || b.bottom == a.top)) ||
                (sameRows && (a.right == b.left || b.right == a.left))) {
                UnionRect(&a, &a, &b);
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
                j = i; // the grown piece may now meet one already passed
            }
        }
    }
}

} // namespace

void InvalidateClient(Window* window, const RECT* clientRect, bool erase) {
    if (!window) return;
    RECT client = ClientRectInWindow(*window);
    RECT all{0, 0, client.right - client.left, client.bottom - client.top};
    RECT add = all;
    if (clientRect && !IntersectRect(&add, clientRect, &all)) return;
    if (IsRectEmpty(&add)) return;
    UnionInto(window->update, add);
    if (erase) window->erasePending = true;
}

void PaintPendingFrame(Window* window) {
    if (!window->framePending) return;
    window->framePending = false;
    Send(window, WM_NCPAINT, 1, 0);
}

void ErasePendingBackground(Window* window) {
    if (!window->erasePending) return;
    Pin pin(window); // the answer is recorded even when the window destroyed itself
    HDC dc = GetDC(window->handle);
    if (Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) window->erasePending = false;
    ReleaseDC(window->handle, dc);
}

void FlushPresents() {
    const Driver& driver = ActiveDriver();
    for (Window* w : StackingOrder()) {
        if (IsRectEmpty(&w->dirty)) continue;
        RECT dirty = w->dirty;
        w->dirty = RECT{0, 0, 0, 0};
        // A layered window shows only what UpdateLayeredWindow gave it.
        if (w->visible && !w->minimized && w->native && w->surface.bits && !w->layered) {
            if (driver.presentParts && w->dirtyParts.size() > 1)
                driver.presentParts(w->native, w->surface, w->dirtyParts.data(),
                                    static_cast<int>(w->dirtyParts.size()));
            else
                driver.present(w->native, w->surface, dirty);
            shadowReads.clear();
            prefills.clear();
        }
    }
}

// Reads only the parts of `window` that recent direct reads did not fill; false when those
// fills cover too little to be worth the extra reads.
bool FillAroundPrefills(Window* window, const RECT& wanted) {
    ForgetStalePrefills();
    std::vector<RECT> pieces{wanted}, rest;
    for (const Prefill& fill : prefills) {
        if (fill.hwnd != window->handle) continue;
        rest.clear();
        for (const RECT& piece : pieces) AppendOutside(piece, fill.rect, rest);
        pieces.swap(rest);
    }
    long long filled = Area(wanted);
    for (const RECT& piece : pieces) filled -= Area(piece);
    if (filled < kMinReusedPixels && !pieces.empty()) return false;
    MergeAdjacent(pieces);
    const RECT& place = window->rect;
    SurfaceChangedOutsideGdi();
    for (const RECT& piece : pieces) {
        ActiveDriver().readScreen(piece, &window->surface, piece.left - place.left,
                                  piece.top - place.top);
    }
    std::erase_if(prefills, [window](const Prefill& p) { return p.hwnd == window->handle; });
    window->dirty = RECT{0, 0, 0, 0};
    return true;
}

void FillFromScreen(Window* window) {
    if (!window->surface.bits || window->layered) return;
    SurfaceChangedOutsideGdi();
    FlushPresents();
    ForgetStaleShadowReads();
    const RECT& place = window->rect;
    // Parts off the screen or beyond the surface are left as they are, as readScreen does.
    RECT wanted{place.left, place.top, place.left + window->surface.width,
                place.top + window->surface.height};
    RECT screen{0, 0, screenShadow.width, screenShadow.height};
    RECT onScreen;
    if (IntersectRect(&onScreen, &wanted, &screen) && FillAroundPrefills(window, onScreen)) return;
    std::vector<RECT> unread{place};
    std::vector<const ShadowRead*> used;
    if (!shadowReads.empty() && IntersectRect(&wanted, &wanted, &screen)) {
        std::vector<RECT> pieces{wanted}, rest;
        for (const ShadowRead& read : shadowReads) {
            RECT overlap;
            if (!IntersectRect(&overlap, &wanted, &read.rect)) continue;
            used.push_back(&read);
            rest.clear();
            for (const RECT& piece : pieces) AppendOutside(piece, read.rect, rest);
            pieces.swap(rest);
        }
        long long reused = Area(wanted);
        for (const RECT& piece : pieces) reused -= Area(piece);
        if (reused >= kMinReusedPixels) {
            MergeAdjacent(pieces);
            unread.swap(pieces);
        } else {
            used.clear();
        }
    }
    for (const ShadowRead* read : used) {
        RECT overlap;
        IntersectRect(&overlap, &wanted, &read->rect);
        const size_t rowBytes = static_cast<size_t>(overlap.right - overlap.left) * 4;
        for (LONG y = overlap.top; y < overlap.bottom; ++y) {
            std::memcpy(
                window->surface.bits + static_cast<size_t>(y - place.top) * window->surface.stride +
                    (overlap.left - place.left),
                screenShadow.bits + static_cast<size_t>(y) * screenShadow.stride + overlap.left,
                rowBytes);
        }
    }
    for (const RECT& piece : unread) {
        ActiveDriver().readScreen(piece, &window->surface, piece.left - place.left,
                                  piece.top - place.top);
    }
    window->dirty = RECT{0, 0, 0, 0};
}

void RetargetWindowDCs(Window* window) {
    for (auto& [dc, open] : openDCs) {
        if (open.context->hwnd != window->handle || open.context->kind == DCKind::Screen) continue;
        Target target =
            TargetFor(window, open.context->kind, open.paint ? &open.paintClip : nullptr);
        target.context = open.context.get();
        RetargetDC(dc, target);
    }
}

void DetachWindowDCs(Window* window) {
    for (auto& [dc, open] : openDCs) {
        if (open.context->hwnd != window->handle || open.context->kind == DCKind::Screen) continue;
        Target target = TargetFor(nullptr, DCKind::Client, nullptr);
        RetargetDC(dc, target);
    }
}

} // namespace plat::user

using namespace plat;
using namespace plat::user;

extern "C" {

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        for (Window* w : StackingOrder()) InvalidateClient(w, nullptr, erase != FALSE);
        return TRUE;
    }
    Window* window = FindWindowRecord(hwnd);
    if (!window) return FALSE;
    InvalidateClient(window, rect, erase != FALSE);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) {
        if (hwnd) return FALSE;
        for (Window* w : StackingOrder()) w->update = RECT{0, 0, 0, 0};
        return TRUE;
    }
    if (!rect) {
        window->update = RECT{0, 0, 0, 0};
        window->erasePending = false;
    } else {
        Subtract(window->update, *rect);
        if (IsRectEmpty(&window->update)) window->erasePending = false;
    }
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return FALSE;
    if (rect) *rect = window->update;
    bool pending = !IsRectEmpty(&window->update);
    if (pending && erase) ErasePendingBackground(window);
    return pending ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return FALSE;
    if (!window->visible || window->minimized) return TRUE;
    Pin pin(window);
    PaintPendingFrame(window);
    if (!window->destroyed && !IsRectEmpty(&window->update)) Send(window, WM_PAINT, 0, 0);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    Window* window = FindWindowRecord(hwnd);
    if (!window || !paint) return nullptr;
    Pin pin(window);
    PaintPendingFrame(window);
    if (window->destroyed) return nullptr;
    RECT region = window->update;
    bool erase = window->erasePending;
    window->update = RECT{0, 0, 0, 0};
    window->erasePending = false;
    HDC dc = OpenWindowDC(window, DCKind::Client, &region);
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    paint->rcPaint = region;
    paint->fErase = FALSE;
    if (erase && dc) {
        // The background is erased only when the window says it did so.
        paint->fErase = Send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    return dc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) return FALSE;
    CloseDC(paint->hdc);
    return TRUE;
}

HDC WINAPI GetDC(HWND hwnd) {
    if (!hwnd) {
        auto context = std::make_unique<HookContext>();
        context->kind = DCKind::Screen;
        Target target;
        target.surface = ScreenSurface();
        target.clip = RECT{0, 0, target.surface->width, target.surface->height};
        target.hooks = &kScreenHooks;
        target.context = context.get();
        const Driver& driver = ActiveDriver();
        target.unreadable = driver.screenReadable && !driver.screenReadable();
        HDC dc = CreateTargetDC(target);
        if (dc) openDCs[dc].context = std::move(context);
        return dc;
    }
    Window* window = FindWindowRecord(hwnd);
    return window ? OpenWindowDC(window, DCKind::Client, nullptr) : nullptr;
}

HDC WINAPI GetWindowDC(HWND hwnd) {
    if (!hwnd) return GetDC(nullptr);
    Window* window = FindWindowRecord(hwnd);
    return window ? OpenWindowDC(window, DCKind::Whole, nullptr) : nullptr;
}

int WINAPI ReleaseDC(HWND, HDC dc) {
    if (!dc || openDCs.find(dc) == openDCs.end()) return 0;
    CloseDC(dc);
    return 1;
}

HWND WINAPI WindowFromDC(HDC dc) {
    auto it = openDCs.find(dc);
    if (it == openDCs.end()) return nullptr;
    return FindWindowRecord(it->second.context->hwnd) ? it->second.context->hwnd : nullptr;
}

} // extern "C"
