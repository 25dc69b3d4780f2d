// headless_private.h: the headless desktop's state, shared by its driver table and its test API.
// The screen is a composited framebuffer: the program's windows (their presented pixels, in
// stacking order) over foreign windows over the wallpaper. Pixels drawn on the screen itself
// stay until something repaints there; uncovered foreign windows keep their old pixels until
// their repaint delay has passed; an uncovered window of the program shows its last pixels and
// is sent an Expose for the uncovered part at once.
#pragma once

#include <platform/driver.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct NativeWindow {
    RECT rect{0, 0, 0, 0};
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool topmost = false;
    NativeKind kind = NativeKind::TopLevel;
    void* cookie = nullptr;
    std::vector<uint32_t> pixels; // what was presented, rect's size
    int width = 0;
    int height = 0;
    // Layered: `pixels` are premultiplied 0xAARRGGBB, blended over what lies beneath.
    bool layered = false;
    // Shown, but its pixels not composed yet: a show is mostly followed at once by a
    // presentation of the whole window, which composes it then (once).
    bool showPending = false;
};

namespace headless {

enum class Wallpaper { Pattern, Color, Image };

struct Foreign {
    int id;
    RECT rect;
    uint32_t pixel;
    uint32_t delay;
};

struct Damage {
    int foreignId;
    RECT rect;
    uint64_t due;
};

struct TimedEvent {
    uint64_t at;
    uint64_t order;
    Event event;
};

struct Callback {
    uint64_t at;
    uint64_t order;
    std::function<void()> action;
};

struct State {
    bool configured = false;
    int width = 1024;
    int height = 768;
    RECT workArea{0, 0, 1024, 768};
    bool workAreaSet = false;
    std::vector<uint32_t> screen;

    Wallpaper wallpaper = Wallpaper::Pattern;
    uint32_t wallpaperPixel = 0x3A6EA5;
    std::vector<uint32_t> image;
    int imageWidth = 0;
    int imageHeight = 0;

    std::vector<std::unique_ptr<NativeWindow>> windows;
    std::vector<NativeWindow*> stack; // topmost first
    int pendingShows = 0;             // windows with showPending set
    std::vector<Foreign> foreign;     // bottom first
    int nextForeignId = 1;
    std::vector<Damage> damages;

    uint64_t now = 0;
    int64_t startDays = 0;    // days since 1970-01-01 of the start date
    int64_t startSeconds = 0; // seconds into that day
    uint32_t startTicks = 0;

    std::deque<Event> ready;
    std::vector<TimedEvent> timedEvents;
    std::vector<Callback> callbacks;
    uint64_t order = 0;

    NativeWindow* capture = nullptr;
    POINT cursor{0, 0};
    int timerCapacity = 10000;
    std::string screenshotPath;
    bool screenshotTaken = false;
    // Started from a shell without a run time: waits take real time, so an idle program
    // sleeps instead of racing through virtual time.
    bool realTime = false;
    // Set up by a test (Reset): a wait that nothing can ever end is a fault of the test.
    bool testMode = false;
    // Like a rootless Xwayland: the screen cannot be read back (screen copies fail).
    bool unreadable = false;
    // Whether the desktop says it blends windows by their alpha. Layered windows are blended
    // either way, so a test sees what a program that ignored the answer would show.
    bool composites = true;
};

State& Desktop();
// Back to the defaults (environment ignored), keeping nothing of the old desktop.
void ResetState();
// Recomposes the whole screen.
void RecomposeAll();
// Moves virtual time forward to `t`: due events become ready and due repaints happen.
// Callbacks run only when `runCallbacks` (the loop's idle wait).
bool AdvanceTo(uint64_t t, bool runCallbacks);
void QueueEvent(const Event& event, uint64_t at);
int64_t DaysFromCivil(int year, int month, int day);
uint32_t PatternPixel(int x, int y);
bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height);
// Writes `area` of the screen pixels (all of it when null) as a PNG; on failure `why` (when
// given) says why.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height,
              const RECT* area = nullptr, std::string* why = nullptr);
void RecomposeForeign(const RECT& rect);
// Composes the windows whose show is still pending; everything that reads the screen or
// changes what lies where calls it first.
void SettleShows();

} // namespace headless
} // namespace plat
