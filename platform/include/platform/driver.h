// driver.h: the backend interface between the Win32 services (user/, kernel/) and a desktop
// (x11/, headless/). One table of functions a backend, chosen once at start: the headless
// desktop when VITRANE2_BACKEND=headless, X11 when VITRANE2_BACKEND=x11 or when nothing is
// named and a display can be opened. The services never include a backend's headers.
// All coordinates are screen pixels; rectangles are right and bottom exclusive.
#pragma once

#include <windef.h>
#include <platform/surface.h>

#include <cstdint>

namespace plat {

struct NativeWindow; // a backend's own window record, opaque to the services

enum class NativeKind {
    TopLevel, // a managed application window without decorations (the clock)
    Dialog,   // a managed window, transient for its owner (dialog boxes, message boxes)
    Popup,    // an unmanaged window over everything (popup menus)
};

struct NativeWindowDesc {
    NativeKind kind = NativeKind::TopLevel;
    RECT rect{0, 0, 0, 0};          // whole window, frame included
    const char* title = "";         // UTF-8
    const char* className = "";     // UTF-8
    NativeWindow* owner = nullptr;  // for dialogs
    const uint32_t* icon = nullptr; // 0xAARRGGBB pixels, iconSize × iconSize, or null
    int iconSize = 0;
    void* cookie = nullptr; // handed back in every event of this window
};

enum class EventType {
    None,
    MouseMove,
    ButtonDown,
    ButtonUp,
    KeyDown,
    KeyUp,
    Char,
    Expose,      // rect (screen) of the window was uncovered by something else
    Configure,   // the desktop moved or sized the window: rect is its new screen rectangle
    Maximized,   // the desktop maximized the window itself (a Configure with its place follows)
    Restored,    // the desktop took it out of the maximized state itself
    Minimized,   // the desktop minimized the window itself (a taskbar, a key binding)
    Unminimized, // the desktop brought it back from the minimized state itself
    FocusIn,
    FocusOut,
    CloseRequest, // the desktop asks the window to close (WM_DELETE_WINDOW)
    EndSession,   // the session ends (signal, lost display): save and stop
};

enum : uint32_t { kModShift = 1, kModControl = 2, kModAlt = 4 };

struct Event {
    EventType type = EventType::None;
    void* cookie = nullptr; // cookie of the window the event belongs to, or null
    POINT point{0, 0};      // pointer position, screen coordinates
    int button = 0;         // 1 left, 2 middle, 3 right
    uint32_t vk = 0;        // virtual-key code for key events
    uint32_t ch = 0;        // character for Char events (code page 932 byte or ASCII)
    uint32_t modifiers = 0; // kMod* bits
    uint32_t time = 0;      // tick count when it happened
    RECT rect{0, 0, 0, 0};  // Expose and Configure
};

struct LocalTime {
    int year, month /*1-12*/, day, dayOfWeek /*0 = Sunday*/, hour, minute, second, millisecond;
};

struct Driver {
    const char* name;
    // Opens the desktop; false when it cannot (no display). Called once.
    bool (*open)();
    void (*close)();

    // Screen.
    void (*screenSize)(int* width, int* height);
    void (*workArea)(RECT* area);
    // Copies what is visible now in `rect` of the screen into dst at (dx, dy); parts of the
    // rectangle outside the screen are left as they were in dst.
    void (*readScreen)(const RECT& rect, Surface* dst, int dx, int dy);
    // Puts src's pixels (sx, sy, rect's size) on the screen at `rect`, over every window.
    void (*writeScreen)(const RECT& rect, const Surface* src, int sx, int sy);
    // Inverts the pixels of `rect` on the screen, over every window.
    void (*invertScreen)(const RECT& rect);

    // Windows.
    NativeWindow* (*createWindow)(const NativeWindowDesc& desc);
    void (*destroyWindow)(NativeWindow* window);
    void (*setWindowRect)(NativeWindow* window, const RECT& rect);
    // Shows or hides a window in place: hiding never moves, re-stacks or forgets it, and
    // showing never activates it.
    void (*setVisible)(NativeWindow* window, bool visible);
    void (*setMinimized)(NativeWindow* window, bool minimized);
    // Tells the desktop that the window is maximized (it fills the work area) or back in its
    // normal state. Called before the layer moves the window to its new rectangle itself.
    void (*setMaximized)(NativeWindow* window, bool maximized);
    void (*setTopmost)(NativeWindow* window, bool topmost);
    // The stacking order of all the layer's top-level windows, topmost first.
    void (*restack)(NativeWindow* const* topFirst, int count);
    void (*activate)(NativeWindow* window);
    void (*setTitle)(NativeWindow* window, const char* utf8);
    // The window's pixels changed inside `dirty` (window coordinates, whole window): show them.
    void (*present)(NativeWindow* window, const Surface& pixels, const RECT& dirty);
    // Routes all pointer events to `window` (null: release) while a drag runs.
    void (*setCapture)(NativeWindow* window);
    void (*cursorPos)(POINT* point);

    // Events and time.
    // Waits until an event is pending or `timeoutMs` has passed (-1: no limit). Never spins.
    void (*waitEvents)(int timeoutMs);
    bool (*nextEvent)(Event* event);
    uint32_t (*tickCount)();
    void (*localTime)(LocalTime* now);
    void (*sleep)(uint32_t ms);

    // How many timers the desktop grants the program (SetTimer fails beyond it); null: no limit.
    int (*timerCapacity)();

    // Layered windows and what the desktop can show. Any of these may be null: the screen is
    // then readable, nothing composites, and no window can be layered.
    // False when what the desktop shows cannot be read back (a root without pixels).
    bool (*screenReadable)();
    // True when something blends windows by their per-pixel alpha.
    bool (*composites)();
    // Makes a window layered (its presented pixels are premultiplied 0xAARRGGBB and blended
    // over what lies beneath) or opaque again; place, size, stacking and state are kept.
    void (*setLayered)(NativeWindow* window, bool layered);

    // Optional (may be null): the desktop holds the window's pixels in memory it presents
    // from, so they are not kept twice. Makes room for width × height pixels in the surface
    // format, copies the overlap of `keep` into it (the rest black), releases the window's
    // former room and describes the new one in `pixels`; it lives until the next call or
    // destroyWindow. False when it cannot: nothing changed.
    bool (*windowStorage)(NativeWindow* window, int width, int height, const Surface& keep,
                          Surface* pixels);
    // Optional (may be null): a screen read of `rect` (inside the place of `window`, which is
    // hidden and whose pixels, `stored`, the desktop holds by windowStorage) that reads the
    // window's whole place on the screen into `stored` at once and copies `rect` from there
    // into dst at (dx, dy). False when it cannot: nothing was read.
    bool (*readBeneath)(NativeWindow* window, const Surface& stored, const RECT& rect, Surface* dst,
                        int dx, int dy);
    // Optional (may be null; present is used then): like present, for pixels that changed only
    // inside the `count` rectangles of `parts` (window coordinates, count >= 1), so the
    // desktop need not copy the rest of their bounding rectangle.
    void (*presentParts)(NativeWindow* window, const Surface& pixels, const RECT* parts, int count);
};

// The backend chosen at start. The first call opens it; when no backend can be opened it
// prints one line to stderr and ends the process with status 1.
const Driver& ActiveDriver();
// Forces a backend before the first ActiveDriver call (tests and the snapshot tool).
void SelectDriver(const Driver* driver);

// Implemented by the window layer for a backend that must end the session from inside a
// callback (a lost display connection): sends WM_ENDSESSION (wParam 1) to every top-level window
// and ends the process with status 0. Signals are reported as EventType::EndSession instead.
[[noreturn]] void EndSessionNow();

extern const Driver kHeadlessDriver;
extern const Driver kX11Driver;

} // namespace plat
