// headless_api.cpp: the test API of the headless desktop (platform/headless.h) and its PNG
// reading and writing (libpng's simplified interface). A picture is written through a symbolic
// link to its file and never replaces anything but a regular file.
#include "headless/headless_private.h"

#include <platform/headless.h>
#include <windows.h>

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::headless {

// Leaves the caller's pixels, width and height untouched unless the whole picture was decoded. The
// pixels come out as packed rows of 0x00RRGGBB.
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

namespace {

// The file a picture for `path` replaces: the file a symbolic link names; anything there that
// is not a regular file (a device, a folder, a pipe) is refused, never replaced.
bool PictureTarget(const std::string& path, std::string& target, std::string& why) {
    // Set first, so a new file or a plain path is its own target; only a symbolic link changes it
    // below.
    target = path;
    struct stat link;
    // lstat looks at the link itself, where stat would follow it. A failure counts as a new file,
    // so a missing folder is reported later by mkostemp in WritePng.
    if (lstat(path.c_str(), &link) != 0) return true; // a new file
    if (S_ISLNK(link.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (!resolved) {
            // A link to a file still to be made: the file is made where the link points.
            const int error = errno;
            // For a link, st_size is the length of its text. readlink adds no terminating zero, so
            // the string below is built from the returned length.
            std::vector<char> text(static_cast<size_t>(link.st_size) + 1);
            ssize_t length = readlink(path.c_str(), text.data(), text.size());
            // Only a missing destination may go on; a loop of links, for example, is refused. The
            // realpath error was saved first because readlink can change errno.
            if (error != ENOENT || length <= 0) {
                why = std::strerror(error);
                return false;
            }
            std::string named(text.data(), static_cast<size_t>(length));
            size_t slash = path.rfind('/');
            // A relative link counts from the folder that holds it: "out/shot.png" linking to
            // "new.png" gives "out/new.png". Without a slash in the path, the text already counts
            // from the current folder.
            if (named[0] != '/' && slash != std::string::npos)
                named = path.substr(0, slash + 1) + named;
            target = named;
            return true;
        }
        target = resolved;
        std::free(resolved);
    }
    struct stat info;
    if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
        return false;
    }
    return true;
}

} // namespace

// Clips the area, packs it as RGB, then resolves the target and swaps in a finished temporary
// file. `pixels` must hold `height` rows of `width` values; `area` null means the whole picture,
// and `why` may be null.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height,
              const RECT* area, std::string* why) {
    std::string reason;
    if (!why) why = &reason;
    RECT whole = {0, 0, width, height};
    RECT part = area ? *area : whole;
    // Right and bottom are exclusive. On a 1024x768 picture the area {-10, 5, 50, 40} becomes {0,
    // 5, 50, 40}, which saves 50x35 pixels.
    part.left = std::max(part.left, LONG(0));
    part.top = std::max(part.top, LONG(0));
    part.right = std::min(part.right, LONG(width));
    part.bottom = std::min(part.bottom, LONG(height));
    if (part.right <= part.left || part.bottom <= part.top) {
        *why = "the area to save lies off the screen";
        return false;
    }
    const int w = part.right - part.left, h = part.bottom - part.top;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The source row is as wide as the full picture, not the part: with width 1024, left
            // 10 and top 2, the pixel x = 3, y = 1 is at 3 * 1024 + 13 = 3085.
            const uint32_t p = pixels[static_cast<size_t>(part.top + y) * width + part.left + x];
            uint8_t* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
        }
    }
    std::string target;
    if (!PictureTarget(path, target, *why)) return false;
    // Written to a temporary file beside the target and renamed over it, so a failed write
    // leaves no half picture and the old one stays.
    size_t slash = target.rfind('/');
    // "pics/a.png" gives "pics", "/a.png" gives "/" and "a.png" gives ".". The temporary file must
    // share the target's folder because rename cannot cross file systems.
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash ? slash : 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + "/." + name + ".XXXXXX";
    // mkostemp overwrites the six X in place, so from here on `temporary` holds the real name that
    // rename and remove need.
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    struct stat existing;
    // The process's umask can only be read by setting it, so it is put back at once.
    mode_t mask = umask(0);
    umask(mask);
    // mkostemp makes the file private to its owner. A replaced file passes on its permissions; a
    // new one gets the usual ones, such as 0644 under a umask of 022.
    fchmod(fd, stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~mask);
    std::FILE* file = fdopen(fd, "wb");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    bool written = file && png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr);
    // If fdopen failed, libpng never ran and left no message, so errno gives the reason. It is
    // read before the close below can change it.
    if (!written && !image.warning_or_error) *why = std::strerror(errno);
    if (!written && image.warning_or_error) *why = image.message;
    // fclose flushes buffered data, so a full disk may only show here. It also closes fd; close is
    // for the case where fdopen failed. An earlier reason is kept.
    if (file ? std::fclose(file) != 0 : close(fd) != 0) {
        if (written) *why = std::strerror(errno);
        written = false;
    }
    if (written && std::rename(temporary.c_str(), target.c_str()) != 0) {
        *why = std::strerror(errno);
        written = false;
    }
    if (!written) std::remove(temporary.c_str());
    return written;
}

namespace {

// The driver must be opened before the state is used, since opening can replace the whole State.
// Functions that ignore the result still call this for its two effects.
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

// The cookie stays unset: AdvanceTo picks the window when the event comes due, from the capture or
// from what is then on top at the point.
Event PointerEvent(EventType type, POINT screen, int button) {
    Event e;
    e.type = type;
    e.point = screen;
    e.button = button;
    return e;
}

// Zero means the current virtual time. A time already past is raised to the present by QueueEvent.
uint64_t When(uint64_t at) {
    return at ? at : Desktop().now;
}

} // namespace

// ResetState replaces the State, so testMode has to be set after it. It also marks the desktop
// configured, which makes the driver's Open skip the environment settings.
void Reset() {
    ResetState();
    Desktop().testMode = true;
    RecomposeAll();
    SelectDriver(&kHeadlessDriver);
}

// Resets the work area to the full screen, so SetWorkArea has to come after this. RecomposeAll
// reallocates the pixels, which must match the new size before a row is addressed.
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
    // COLORREF keeps red in the low byte while the screen keeps it in the third: RGB(255, 128, 0)
    // is 0x0080FF and becomes 0xFF8000.
    s.wallpaperPixel = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    RecomposeAll();
}

void SetWallpaperPattern() {
    Opened().wallpaper = Wallpaper::Pattern;
    RecomposeAll();
}

// Reads into locals, so a failed read keeps the present wallpaper. FillImage tiles the picture
// from the top left corner of the screen.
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

// Gives the pattern's colour even when another wallpaper is set. The result depends on the screen
// size, over which red and green are spread.
COLORREF PatternColorAt(int x, int y) {
    Opened();
    uint32_t p = PatternPixel(x, y);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The newest foreign window lies above the older ones but beneath the program's windows. It is
// painted at once; the delay counts only when a program window later uncovers it.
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
    // Copied because the erase below invalidates the iterator, and the rectangle is still needed
    // to repaint what lay beneath.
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
    // Rounds down for times before 1970: -1 ms gives day -1 with 86399999 ms left, where plain
    // division would give day 0 and a negative remainder.
    int64_t days = atStartMs >= 0 ? atStartMs / 86400000 : -((-atStartMs + 86399999) / 86400000);
    s.startDays = days;
    s.startSeconds = (atStartMs - days * 86400000) / 1000;
}

void SetTickCount(uint32_t ticks) {
    State& s = Opened();
    // Unsigned wrap-around is intended: ticks 100 at now = 500 stores 4294966896, and TickCount
    // adds 500 to reach 100 again.
    s.startTicks = ticks - static_cast<uint32_t>(s.now);
}

// Due input and foreign repaints happen, but scheduled actions do not run here; they wait until
// the message loop reaches WaitEvents.
void Advance(uint32_t ms) {
    AdvanceTo(Opened().now + ms, false);
}

void Schedule(uint64_t at, std::function<void()> action) {
    State& s = Opened();
    s.callbacks.push_back(Callback{at, s.order++, std::move(action)});
}

bool RunFor(uint32_t ms) {
    State& s = Opened();
    // Shared with the callback, which stays queued and outlives this call when the loop ends
    // early.
    auto finished = std::make_shared<bool>(false);
    Schedule(s.now + ms, [finished] {
        *finished = true;
        PostMessageA(nullptr, WM_NULL, 0, 0); // wakes the loop
    });
    MSG msg;
    while (!*finished) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // GetMessageA has taken WM_QUIT off the queue, so it is posted again for the caller's
            // own loop.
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

// Both events carry the same time; the order number given by QueueEvent keeps the press ahead of
// the release.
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
    // The window is moved and its pixels resized before the events are queued, so whoever handles
    // them finds the new size in place.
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
    // The driver ignores an unchanged state, but the event below is queued all the same.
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

void SetScreenReadable(bool readable) {
    // Affects the driver's ReadScreen and ScreenReadable only; ScreenPixel and SaveScreenPng read
    // the stored pixels directly and keep working.
    Opened().unreadable = !readable;
}

void SetCompositing(bool compositing) {
    // Changes only what the driver reports. Layered windows are blended in either case.
    Opened().composites = compositing;
}

COLORREF ScreenPixel(int x, int y) {
    State& s = Opened();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
    uint32_t p = s.screen[static_cast<size_t>(y) * s.width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool SaveScreenPng(const std::string& path, const RECT* area, std::string* why) {
    State& s = Opened();
    return WritePng(path, s.screen, s.width, s.height, area, why);
}

bool IsShown(HWND hwnd) {
    Opened();
    NativeWindow* w = NativeOf(hwnd);
    // A window that is fully covered or lies off the screen still counts as shown; an unknown
    // handle does not.
    return w && w->visible && !w->minimized;
}

bool IsLayered(HWND hwnd) {
    Opened();
    NativeWindow* w = NativeOf(hwnd);
    return w && w->layered;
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

// Zero is the top. Hidden and minimized windows hold places too, and an unknown handle gives -1.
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
