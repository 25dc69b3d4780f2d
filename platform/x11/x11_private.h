// x11_private.h: the X11 backend's shared records (the connection, its atoms and extensions,
// the window records, the queue of translated events) and the functions its files share.
// Internal to platform/x11/; nothing outside the backend includes it except its own tests.
#pragma once

#include <platform/driver.h>

namespace plat::x11 {
// X.h defines Expose, FocusIn and FocusOut as macros: the layer's names are taken first.
constexpr EventType kExposeEvent = EventType::Expose;
constexpr EventType kFocusInEvent = EventType::FocusIn;
constexpr EventType kFocusOutEvent = EventType::FocusOut;
} // namespace plat::x11

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace plat::x11 {

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmState, wmChangeState, wmClientLeader;
    Atom motifWmHints, utf8String;
    Atom netSupported, netSupportingWmCheck, netWorkarea, netCurrentDesktop, netActiveWindow;
    Atom netWmName, netWmIconName, netWmIcon, netWmPid, netWmUserTime;
    Atom netWmState, netWmStateAbove, netWmStateSkipTaskbar;
    Atom netWmStateMaximizedVert, netWmStateMaximizedHorz, netWmStateFullscreen;
    Atom netWmWindowType, netWmWindowTypeNormal, netWmWindowTypeDialog, netWmWindowTypePopupMenu;
    Atom netWmWindowTypeUtility;
    Atom netWmWindowOpacity, xrootpmapId, esetrootPmapId;
};

// Pixels in the server's format, in shared memory when the server can attach it.
struct PixelBuffer {
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shared = false;
    unsigned long lastPutSerial = 0; // request that last read the buffer (shared memory)
};

// How a top-level window leaves the screen for a capture (decided once per window manager).
enum class HideMode { Undecided, Shape, Unmap };

struct X11Window {
    Window xid = 0;
    Window parent = 0; // the frame of a reparenting window manager, or the root
    NativeKind kind = NativeKind::TopLevel;
    void* cookie = nullptr;
    RECT rect{0, 0, 0, 0}; // screen rectangle the layer asked for, or the desktop reported
    bool topmost = false;
    bool minimized = false;
    bool maximized = false;        // announced to the manager as maximized both ways
    bool managerMaximized = false; // the manager's _NET_WM_STATE said so when last read
    uint32_t restoreDeadline = 0;  // tick until which the manager may be restoring (0: not)
    bool mapRequested = false; // mapped by us, not iconified or unmapped since
    bool shapeHidden = false;  // mapped, with an empty bounding shape
    bool unmapHidden = false;  // hidden for a capture by unmapping (fallback)
    bool transparent = false;  // _NET_WM_WINDOW_OPACITY 0 while hidden under a compositor
    int redrawsOwed = 0;       // puts of the whole window owed to a compositor after a show
    uint32_t redrawAt = 0;     // tick of the next one
    bool focused = false;
    bool placeCheckPending = false; // mapped under a manager: the place is checked once
    unsigned long configureSerial = 0; // first request of our last move or resize

    // Exposures caused by our own show are absorbed: after a show by shape one sequence per
    // screen that shows the window, every sequence in a short time after the MapNotify of a
    // show by mapping. Exposures from before a show are covered by the show's invalidation of
    // the whole window.
    bool absorbExposure = false;
    bool absorbAllUntilDeadline = false;
    bool absorbAwaitingMap = false;
    int absorbSequences = 0; // sequences the shape show still owes
    uint32_t absorbDeadline = 0;
    unsigned long absorbSerial = 0; // request of the last show: older exposures are covered
    RECT exposed{0, 0, 0, 0};       // union of the current Expose sequence (window coordinates)

    // The window's last presented pixels: repaints exposures without asking the layer. When
    // the layer keeps its surface here (windowStorage), the backing is that surface itself
    // and present copies nothing; `parkedStorage` holds it while something else is presented
    // (a layered picture).
    PixelBuffer backing;
    bool backingValid = false;
    bool backingIsStorage = false;
    PixelBuffer parkedStorage;

    // What the window was created with, so it can be created again with another visual.
    std::string title;
    std::vector<uint32_t> icon;
    int iconSize = 0;
    NativeWindow* owner = nullptr;
    bool argb = false; // a layered window: the 32-bit ARGB visual, pixels premultiplied
};

struct State {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Atoms atoms{};

    bool haveShape = false;
    bool useShm = false;
    bool haveRandr = false;
    int randrEventBase = 0;
    bool haveXfixes = false;
    int xfixesEventBase = 0;
    bool haveDamage = false;
    int damageEventBase = 0;
    Atom cmSelection = 0;    // _NET_WM_CM_S<screen>
    Window compositor = 0;   // its owner: a compositing manager draws the screen
    std::vector<RECT> heads; // Xinerama screens (empty without Xinerama)

    GC windowGc = nullptr; // present and repaint
    GC rootGc = nullptr;   // writeScreen: IncludeInferiors
    GC invertGc = nullptr; // invertScreen: GXinvert, IncludeInferiors

    std::vector<X11Window*> windows;
    std::deque<Event> queue;
    X11Window* capture = nullptr;
    Window wmCheck = 0; // the window manager's _NET_SUPPORTING_WM_CHECK window, 0 without
    HideMode hideMode = HideMode::Undecided;
    Window hideModeDecidedFor = 0; // wmCheck when hideMode was decided
    Time lastInputTime = CurrentTime;
    Window timeWindow = 0; // reads the server's time (x11_window.cpp)
    Window maximizeCheckedFor = 0; // wmCheck when managerMaximizes was read
    bool managerMaximizes = false; // _NET_SUPPORTED lists both maximized states

    bool workAreaValid = false;
    RECT workArea{0, 0, 0, 0};

    PixelBuffer screenBuffer; // readScreen and writeScreen, as large as the largest of them
    int screenBufferWidth = 0, screenBufferHeight = 0;

    // Layered windows: the 32-bit visual with alpha, its colormap and a GC of its depth
    // (made when the first layered window is); whether the root can be read back.
    Visual* argbVisual = nullptr;
    Colormap argbColormap = 0;
    GC argbGc = nullptr;
    int rootReadable = -1;      // unknown until asked
    Window compositorOwner = 0; // watched for its end while layered windows rely on it

    bool connectionLost = false;
};

extern State g;

// Settings the backend's own tests use to reach its fallbacks; set them before open().
struct TestOptions {
    bool disableShm = false;     // present and read the screen with XPutImage/XGetImage
    bool forceUnmapHide = false; // hide for a capture by unmapping, as without SHAPE copies
    size_t beneathBandBytes = 0; // bands of a read beneath a window (0: the backend's own)
};
extern TestOptions testOptions;

// x11_display.cpp
bool Alive(); // connected and not lost
void BeginErrorTrap();
int EndErrorTrap(); // syncs; the first error code since BeginErrorTrap, 0 if none
void RefreshWindowManager();
void SelectRootInput();
Window TopLevelAncestor(Window window);

// x11_window.cpp
X11Window* FindWindow(Window xid);
// Creates w's X window for its rect, kind and saved description (`visual` null: the default
// visual; else a 32-bit one with `colormap`).
void CreateXWindow(X11Window* w, Visual* visual, Colormap colormap);
inline X11Window* FromNative(NativeWindow* window) {
    return reinterpret_cast<X11Window*>(window);
}
void WriteNetWmState(X11Window* w);
bool ManagerMaximizes();
void PrepareMap(X11Window* w);
NativeWindow* CreateNativeWindow(const NativeWindowDesc& desc);
void DestroyNativeWindow(NativeWindow* window);
void SetWindowRect(NativeWindow* window, const RECT& rect);
void Restack(NativeWindow* const* topFirst, int count);
void Activate(NativeWindow* window);
void SetTitle(NativeWindow* window, const char* utf8);

// x11_hide.cpp
void SetVisible(NativeWindow* window, bool visible);
void ArmExposureAbsorption(X11Window* w, bool byMapping);

// x11_present.cpp
// Pixels of the server's format for the default visual, or of `visual` / `depth` when given.
bool CreatePixelBuffer(PixelBuffer* buffer, int width, int height, Visual* visual = nullptr,
                       int depth = 0);
GC WindowGc(const X11Window* w);
void DestroyPixelBuffer(PixelBuffer* buffer);
void WaitBufferFree(PixelBuffer* buffer);
// tellWhenRead: ask for the completion event that WaitBufferFree looks for (without it,
// WaitBufferFree falls back to a round trip).
void PutPixelBuffer(PixelBuffer* buffer, Drawable target, GC gc, int sx, int sy, int w, int h,
                    int tx, int ty, bool tellWhenRead);
void Present(NativeWindow* window, const Surface& pixels, const RECT& dirty);
void PresentParts(NativeWindow* window, const Surface& pixels, const RECT* parts, int count);
void RepaintFromBacking(X11Window* w, const RECT& area);
bool WindowStorage(NativeWindow* window, int width, int height, const Surface& keep,
                   Surface* pixels);
// Frees the backing, or parks it when it is the layer's surface (before a change of visual).
void ReleaseBacking(X11Window* w);
// Frees the backing and the layer's surface kept by the window (when the window goes).
void ReleaseWindowPixels(X11Window* w);

// x11_screen.cpp
// The image's pixels are the surfaces' 0x00RRGGBB words (the byte above red aside).
bool IsDirectFormat(const XImage* image);
void CopyToImage(XImage* image, int ix, int iy, const uint32_t* src, int srcStride, int w, int h);
void CopyFromImage(const XImage* image, int ix, int iy, uint32_t* dst, int dstStride, int w, int h);
void ScreenSize(int* width, int* height);
void ReadScreen(const RECT& rect, Surface* dst, int dx, int dy);
bool ReadBeneath(NativeWindow* window, const Surface& stored, const RECT& rect, Surface* dst,
                 int dx, int dy);
void WriteScreen(const RECT& rect, const Surface* src, int sx, int sy);
void InvertScreen(const RECT& rect);

// x11_compositor.cpp
void OpenCompositorTracking();
bool CompositorActive();    // a compositing manager owns _NET_WM_CM_S<screen>
Window CompositorOwner();   // the selection's owner window, or 0
bool CompositorDrawsHide(); // ... and has been seen to draw a window's hide
bool TranslateCompositorEvent(const XEvent& event); // true when it was the compositor's
void WatchCompositedHide(X11Window* w);             // before the hide's requests
bool CompositorDrewHide(X11Window* w);              // after them: false when the window still shows
void EndCompositedHide();
void SettleScreen(const RECT& rect); // before a capture reads the screen

// x11_events.cpp
void WaitEvents(int timeoutMs);
bool NextEvent(Event* event);
// XFlush, which also reads what the server has sent; when that is nothing, the event loop's
// next look at the connection needs no read of its own.
void FlushConnection();
void DropQueuedEvents(void* cookie);

// x11_desktop.cpp
void WorkArea(RECT* area);
void InvalidateWorkArea();
void SetTopmost(NativeWindow* window, bool topmost);
void SetMinimized(NativeWindow* window, bool minimized);
void SetMaximized(NativeWindow* window, bool maximized);
bool TakeManagerConfigure(X11Window* w);
void TakeWmStateChange(X11Window* w);
void SetCapture(NativeWindow* window);
void CursorPos(POINT* point);
void KeepTopmostRaised();

// x11_layered.cpp
bool ScreenReadable();
bool Composites();
void SetLayered(NativeWindow* window, bool layered);
void ReleaseLayeredResources();
// The compositor's selection window went away: its layered windows are reported exposed
// whole, so they are drawn again as nothing blends them now. True when `event` was that.
bool OnCompositorEvent(const XEvent& event);

// x11_session.cpp
bool InstallSessionHandlers();
void RemoveSessionHandlers();
int SignalFd();
bool TakeSignal(); // drains the self-pipe: true when a signal arrived
uint32_t TickCount();
void LocalNow(LocalTime* now);
void Sleep(uint32_t ms);

} // namespace plat::x11
