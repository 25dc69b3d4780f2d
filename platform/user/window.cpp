// window.cpp: window classes, creation and destruction, geometry, SetWindowPos and ShowWindow,
// z-order with the topmost band, placement and activation.
// Limits: top-level windows only; no WM_NCCALCSIZE (the client area follows from the style).
#include "user/user_private.h"
#include "user/icon_private.h"
#include "gdi/text_decode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_map>

namespace plat::user {
namespace {

// Each class sits behind its own pointer, so a window's `windowClass` stays valid when the vector
// grows. Entries are not erased: UnregisterClassA only renames one, which also keeps the atoms,
// numbered from the vector's size, from repeating.
std::vector<std::unique_ptr<WindowClass>> classes;
// Owns each record until DestroyWindow releases it; from then on the last Pin owns it. A record
// must be in here before its first message, since handlers reach it by handle.
std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows; // live windows by handle
// Borrows the records owned by `windows`. Restack uses the leading run of windows with `topmost`
// set as the topmost band and counts its positions from where that run ends.
std::vector<Window*> stacking;                                  // top-level windows, topmost first
// Grows by 4 for each window and is never wound back, so a stale handle does not come to name a
// newer window. Starting at 0x10000 also keeps real handles apart from HWND_TOP (0) and
// HWND_BOTTOM (1).
uintptr_t nextHandle = 0x10000;
// Null while none of the program's windows is active. Read it through ActiveWindowRecord, which
// hides a destroyed window.
Window* active = nullptr;

// Where an iconic window's `rect` is parked, far off any usual screen. The place to restore is
// kept apart in `normalRect`.
constexpr int kMinimizedX = -32000;
constexpr int kMinimizedY = -32000;

// The result belongs to the registry; null means no such name. Registration uses the same test, so
// two names differing only in case count as one class.
WindowClass* FindClass(const char* name) {
    if (!name) return nullptr;
    for (auto& cls : classes) {
        if (strcasecmp(cls->name.c_str(), name) == 0) return cls.get();
    }
    return nullptr;
}

// Titles are code page 932 bytes; the desktop is told them in UTF-8.
std::string TitleForDesktop(const std::string& cp932) {
    return plat::gdi::text::Cp932ToUtf8(cp932.data(), cp932.size());
}

// Both conditions matter. Before `destroyed` is set the map still owns the record and would free
// it a second time; while a Pin is held, some caller up the stack is still going to read it.
void FreeIfUnpinned(Window* window) {
    if (window->destroyed && window->pins == 0) delete window;
}

// Hands the desktop the complete order each time, topmost first, not a single change. Windows
// without a native counterpart are left out, so positions here and there may differ.
void PassStackToDesktop() {
    std::vector<NativeWindow*> natives;
    for (Window* w : stacking) {
        if (w->native) natives.push_back(w->native);
    }
    ActiveDriver().restack(natives.data(), static_cast<int>(natives.size()));
}

// Puts `window` into the stacking order: at the top of its band, or just below `after`
// (HWND_BOTTOM: at the bottom, leaving the topmost band). Owned windows stay above their owner.
void Restack(Window* window, HWND insertAfter) {
    // HWND_NOTOPMOST leaves a window that is not topmost where it is.
    if (insertAfter == HWND_NOTOPMOST && !window->topmost) return;
    // The window leaves the list before any position is worked out, so the band limits and the
    // index of `insertAfter` count only the others and can be used directly for the insertion. A
    // new window is simply not found.
    stacking.erase(std::remove(stacking.begin(), stacking.end(), window), stacking.end());
    bool wasTopmost = window->topmost;
    if (insertAfter == HWND_TOPMOST) window->topmost = true;
    if (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM) window->topmost = false;

    // The number of topmost windows, which is also the index of the first normal one. With two
    // topmost and two normal windows it is 2: a topmost window may then go to 0 to 2, a normal one
    // to 2 to 4.
    long firstNormal =
        std::find_if(stacking.begin(), stacking.end(), [](Window* w) { return !w->topmost; }) -
        stacking.begin();
    long bandStart = window->topmost ? 0 : firstNormal;
    long bandEnd = window->topmost ? firstNormal : static_cast<long>(stacking.size());
    // The top of the band is the answer for HWND_TOP, HWND_TOPMOST and HWND_NOTOPMOST, and also
    // for a handle that names no window in the list.
    long pos = bandStart;
    if (insertAfter == HWND_BOTTOM) {
        pos = bandEnd;
    } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST &&
               insertAfter != HWND_NOTOPMOST) {
        // Just below a given window, but never out of the window's own band.
        auto it = std::find(stacking.begin(), stacking.end(), FindWindowRecord(insertAfter));
        // With two topmost windows in front, a normal window asked to go below the first of them
        // would get position 1; the clamp makes it 2, the start of its own band.
        if (it != stacking.end())
            pos = std::clamp<long>(it - stacking.begin() + 1, bandStart, bandEnd);
    }
    stacking.insert(stacking.begin() + pos, window);

    // Windows owned by this one come right above it.
    std::vector<Window*> owned;
    // Gathered first, because the moves below change the list being walked.
    for (Window* w : stacking) {
        if (w->owner == window->handle) owned.push_back(w);
    }
    // Each owned window is put directly in front of its owner, so the later ones land nearer to it
    // and their mutual order is kept: A, B in the list end as A, B, owner.
    for (Window* w : owned) {
        stacking.erase(std::remove(stacking.begin(), stacking.end(), w), stacking.end());
        stacking.insert(std::find(stacking.begin(), stacking.end(), window), w);
    }
    // The desktop hears of the band only when it changed, and before the new order is passed, so
    // that the order it receives fits the bands it knows.
    if (wasTopmost != window->topmost && window->native) {
        ActiveDriver().setTopmost(window->native, window->topmost);
    }
    PassStackToDesktop();
}

// Gives the surface width × height pixels, keeping the overlap: in the desktop's memory where
// it offers to hold them (they are then not copied at each presentation), else in the layer's.
void PlaceSurface(Window* window, int width, int height) {
    SurfaceChangedOutsideGdi();
    const plat::Driver& driver = ActiveDriver();
    Surface stored;
    // The hook is optional and may refuse. It is given the present surface as the source of the
    // old pixels, and `stored` is used only when it returns true; otherwise the window keeps its
    // pixels in its own vector.
    if (window->native && driver.windowStorage && width > 0 && height > 0 &&
        driver.windowStorage(window->native, width, height, window->surface, &stored)) {
        // Swapping with an empty vector gives the memory back, which clear() would not. It must
        // follow the hook, as the old surface may point into these pixels.
        std::vector<uint32_t>().swap(window->pixels);
        window->surface = stored;
    } else {
        // The new buffer starts zeroed and has no padding between rows, while the old surface may
        // have a different stride; hence the copy row by row. Going from 100 × 50 to 120 × 40
        // keeps 100 pixels in each of 40 rows and leaves the right-hand 20 at zero.
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
        int keepW = std::min(width, window->surface.width);
        int keepH = std::min(height, window->surface.height);
        for (int y = 0; y < keepH; ++y) {
            std::memcpy(&pixels[static_cast<size_t>(y) * width],
                        window->surface.bits + static_cast<size_t>(y) * window->surface.stride,
                        sizeof(uint32_t) * keepW);
        }
        window->pixels.swap(pixels);
        window->surface.width = width;
        window->surface.height = height;
        window->surface.stride = width;
        // A window without width or height has no pixels, and null `bits` is the sign of it that
        // SetWindowPosRecord tests before presenting.
        window->surface.bits = window->pixels.empty() ? nullptr : window->pixels.data();
    }
    // Needed even when the size stays the same: the pixels may have moved to other memory, and
    // open device contexts would go on drawing into the old.
    RetargetWindowDCs(window);
    ResizeLayeredSurface(window);
}

// Negative sizes count as zero, and an unchanged size costs nothing. That shortcut is why
// CreateWindowExA calls PlaceSurface directly to move the pixels into the desktop's memory at the
// same size.
void ResizeSurface(Window* window, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == window->surface.width && height == window->surface.height) return;
    PlaceSurface(window, width, height);
}

RECT MinimizedRect() {
    return RECT{kMinimizedX, kMinimizedY, kMinimizedX + GetSystemMetrics(SM_CXMINIMIZED),
                kMinimizedY + GetSystemMetrics(SM_CYMINIMIZED)};
}

// Takes the frontmost window that is visible, enabled, not iconic, not being destroyed and not a
// pop-up such as a menu. Null is a valid answer, and passing it to Activate leaves the program
// with no active window.
Window* NextToActivate(Window* leaving) {
    for (Window* w : stacking) {
        if (w != leaving && w->visible && !w->minimized && w->enabled && !w->destroying &&
            w->windowClass->nativeKind != NativeKind::Popup) {
            return w;
        }
    }
    return nullptr;
}

} // namespace

// Null is accepted, so that Activate can pin the old and the new window without asking whether
// there is one.
Pin::Pin(Window* window) : window_(window) {
    if (window_) ++window_->pins;
}
// Dropping the last Pin frees only a destroyed record; a live one stays with the map.
Pin::~Pin() {
    if (window_ && --window_->pins == 0) FreeIfUnpinned(window_);
}

// Looks up without inserting, so unknown handles leave no empty entry behind. A window in the
// middle of DestroyWindow is still found, which lets its WM_DESTROY and WM_NCDESTROY handlers use
// their handle.
Window* FindWindowRecord(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto it = windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == windows.end() || it->second->destroyed ? nullptr : it->second.get();
}

const std::vector<Window*>& StackingOrder() {
    return stacking;
}

// The Pin covers only the call itself. If the handler destroys the window and nobody else holds a
// Pin, the record is freed on return, so a caller must hold its own Pin or look the handle up
// again before touching the window.
LRESULT Send(Window* window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || window->destroyed || !window->proc) return 0;
    Pin pin(window);
    return window->proc(window->handle, message, wParam, lParam);
}

// The order decides when several bits are set: a sizing frame beats a dialog frame, which beats a
// plain border. WS_CAPTION contains WS_DLGFRAME, so a captioned window that cannot be sized gets
// the dialog frame.
int FrameWidth(DWORD style, DWORD exStyle) {
    if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Testing for either alone would give a caption
// to a window that has only a border.
int CaptionHeight(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
}

// With a frame of 4 and a caption of 20, a 200 × 100 window has the client area {4, 24, 196, 96}.
// AdjustWindowRectEx does the reverse and must be kept in step.
RECT ClientRectInWindow(const Window& window) {
    int width = window.rect.right - window.rect.left;
    int height = window.rect.bottom - window.rect.top;
    if (window.minimized) return RECT{0, 0, 0, 0};
    int frame = FrameWidth(window.style, window.exStyle);
    int caption = CaptionHeight(window.style);
    RECT client{frame, frame + caption, width - frame, height - frame};
    // A window smaller than its frame would give a negative size: 6 wide with a frame of 4 has
    // left 4 and right 2. Moving the right edge to 4 makes it empty instead.
    if (client.right < client.left) client.right = client.left;
    if (client.bottom < client.top) client.bottom = client.top;
    return client;
}

// Registers by the public route and then marks the class, so the marking must be done before a
// window of the class is created: CreateWindowExA reads both fields to describe it to the desktop.
// For a name already taken the atom is 0, but the existing class is still marked.
ATOM RegisterInternalClass(const char* name, WNDPROC proc, UINT style, HBRUSH background,
                           NativeKind kind, int windowExtra) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    wc.cbWndExtra = windowExtra;
    ATOM atom = RegisterClassExA(&wc);
    if (WindowClass* cls = FindClass(name)) {
        cls->internal = true;
        cls->nativeKind = kind;
    }
    return atom;
}

// For a work area of 1920 × 1040 at the origin and a frame of 4, the maximized window is offered
// as 1928 × 1048 at (-4, -4), so only the frame falls outside. The handler may change any of it,
// and may destroy the window: callers check that before using `window` again.
MINMAXINFO QueryMinMaxInfo(Window* window) {
    int frame = FrameWidth(window->style, window->exStyle);
    RECT work;
    ActiveDriver().workArea(&work);
    MINMAXINFO info{};
    info.ptReserved = POINT{window->rect.left, window->rect.top};
    info.ptMaxSize = POINT{work.right - work.left + 2 * frame, work.bottom - work.top + 2 * frame};
    info.ptMaxPosition = POINT{work.left - frame, work.top - frame};
    info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    Send(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

Window* ActiveWindowRecord() {
    return active && !active->destroyed ? active : nullptr;
}

// A null window means deactivation. A disabled or destroyed window is refused, and the active one
// then keeps its place. With `fromDesktop` the messages are the same, but the desktop is not asked
// to activate what it has just activated.
void Activate(Window* window, int how, bool fromDesktop) {
    if (window && (window->destroyed || !window->enabled)) return;
    Window* old = ActiveWindowRecord();
    if (old == window) return;
    // Set before the first message, so handlers already see the new state, and a handler that
    // activates the same window again returns at once instead of recursing.
    active = window;
    Pin pinOld(old), pinNew(window);
    // The program gains or loses activation as a whole: WM_ACTIVATEAPP to all its windows.
    auto tellApplication = [&] {
        // With a window on both sides, activation stays inside the program and the program as a
        // whole notices nothing.
        if (old && window) return;
        for (Window* w : std::vector<Window*>(stacking)) {
            Send(w, WM_ACTIVATEAPP, window ? TRUE : FALSE, 0);
        }
    };
    // The old window is told everything before the new one. The application message goes between
    // WM_ACTIVATE and WM_KILLFOCUS when the program loses activation, and ahead of the new
    // window's messages when it gains it.
    if (old) {
        Send(old, WM_NCACTIVATE, FALSE, 0);
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->minimized ? 1 : 0),
             reinterpret_cast<LPARAM>(window ? window->handle : nullptr));
        if (!window) tellApplication();
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window ? window->handle : nullptr), 0);
    } else {
        tellApplication();
    }
    // The old window's handlers may have activated another window or destroyed this one. A nested
    // call has then done its own telling, and going on here would announce a window that is no
    // longer active.
    if (window && active == window && !window->destroyed) {
        Send(window, WM_NCACTIVATE, TRUE, 0);
        Send(window, WM_ACTIVATE, MAKEWPARAM(how, window->minimized ? 1 : 0),
             reinterpret_cast<LPARAM>(old ? old->handle : nullptr));
        Send(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old ? old->handle : nullptr), 0);
        if (!fromDesktop && window->native && !window->destroyed) {
            ActiveDriver().activate(window->native);
        }
    }
}

// The route for changes of place, size, order and visibility after creation. It returns FALSE only
// when there is no window or WM_WINDOWPOSCHANGING destroyed it; a window destroyed later still
// gives TRUE, as the change was made.
BOOL SetWindowPosRecord(Window* window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                        bool fromDesktop) {
    if (!window) return FALSE;
    Pin pin(window);
    const Driver& driver = ActiveDriver();

    // Reduce the request to what really changes.
    if (flags & SWP_NOMOVE) {
        // Filling in the present values lets the code below compare rectangles without asking
        // about these flags again.
        x = window->rect.left;
        y = window->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        cx = window->rect.right - window->rect.left;
        cy = window->rect.bottom - window->rect.top;
    }
    // Showing a visible window or hiding a hidden one is dropped here, so ShowWindow can set
    // SWP_SHOWWINDOW whatever the state.
    if ((flags & SWP_SHOWWINDOW) && window->visible) flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !window->visible) flags &= ~SWP_HIDEWINDOW;
    if ((flags & SWP_SHOWWINDOW) && (flags & SWP_HIDEWINDOW)) flags &= ~SWP_SHOWWINDOW;

    WINDOWPOS pos{window->handle, insertAfter, x, y, cx, cy, flags};
    if (!(flags & SWP_NOSENDCHANGING)) {
        // The handler may edit `pos` in place; from here on the values are taken from `pos`, not
        // from the parameters.
        Send(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if (window->destroyed) return FALSE;
    }
    flags = pos.flags;
    RECT old = window->rect;
    RECT target{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
    // Judged from the rectangles, not the flags. A 100 × 50 window at (10, 10) asked to be 150 ×
    // 50 at the same point is sized but not moved, and SWP_NOMOVE is added so that
    // WM_WINDOWPOSCHANGED says so.
    bool moved = target.left != old.left || target.top != old.top;
    bool sized = (target.right - target.left) != (old.right - old.left) ||
                 (target.bottom - target.top) != (old.bottom - old.top);
    if (!moved) flags |= SWP_NOMOVE;
    if (!sized) flags |= SWP_NOSIZE;
    pos.flags = flags;

    // Apply: hide first, then z-order, then the rectangle, then show.
    bool hidden = false, shown = false, restacked = false;
    if ((flags & SWP_HIDEWINDOW) && window->visible) {
        window->visible = false;
        hidden = true;
        if (window->native && !fromDesktop) driver.setVisible(window->native, false);
    }
    if (!(flags & SWP_NOZORDER)) {
        // Restack does not report whether it changed anything, so the order is compared with a
        // copy. Raising a window that is already in front counts as no change and does not by
        // itself activate it.
        std::vector<Window*> before = stacking;
        bool wasTopmost = window->topmost;
        Restack(window, pos.hwndInsertAfter);
        restacked = before != stacking || wasTopmost != window->topmost;
        if (!restacked) flags |= SWP_NOZORDER;
    }
    if (moved || sized) {
        bool onScreen = window->visible && !window->minimized;
        // SWP_NOCOPYBITS gives up the old pixels. The window is taken off the screen for the
        // duration, since FillFromScreen has to read what lies beneath it, and is shown again
        // afterwards.
        bool refill = onScreen && (flags & SWP_NOCOPYBITS);
        if (refill && window->native && !fromDesktop) driver.setVisible(window->native, false);
        window->rect = target;
        // ShowWindow sets the iconic or maximized state before it calls here, so those rectangles
        // do not overwrite the one to restore.
        if (!window->minimized && !window->maximized) window->normalRect = target;
        ResizeSurface(window, target.right - target.left, target.bottom - target.top);
        if (sized) {
            // The update region stays inside the client area: a window that shrinks loses the
            // rest of it, a minimized one (no client area) all of it.
            RECT client = ClientRectInWindow(*window);
            // Shifted to start at (0, 0), because `update` is in client coordinates. A pending {0,
            // 0, 300, 200} in a client area now 200 × 100 becomes {0, 0, 200, 100}; if nothing is
            // left, there is no background to erase either.
            OffsetRect(&client, -client.left, -client.top);
            if (!IntersectRect(&window->update, &window->update, &client))
                window->erasePending = false;
        }
        // The iconic rectangle is the layer's own; the desktop keeps the window's real place.
        if (window->native && !fromDesktop && !window->minimized)
            driver.setWindowRect(window->native, target);
        if (refill) {
            FillFromScreen(window);
            if (window->native && !fromDesktop) driver.setVisible(window->native, true);
        }
        // A plain move keeps the pixels and repaints nothing. A new size or discarded pixels need
        // the whole client area and the frame again.
        if (onScreen && !(flags & SWP_NOREDRAW)) {
            if ((flags & SWP_NOCOPYBITS) || sized) InvalidateClient(window, nullptr, true);
            if (sized || refill) window->framePending = true;
        }
    }
    if ((flags & SWP_SHOWWINDOW) && !window->visible) {
        // Must come before the window is visible, as it copies what the screen shows at that
        // place.
        if (!window->minimized) FillFromScreen(window);
        window->visible = true;
        shown = true;
        if (window->native && !fromDesktop) {
            driver.setVisible(window->native, true);
            // Presents the whole picture at once, the layered one where there is one. Inside this
            // block the name hides the flag `shown`, which has already been set above.
            const Surface& shown = PresentedSurface(*window);
            RECT all{0, 0, shown.width, shown.height};
            if (!window->minimized && shown.bits) driver.present(window->native, shown, all);
        }
        if (!(flags & SWP_NOREDRAW)) {
            InvalidateClient(window, nullptr, true);
            window->framePending = true;
        }
    }
    // A hidden window has nothing waiting for the screen; showing it again presents the whole
    // surface.
    if (hidden && window->native) window->dirty = RECT{0, 0, 0, 0};

    // Activation comes before the frame is painted, as on Windows.
    if (!(flags & SWP_NOACTIVATE) && (shown || restacked) && window->visible &&
        !window->destroyed) {
        Activate(window, WA_ACTIVE);
        if (window->destroyed) return TRUE;
    }
    if ((flags & SWP_FRAMECHANGED) && window->visible && !(flags & SWP_NOREDRAW))
        window->framePending = true;
    // Frame first, then background, both at once and not left to the message loop. Either can run
    // program code that destroys the window, hence the test after each. An iconic window keeps its
    // pending frame until it is restored.
    if (window->framePending && window->visible && !window->minimized && !(flags & SWP_NOREDRAW)) {
        PaintPendingFrame(window);
        if (window->destroyed) return TRUE;
        ErasePendingBackground(window);
        if (window->destroyed) return TRUE;
    }

    bool changed = hidden || shown || restacked || moved || sized || (flags & SWP_FRAMECHANGED);
    if (changed) {
        // Read back from the record, since handlers run by the activation and painting above may
        // have moved the window again.
        pos.x = window->rect.left;
        pos.y = window->rect.top;
        pos.cx = window->rect.right - window->rect.left;
        pos.cy = window->rect.bottom - window->rect.top;
        pos.flags = flags;
        Send(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    }
    FlushPresents();
    return TRUE;
}

} // namespace plat::user

using namespace plat;
using namespace plat::user;

extern "C" {

// Returns 0 for a wrong structure size, a missing procedure, a missing, empty or numeric name,
// negative extra sizes, or a name already registered.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
        IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName || FindClass(wc->lpszClassName) ||
        wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
        return 0;
    }
    auto cls = std::make_unique<WindowClass>();
    cls->name = wc->lpszClassName;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->iconSmall = wc->hIconSm;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    cls->windowExtra = wc->cbWndExtra;
    classes.push_back(std::move(cls));
    // The first class gets 0xC001. CreateWindowExA accepts class names only, so the atom mainly
    // tells the caller that registration succeeded.
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
    WindowClass* cls = FindClass(className);
    if (!cls) return FALSE;
    // The map holds live windows only, so one that is destroyed but still pinned does not block
    // this; its pointer to the class stays good because the class itself is kept.
    for (auto& [handle, w] : windows) {
        if (w->windowClass == cls) return FALSE; // still in use
    }
    // Records of destroyed windows may still point at the class: keep it, renamed away.
    cls->name.clear();
    return TRUE;
}

// The name handed out points into the registry and is not the caller's to free or to keep past
// UnregisterClassA.
BOOL WINAPI GetClassInfoExA(HINSTANCE, LPCSTR className, LPWNDCLASSEXA out) {
    WindowClass* cls = FindClass(className);
    if (!cls || !out) return FALSE;
    out->style = cls->style;
    out->lpfnWndProc = cls->proc;
    out->cbClsExtra = 0;
    out->cbWndExtra = cls->windowExtra;
    out->hInstance = cls->instance;
    out->hIcon = cls->icon;
    out->hCursor = cls->cursor;
    out->hbrBackground = cls->background;
    out->lpszMenuName = nullptr;
    out->lpszClassName = cls->name.c_str();
    out->hIconSm = cls->iconSmall;
    return TRUE;
}

// Builds the record, then its native window, then sends the creation messages. No Pin is held
// here, so after each message the handle is looked up again before `window` is touched; null is
// returned if a handler destroyed it.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    WindowClass* cls = IS_INTRESOURCE(className) ? nullptr : FindClass(className);
    if (!cls) return nullptr;
    if (style & WS_CHILD) return nullptr; // FIXME: child windows are not supported yet
    if (parent && !FindWindowRecord(parent)) return nullptr;
    const plat::Driver& driver = plat::ActiveDriver();

    RECT work;
    driver.workArea(&work);
    // Default places and sizes are for overlapped windows; a pop-up asking for one gets zeros.
    const bool overlapped = (style & (WS_POPUP | WS_CHILD)) == 0;
    // The default in `x` settles both coordinates, and the `y` given is ignored. On a work area
    // starting at (0, 30) an overlapped window goes to (10, 40).
    if (x == CW_USEDEFAULT) {
        // Windows cascades overlapped windows; the first one is near the work area's corner.
        x = overlapped ? work.left + 10 : 0;
        y = overlapped ? work.top + 10 : 0;
    }
    // Likewise `width` decides for both. A work area of 1920 × 1040 gives 1440 × 780.
    if (width == CW_USEDEFAULT) {
        width = overlapped ? (work.right - work.left) * 3 / 4 : 0;
        height = overlapped ? (work.bottom - work.top) * 3 / 4 : 0;
    }
    auto* window = new Window;
    window->handle = reinterpret_cast<HWND>(nextHandle);
    nextHandle += 4;
    window->windowClass = cls;
    window->proc = cls->proc;
    // Visible, iconic and maximized live in their own fields, which GetWindowLongPtrA adds back to
    // the style. Keeping the bits here as well would let the two disagree.
    window->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    window->exStyle = exStyle;
    window->title = windowName ? windowName : "";
    window->instance = instance;
    window->owner = parent;
    window->id = reinterpret_cast<LONG_PTR>(menu);
    // Bytes rounded up to whole slots: with 8-byte slots, 12 extra bytes take 2 and none take 0.
    window->extra.assign((cls->windowExtra + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR), 0);
    window->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    window->normalRect = window->rect;
    window->topmost = (exStyle & WS_EX_TOPMOST) != 0;
    window->enabled = !(style & WS_DISABLED);
    // The map takes ownership here, ahead of any message, so handlers can already use the handle.
    windows[reinterpret_cast<uintptr_t>(window->handle)].reset(window);
    // There is no native window yet, so this surface lies in the record's own vector; it may move
    // once the desktop has a window to hold it.
    ResizeSurface(window, width, height);

    plat::NativeWindowDesc desc;
    desc.kind = cls->nativeKind;
    // A captioned window with an owner is shown to the desktop as a dialog. Internal classes keep
    // the kind they registered with.
    if (!cls->internal && parent && (style & WS_CAPTION) == WS_CAPTION)
        desc.kind = plat::NativeKind::Dialog;
    desc.rect = window->rect;
    // Kept in a named variable because `desc` holds only a pointer to its text, which must last
    // until createWindow returns.
    const std::string desktopTitle = TitleForDesktop(window->title);
    desc.title = desktopTitle.c_str();
    desc.className = cls->name.c_str();
    if (Window* ownerWindow = FindWindowRecord(parent)) desc.owner = ownerWindow->native;
    desc.cookie = window->handle;
    // The desktop shows the class icon (the large one, else the small one) beside the window.
    HICON classIcon = cls->icon ? cls->icon : cls->iconSmall;
    if (classIcon) desc.icon = IconPixels(classIcon, 32, &desc.iconSize);
    window->native = driver.createWindow(desc);
    // The surface moves into the desktop's memory where it offers it.
    if (window->native && driver.windowStorage)
        PlaceSurface(window, window->surface.width, window->surface.height);
    if (exStyle & WS_EX_LAYERED) ApplyLayeredStyle(window);
    // Restack only tells the desktop of a change of band; WS_EX_TOPMOST is there from the start.
    if (window->topmost && window->native) driver.setTopmost(window->native, true);
    Restack(window, window->topmost ? HWND_TOPMOST : HWND_TOP);

    HWND hwnd = window->handle;
    // A sizing window is created within its size bounds, as later sizes are.
    if ((style & WS_THICKFRAME) || !(style & WS_POPUP)) {
        // May be the first message the window receives, ahead of WM_NCCREATE.
        MINMAXINFO info = QueryMinMaxInfo(window);
        if (!FindWindowRecord(hwnd)) return nullptr;
        // The minimum is applied last and wins if the limits contradict each other: a width of 150
        // with maximum 100 and minimum 120 becomes 100, then 120.
        width = std::max<int>(std::min<int>(width, info.ptMaxTrackSize.x), info.ptMinTrackSize.x);
        height = std::max<int>(std::min<int>(height, info.ptMaxTrackSize.y), info.ptMinTrackSize.y);
        window->rect = RECT{x, y, x + width, y + height};
        window->normalRect = window->rect;
        ResizeSurface(window, width, height);
        if (window->native) driver.setWindowRect(window->native, window->rect);
    }
    // Carries the final place and size, not CW_USEDEFAULT, and the style as asked for, with the
    // bits the record leaves out. The structure lists height before width and y before x.
    CREATESTRUCTA cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    // A zero answer refuses the window. If the handler has already destroyed it, DestroyWindow
    // finds no record and does nothing.
    if (!Send(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !FindWindowRecord(hwnd)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // Here the refusal is -1, and 0 means go on, the opposite sense of WM_NCCREATE.
    if (Send(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 ||
        !FindWindowRecord(hwnd)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // Creation reports the first size and place, as a hidden window's SetWindowPos would.
    {
        RECT client = ClientRectInWindow(*window);
        Send(window, WM_SIZE, SIZE_RESTORED,
             MAKELPARAM(client.right - client.left, client.bottom - client.top));
        if (!FindWindowRecord(hwnd)) return nullptr;
        // The position reported is that of the client area on the screen, not of the frame. Each
        // half is a signed 16-bit value, so a window partly off the left edge keeps its sign: -4
        // travels as 0xFFFC.
        Send(window, WM_MOVE, 0,
             MAKELPARAM(static_cast<SHORT>(window->rect.left + client.left),
                        static_cast<SHORT>(window->rect.top + client.top)));
        if (!FindWindowRecord(hwnd)) return nullptr;
    }
    if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else if (style & WS_MINIMIZE)
        ShowWindow(hwnd, SW_SHOWMINIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return FindWindowRecord(hwnd) ? hwnd : nullptr;
}

// Takes the window down while it can still receive messages, then cuts it off from its handle, and
// only then lets go of memory. Callers up the stack with a Pin may still read the record and find
// `destroyed` set.
BOOL WINAPI DestroyWindow(HWND hwnd) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return FALSE;
    // A handler may call this again for the same window during its own destruction; the outer call
    // finishes the work.
    if (window->destroying) return TRUE;
    Pin pin(window);
    window->destroying = true;

    // Owned windows go first, as on Windows.
    std::vector<HWND> owned;
    // Handles are collected, not pointers: destroying one owned window can take others with it,
    // and a handle that has gone is simply not found.
    for (Window* w : stacking) {
        if (w->owner == hwnd && !w->destroying) owned.push_back(w->handle);
    }
    for (HWND o : owned) DestroyWindow(o);

    if (window->visible) {
        SetWindowPosRecord(window, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                               SWP_NOACTIVATE);
    }
    // Done while the window is alive, so that it still hears of losing activation. `destroying`
    // keeps NextToActivate from choosing a window that is on its way out.
    if (ActiveWindowRecord() == window) Activate(NextToActivate(window), WA_ACTIVE);
    ForgetInput(hwnd);
    Send(window, WM_DESTROY, 0, 0);
    Send(window, WM_NCDESTROY, 0, 0);
    // After the last message, so that a timer started by a WM_DESTROY handler goes too.
    ForgetTimers(hwnd);
    // A handler may have activated the window again in the meantime. There is no one left to tell,
    // so the pointer is just cleared.
    if (ActiveWindowRecord() == window) active = nullptr;

    window->destroyed = true;
    // Releasing before erasing is essential: erasing an entry that still owns the record would
    // free it under this function's Pin and those of its callers.
    windows[reinterpret_cast<uintptr_t>(hwnd)].release(); // the last Pin frees it
    windows.erase(reinterpret_cast<uintptr_t>(hwnd));
    stacking.erase(std::remove(stacking.begin(), stacking.end(), window), stacking.end());
    // Open device contexts must let go of the pixels before the memory below is given up.
    DetachWindowDCs(window);
    if (window->native) {
        // The pixels may live in the desktop's memory, which goes with its window.
        window->surface = Surface{};
        std::vector<uint32_t>().swap(window->pixels);
        plat::ActiveDriver().destroyWindow(window->native);
        window->native = nullptr;
    }
    PassStackToDesktop();
    return TRUE; // the Pin frees the record once no caller holds it any more
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return FALSE;
    // A window cannot be placed below itself. Restack takes it out of the list before searching,
    // would not find it, and would raise it to the top of its band.
    if (insertAfter == hwnd) flags |= SWP_NOZORDER;
    return SetWindowPosRecord(window, insertAfter, x, y, cx, cy, flags);
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// The result tells whether the window was visible before, not whether the command worked. Most
// commands only set the state and a target here; one SetWindowPosRecord call at the end carries
// them out.
BOOL WINAPI ShowWindow(HWND hwnd, int command) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return FALSE;
    Pin pin(window);
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    UINT flags = SWP_NOZORDER;
    bool activate = true;
    bool activateOther = false;
    RECT target = window->rect;
    bool place = false;

    switch (command) {
    case SW_HIDE:
        if (!window->visible) return FALSE;
        Send(window, WM_SHOWWINDOW, FALSE, 0);
        if (window->destroyed) return wasVisible;
        SetWindowPosRecord(window, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                               SWP_NOACTIVATE);
        if (ActiveWindowRecord() == window) Activate(NextToActivate(window), WA_ACTIVE);
        return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        if (!window->minimized) {
            // Remembered because `maximized` is cleared while iconic; SW_RESTORE uses it to go
            // back to the maximized state.
            window->restoreToMaximized = window->maximized;
            window->minimized = true;
            window->maximized = false;
            target = MinimizedRect();
            place = true;
            if (window->native) plat::ActiveDriver().setMinimized(window->native, true);
        }
        // Three ways to minimize: SW_SHOWMINIMIZED activates the icon, SW_MINIMIZE passes
        // activation to the next window, and SW_SHOWMINNOACTIVE leaves activation alone.
        activate = command == SW_SHOWMINIMIZED;
        activateOther = command == SW_MINIMIZE;
        break;
    case SW_SHOWMAXIMIZED: {
        if (!window->maximized) {
            // Asked before any state changes, as the handler may destroy the window and nothing
            // has then to be undone.
            MINMAXINFO info = QueryMinMaxInfo(window);
            if (window->destroyed) return wasVisible;
            if (window->minimized && window->native)
                plat::ActiveDriver().setMinimized(window->native, false);
            // Before the move: a manager told only of a screen-sized window may take it for a
            // full-screen one.
            if (window->native) plat::ActiveDriver().setMaximized(window->native, true);
            window->minimized = false;
            window->maximized = true;
            target = RECT{info.ptMaxPosition.x, info.ptMaxPosition.y,
                          info.ptMaxPosition.x + info.ptMaxSize.x,
                          info.ptMaxPosition.y + info.ptMaxSize.y};
            place = true;
        }
        break;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWDEFAULT:
        // Clears the iconic state first, so the nested call sees a window not yet maximized and
        // does the whole job of placing it. SW_SHOWNORMAL does not come this way and goes to the
        // normal rectangle.
        if (window->minimized && window->restoreToMaximized && command == SW_RESTORE) {
            if (window->native) plat::ActiveDriver().setMinimized(window->native, false);
            window->minimized = false;
            window->restoreToMaximized = false;
            window->maximized = false;
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            return wasVisible;
        }
        if (window->minimized || window->maximized) {
            if (window->minimized && window->native)
                plat::ActiveDriver().setMinimized(window->native, false);
            // The desktop keeps a minimized window's maximized state; the normal rectangle is
            // asked for once the manager has let go of the maximized one.
            if ((window->maximized || window->restoreToMaximized) && window->native)
                plat::ActiveDriver().setMaximized(window->native, false);
            window->minimized = false;
            window->maximized = false;
            window->restoreToMaximized = false;
            target = window->normalRect;
            place = true;
        }
        activate = command != SW_SHOWNOACTIVATE;
        break;
    case SW_SHOW:
        break;
    case SW_SHOWNA:
        activate = false;
        break;
    default:
        return wasVisible;
    }

    if (!window->visible) {
        // Only for a real change from hidden to visible; a visible window being restored or
        // maximized does not get it.
        Send(window, WM_SHOWWINDOW, TRUE, 0);
        if (window->destroyed) return wasVisible;
    }
    flags |= SWP_SHOWWINDOW;
    if (place)
        flags |= SWP_FRAMECHANGED | SWP_NOCOPYBITS;
    else
        flags |= SWP_NOMOVE | SWP_NOSIZE;
    if (!activate)
        flags |= SWP_NOACTIVATE;
    else
        flags &= ~SWP_NOZORDER; // activating also brings the window to the top of its band
    // The target is ignored when SWP_NOMOVE and SWP_NOSIZE are set, and HWND_TOP when SWP_NOZORDER
    // is, so one call serves all the commands.
    SetWindowPosRecord(window, HWND_TOP, target.left, target.top, target.right - target.left,
                       target.bottom - target.top, flags);
    if (window->destroyed) return wasVisible;
    // SetWindowPosRecord activates only a window it has shown or raised. One that was already
    // visible and in front, but not active, is caught here.
    if (activate && ActiveWindowRecord() != window) Activate(window, WA_ACTIVE);
    if (activateOther && ActiveWindowRecord() == window)
        Activate(NextToActivate(window), WA_ACTIVE);
    return wasVisible;
}

BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    Window* window = FindWindowRecord(hwnd);
    if (!window || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    RECT work;
    plat::ActiveDriver().workArea(&work);
    placement->flags = window->minimized && window->restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    // Describes the state apart from visibility: a hidden window reports the way it would be
    // placed.
    placement->showCmd = window->minimized   ? SW_SHOWMINIMIZED
                         : window->maximized ? SW_SHOWMAXIMIZED
                                             : SW_SHOWNORMAL;
    placement->ptMinPosition =
        window->minimized ? POINT{window->rect.left, window->rect.top} : POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    // Workspace coordinates, as on Windows: relative to the work area's top-left corner.
    RECT normal = window->normalRect;
    // With a work area starting at (0, 30), a normal rectangle whose top is 130 on the screen is
    // reported with top 100. SetWindowPlacement adds the offset back.
    OffsetRect(&normal, -work.left, -work.top);
    placement->rcNormalPosition = normal;
    return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
    Window* window = FindWindowRecord(hwnd);
    if (!window || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    RECT work;
    plat::ActiveDriver().workArea(&work);
    RECT normal = placement->rcNormalPosition;
    OffsetRect(&normal, work.left, work.top);
    // Kept in every state, so an iconic or maximized window takes the new place when it is next
    // restored. Only a window in the normal state moves now.
    window->normalRect = normal;
    if (!window->minimized && !window->maximized) {
        SetWindowPosRecord(window, nullptr, normal.left, normal.top, normal.right - normal.left,
                           normal.bottom - normal.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* window = FindWindowRecord(hwnd);
    if (!window || !rect) return FALSE;
    *rect = window->rect;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    Window* window = FindWindowRecord(hwnd);
    if (!window || !rect) return FALSE;
    RECT client = ClientRectInWindow(*window);
    *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* window = FindWindowRecord(hwnd);
    if (!window || !point) return FALSE;
    RECT client = ClientRectInWindow(*window);
    // A window at (100, 100) with a frame of 4 and a caption of 20 has its client origin at (104,
    // 124) on the screen. ScreenToClient subtracts the same sum.
    point->x += window->rect.left + client.left;
    point->y += window->rect.top + client.top;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* window = FindWindowRecord(hwnd);
    if (!window || !point) return FALSE;
    RECT client = ClientRectInWindow(*window);
    point->x -= window->rect.left + client.left;
    point->y -= window->rect.top + client.top;
    return TRUE;
}

// Grows a client rectangle to the window around it: {0, 0, 192, 72} with a frame of 4 and a
// caption of 20 becomes {-4, -24, 196, 76}, which is 200 × 100.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
    if (!rect) return FALSE;
    int frame = FrameWidth(style, exStyle);
    InflateRect(rect, frame, frame);
    rect->top -= CaptionHeight(style);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
    return FindWindowRecord(hwnd) ? TRUE : FALSE;
}
BOOL WINAPI IsZoomed(HWND hwnd) {
    Window* window = FindWindowRecord(hwnd);
    return window && window->maximized ? TRUE : FALSE;
}
BOOL WINAPI IsIconic(HWND hwnd) {
    Window* window = FindWindowRecord(hwnd);
    return window && window->minimized ? TRUE : FALSE;
}
BOOL WINAPI IsWindowVisible(HWND hwnd) {
    Window* window = FindWindowRecord(hwnd);
    return window && window->visible ? TRUE : FALSE;
}
BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Window* window = FindWindowRecord(hwnd);
    return window && window->enabled ? TRUE : FALSE;
}

// Returns whether the window was disabled before. Asking for the state it already has sends
// nothing.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return FALSE;
    BOOL wasDisabled = window->enabled ? FALSE : TRUE;
    bool now = enable != FALSE;
    if (window->enabled == now) return wasDisabled;
    Pin pin(window);
    window->enabled = now;
    if (now)
        window->style &= ~WS_DISABLED;
    else
        window->style |= WS_DISABLED;
    // A disabled window cannot stay active, and no successor is chosen here; a modal window shown
    // next takes over.
    if (!now && ActiveWindowRecord() == window) Activate(nullptr, WA_INACTIVE);
    Send(window, WM_ENABLE, now ? TRUE : FALSE, 0);
    return wasDisabled;
}

// Searches from the front, so the topmost match wins. A null argument matches everything; titles
// must agree byte for byte, class names without regard to case.
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
    for (Window* w : stacking) {
        if (className && !IS_INTRESOURCE(className) &&
            strcasecmp(w->windowClass->name.c_str(), className) != 0)
            continue;
        if (windowName && w->title != windowName) continue;
        return w->handle;
    }
    return nullptr;
}

BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM param) {
    if (!callback) return FALSE;
    std::vector<HWND> handles;
    for (Window* w : stacking) handles.push_back(w->handle);
    // Works from a list of handles taken beforehand, so the callback may create, destroy or
    // reorder windows. Those destroyed meanwhile are skipped, and new ones are not visited.
    for (HWND h : handles) {
        if (FindWindowRecord(h) && !callback(h, param)) break;
    }
    return TRUE;
}

HWND WINAPI GetParent(HWND hwnd) {
    Window* window = FindWindowRecord(hwnd);
    return window && (window->style & WS_POPUP) ? window->owner : nullptr;
}

HWND WINAPI GetDesktopWindow(void) {
    return nullptr;
} // FIXME: no desktop window record

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return FALSE;
    window->title = text ? text : "";
    if (window->native)
        plat::ActiveDriver().setTitle(window->native, TitleForDesktop(window->title).c_str());
    return TRUE;
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int size) {
    Window* window = FindWindowRecord(hwnd);
    if (!window || !text || size <= 0) return 0;
    // One byte is kept for the terminator: a buffer of 5 gets "Note" from "Notepad", and the
    // result is 4.
    int n = std::min<int>(static_cast<int>(window->title.size()), size - 1);
    std::memcpy(text, window->title.data(), n);
    text[n] = 0;
    return n;
}

int WINAPI GetWindowTextLengthA(HWND hwnd) {
    Window* window = FindWindowRecord(hwnd);
    return window ? static_cast<int>(window->title.size()) : 0;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR name, int size) {
    Window* window = FindWindowRecord(hwnd);
    if (!window || !name || size <= 0) return 0;
    const std::string& cls = window->windowClass->name;
    int n = std::min<int>(static_cast<int>(cls.size()), size - 1);
    std::memcpy(name, cls.data(), n);
    name[n] = 0;
    return n;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(window->owner);
    case GWLP_ID:
        return window->id;
    case GWL_STYLE:
        // Puts the state fields back into the style, the counterpart of what creation and
        // SetWindowLongPtrA strip.
        return static_cast<LONG>(window->style | (window->visible ? WS_VISIBLE : 0) |
                                 (window->minimized ? WS_MINIMIZE : 0) |
                                 (window->maximized ? WS_MAXIMIZE : 0));
    case GWL_EXSTYLE:
        return static_cast<LONG>(window->exStyle | (window->topmost ? WS_EX_TOPMOST : 0));
    case GWLP_USERDATA:
        return window->userData;
    default:
        // Non-negative indexes are byte offsets into the extra data and must fall on a slot: with
        // 8-byte slots, 8 reads the second one and 4 reads nothing. A refused index gives 0, as a
        // slot holding 0 does.
        if (index >= 0 && index % static_cast<int>(sizeof(LONG_PTR)) == 0 &&
            static_cast<size_t>(index) / sizeof(LONG_PTR) < window->extra.size())
            return window->extra[index / sizeof(LONG_PTR)];
        return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return 0;
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        // Null is ignored and the present procedure stays, so the window goes on receiving
        // messages.
        if (value) window->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID:
        window->id = value;
        break;
    case GWLP_USERDATA:
        window->userData = value;
        break;
    case GWL_STYLE:
        // Writing a style cannot show, minimize or maximize a window; that takes ShowWindow, which
        // also moves it and sends the messages.
        window->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        break;
    case GWL_EXSTYLE:
        // Likewise the topmost band changes only through SetWindowPos, since the stacking order
        // has to follow.
        window->exStyle = static_cast<DWORD>(value) & ~WS_EX_TOPMOST;
        ApplyLayeredStyle(window);
        break;
    default:
        if (index >= 0 && index % static_cast<int>(sizeof(LONG_PTR)) == 0 &&
            static_cast<size_t>(index) / sizeof(LONG_PTR) < window->extra.size())
            window->extra[index / sizeof(LONG_PTR)] = value;
        else
            return 0;
    }
    return old;
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}
LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

HWND WINAPI GetActiveWindow(void) {
    Window* window = ActiveWindowRecord();
    return window ? window->handle : nullptr;
}

// Returns the previously active window, or null if the window is hidden or gone. The previous one
// is returned even when Activate refuses a disabled window.
HWND WINAPI SetActiveWindow(HWND hwnd) {
    HWND previous = GetActiveWindow();
    Window* window = FindWindowRecord(hwnd);
    if (!window || !window->visible) return nullptr;
    Activate(window, WA_ACTIVE);
    return previous;
}

HWND WINAPI GetForegroundWindow(void) {
    return GetActiveWindow();
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    Window* window = FindWindowRecord(hwnd);
    if (!window) return FALSE;
    Activate(window, WA_ACTIVE);
    return TRUE;
}

// There are no child windows to hold the focus, so the active window has it; Activate sends the
// focus messages along with the activation ones.
HWND WINAPI GetFocus(void) {
    return GetActiveWindow();
}

// Null leaves the focus where it is and only reports who has it.
HWND WINAPI SetFocus(HWND hwnd) {
    HWND previous = GetActiveWindow();
    if (hwnd && !FindWindowRecord(hwnd)) return nullptr;
    if (hwnd) Activate(FindWindowRecord(hwnd), WA_ACTIVE);
    return previous;
}

} // extern "C"

namespace plat::user {

// Also false when there is no owner, so the caller can hand the result to RestoreOwner without a
// test of its own.
bool DisableOwner(HWND owner) {
    Window* window = FindWindowRecord(owner);
    if (!window) return false;
    bool wasEnabled = window->enabled;
    if (wasEnabled) EnableWindow(owner, FALSE);
    return wasEnabled;
}

// With nested modal windows on one owner, the inner one finds it already disabled, is given false,
// and leaves it so; only the outer one enables it again.
void RestoreOwner(HWND owner, bool wasEnabled) {
    if (wasEnabled && FindWindowRecord(owner)) {
        EnableWindow(owner, TRUE);
        // Looked up anew because the WM_ENABLE handler may have destroyed it. Disabling took
        // activation away from the owner, so it is given back here.
        if (Window* window = FindWindowRecord(owner); window && window->visible)
            Activate(window, WA_ACTIVE);
    }
}

} // namespace plat::user
