// user_private.h: the window layer's records and internal entry points, shared by the files of
// user/ and by the menu, dialog, colour-dialog and message-box code built on them.
// Limits: top-level windows only (no WS_CHILD windows yet); one thread; no window regions.
#pragma once

#include <windows.h>
#include <platform/driver.h>
#include <platform/surface.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plat::user {

struct WindowClass {
    std::string name; // compared case-insensitively, as Windows does
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int windowExtra = 0;
    // Internal classes (menus, dialogs, message boxes) choose how the desktop shows them.
    bool internal = false;
    NativeKind nativeKind = NativeKind::TopLevel;
};

// One top-level window. Records are reached through handles (FindWindowRecord), never kept
// across a sent message without a Pin: a window may be destroyed by any message it receives.
struct Window {
    HWND handle = nullptr;
    const WindowClass* windowClass = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string title;
    HINSTANCE instance = nullptr;
    HWND owner = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    std::vector<LONG_PTR> extra; // window extra bytes, in LONG_PTR slots (dialogs use 3)

    RECT rect{0, 0, 0, 0};       // screen coordinates, frame included
    RECT normalRect{0, 0, 0, 0}; // the rectangle of the normal state (kept while min/max)
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool restoreToMaximized = false; // minimized from the maximized state
    bool enabled = true;
    bool topmost = false;

    // Painting: the update region as the bounding rectangle of everything invalidated
    // (client coordinates), and whether the background / the frame still want painting.
    RECT update{0, 0, 0, 0};
    bool erasePending = false;
    bool framePending = false;

    // Pixels: the whole window, frame included; `dirty` (window coordinates) waits for
    // presentation. `dirtyParts` are the rectangles written since `dirty` was last empty (at
    // most kMaxDirtyParts, the last one grown to take the rest): their union covers what
    // changed, and is all that needs presenting. Only writes reported by GDI grow `dirty`
    // (paint.cpp); anything else only empties it.
    std::vector<uint32_t> pixels;
    Surface surface;
    RECT dirty{0, 0, 0, 0};
    std::vector<RECT> dirtyParts;
    NativeWindow* native = nullptr;

    // WS_EX_LAYERED: the desktop shows `layeredSurface` (premultiplied 0xAARRGGBB, the whole
    // window), set by UpdateLayeredWindow; what window DCs draw stays off the screen.
    bool layered = false;
    std::vector<uint32_t> layeredPixels;
    Surface layeredSurface;

    // Life: `destroyed` once WM_NCDESTROY has been sent; the record is freed when no Pin
    // holds it any more.
    bool destroying = false;
    bool destroyed = false;
    int pins = 0;
};

// Keeps a window record alive (not valid: alive) while messages are sent to it.
class Pin {
  public:
    explicit Pin(Window* window);
    ~Pin();
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

  private:
    Window* window_;
};

// The live window of a handle, or null for null, stale, destroyed or foreign handles.
Window* FindWindowRecord(HWND hwnd);
// The top-level windows, topmost first.
const std::vector<Window*>& StackingOrder();
// Sends a message to a live window (0 when it is gone); re-entrant.
LRESULT Send(Window* window, UINT message, WPARAM wParam, LPARAM lParam);

// The client rectangle in window coordinates (frame and caption excluded; empty when minimized).
RECT ClientRectInWindow(const Window& window);
// Frame thickness and caption height a style gives.
int FrameWidth(DWORD style, DWORD exStyle);
int CaptionHeight(DWORD style);
// Asks the window for its size limits (WM_GETMINMAXINFO), starting from the classic defaults:
// maximized over the work area with the frame outside it.
MINMAXINFO QueryMinMaxInfo(Window* window);

// Registers a class of the layer's own (popup menu, dialog, message box); returns its atom.
ATOM RegisterInternalClass(const char* name, WNDPROC proc, UINT style, HBRUSH background,
                           NativeKind kind, int windowExtra = 0);

// Runs a nested message loop that dispatches every window's messages (posted, input, paint,
// timers) until `done` becomes true. A WM_QUIT met on the way is posted again for the outer
// loop and ends the nested one; the result is then false.
bool RunModalLoop(const bool& done);
// Disables a modal window's owner and gives back whether it was enabled, so that the matching
// RestoreOwner leaves an owner that was already disabled as it was.
bool DisableOwner(HWND owner);
void RestoreOwner(HWND owner, bool wasEnabled);

// Activation: makes `window` (null: none) the active window, sending WM_NCACTIVATE and
// WM_ACTIVATE (`how`: WA_ACTIVE or WA_CLICKACTIVE) to the old and the new one.
void Activate(Window* window, int how, bool fromDesktop = false);
Window* ActiveWindowRecord();

// SetWindowPos without the handle check. `fromDesktop` marks changes the desktop already made
// (the backend is not asked again).
BOOL SetWindowPosRecord(Window* window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                        bool fromDesktop = false);

// Painting internals.
void InvalidateClient(Window* window, const RECT* clientRect, bool erase);
// Send WM_NCPAINT / WM_ERASEBKGND when the frame / the background still waits for painting.
// The background counts as erased only when the window says so. Either may destroy the window.
void PaintPendingFrame(Window* window);
void ErasePendingBackground(Window* window);
void FlushPresents();
// Fills the window's surface from what the screen shows beneath it (the window is not on the
// screen when this is called).
void FillFromScreen(Window* window);
// The window's open device contexts follow a new surface (resize) or lose it (destroy).
void RetargetWindowDCs(Window* window);
void DetachWindowDCs(Window* window);
// Drops what the layer keeps for a destroyed window: timers, capture.
void ForgetTimers(HWND hwnd);
void ForgetInput(HWND hwnd);

// Layered windows (layered.cpp).
// Follows the window's WS_EX_LAYERED bit (at creation and after SetWindowLongA).
void ApplyLayeredStyle(Window* window);
// Keeps the layered picture the window's size (new parts transparent).
void ResizeLayeredSurface(Window* window);
// What the desktop shows of the window: its layered picture or its surface.
const Surface& PresentedSurface(const Window& window);

// Message queue internals (message.cpp).
void ResetDoubleClick();

} // namespace plat::user
