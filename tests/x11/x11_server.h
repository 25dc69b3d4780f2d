// x11_server.h: a private X server for the X11 backend's tests and benchmarks: starts Xvfb on a
// free display (-displayfd), optionally openbox on it, puts a known wallpaper on the root and
// offers a second connection to look at the desktop as another client would.
// Limits: needs Xvfb (and openbox, xdotool for the tests that use them) on PATH.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

struct ScreenPoint {
    int x = 0, y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

inline bool CommandExists(const std::string& name) {
    std::string command = "command -v " + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The desktops the tests run on: a bare server, or one that openbox manages.
enum class Manager { NoManager, Openbox };

inline std::string ManagerName(Manager m) {
    return m == Manager::Openbox ? "Openbox" : "NoManager";
}

// The first tool a test on `manager` needs that is not installed (Xvfb, openbox for a managed
// desktop, then `more`), or empty: the test skips itself naming it.
inline std::string MissingTool(Manager manager, std::initializer_list<const char*> more = {}) {
    std::vector<const char*> tools{"Xvfb"};
    if (manager == Manager::Openbox) tools.push_back("openbox");
    tools.insert(tools.end(), more);
    for (const char* tool : tools) {
        if (!CommandExists(tool)) return tool;
    }
    return "";
}

// Starts argv[0] from PATH with its output discarded; it dies with the test process.
inline pid_t Spawn(const std::vector<std::string>& argv, int keepFd = -1) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Runs a command to its end; its exit status, or -1.
inline int Run(const std::vector<std::string>& argv) {
    pid_t pid = Spawn(argv);
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The wallpaper's pixel at (x, y): every pixel of a 1024 × 768 screen tells where it is.
inline uint32_t Wallpaper(int x, int y) {
    uint32_t r = static_cast<uint32_t>(x) & 0xFF, g = static_cast<uint32_t>(y) & 0xFF;
    uint32_t b = static_cast<uint32_t>(((x >> 8) | ((y >> 8) << 2)) * 16 + 8);
    return r << 16 | g << 8 | b;
}

class XServer {
  public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { Stop(); }

    // Starts the server (and the manager); DISPLAY names it from then on. Empty on success,
    // otherwise what went wrong.
    std::string Start(bool withOpenbox) {
        int fds[2];
        if (pipe(fds) != 0) return "pipe failed";
        xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                       "-nolisten", "tcp", "-noreset"},
                      fds[1]);
        close(fds[1]);
        std::string number;
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) break;
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return "Xvfb did not start";
        name_ = ":" + number;
        setenv("DISPLAY", name_.c_str(), 1);
        display_ = XOpenDisplay(name_.c_str());
        if (!display_) return "cannot connect to " + name_;
        root_ = DefaultRootWindow(display_);
        PutWallpaper();
        if (withOpenbox) {
            openbox_ = Spawn({"openbox", "--sm-disable"});
            if (!WaitFor([&] { return ManagerRunning(); }, 10000)) return "openbox did not start";
            // The check window appears before the manager handles maps (a map requested
            // during its start is lost): map a probe until the manager frames it.
            Window probe = XCreateSimpleWindow(display_, root_, 0, 0, 10, 10, 0, 0, 0);
            bool managed = false;
            for (int attempt = 0; attempt < 50 && !managed; ++attempt) {
                XUnmapWindow(display_, probe);
                XMapWindow(display_, probe);
                XSync(display_, False);
                managed = WaitFor([&] { return TopLevelOf(probe) != probe; }, 200);
            }
            XDestroyWindow(display_, probe);
            XSync(display_, False);
            if (!managed) return "openbox does not manage windows";
        }
        return "";
    }

    void Stop() {
        if (display_) XCloseDisplay(display_);
        display_ = nullptr;
        for (pid_t* pid : {&openbox_, &xvfb_}) {
            if (*pid > 0) {
                kill(*pid, SIGTERM);
                waitpid(*pid, nullptr, 0);
            }
            *pid = -1;
        }
    }

    void KillServer() {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGKILL);
            waitpid(xvfb_, nullptr, 0);
        }
        xvfb_ = -1;
    }

    Display* display() const { return display_; }
    Window root() const { return root_; }
    const std::string& name() const { return name_; }

    Atom AtomOf(const char* name) const { return XInternAtom(display_, name, False); }

    bool ManagerRunning() const {
        std::vector<unsigned long> check =
            Property(root_, AtomOf("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
        return !check.empty() && check[0] != 0;
    }

    // A format-32 property as longs (empty when missing or of another type).
    std::vector<unsigned long> Property(Window window, Atom property, Atom type) const {
        std::vector<unsigned long> values;
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, property, 0, 1 << 20, False, type, &actual,
                               &format, &count, &after, &data) == Success &&
            actual == type && format == 32) {
            auto* longs = reinterpret_cast<unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        if (data) XFree(data);
        return values;
    }

    std::string StringProperty(Window window, Atom property) const {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(display_, window, property, 0, 4096, False, AnyPropertyType, &actual,
                               &format, &count, &after, &data) == Success &&
            format == 8) {
            text.assign(reinterpret_cast<char*>(data), count);
        }
        if (data) XFree(data);
        return text;
    }

    // The screen as this client reads it, 0x00RRGGBB.
    std::vector<uint32_t> Grab(int x, int y, int width, int height) const {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        XImage* image = XGetImage(display_, root_, x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) return pixels;
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                pixels[static_cast<size_t>(j) * width + i] =
                    static_cast<uint32_t>(XGetPixel(image, i, j)) & 0xFFFFFF;
            }
        }
        XDestroyImage(image);
        return pixels;
    }

    // Screen position of a window's top-left corner.
    ScreenPoint PositionOf(Window window) const {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child);
        return ScreenPoint{x, y};
    }

    // The child of the root that holds `window` (the manager's frame, or the window itself).
    Window TopLevelOf(Window window) const {
        Window current = window;
        for (;;) {
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display_, current, &rootReturn, &parent, &children, &count)) {
                return current;
            }
            if (children) XFree(children);
            if (parent == rootReturn || parent == 0) return current;
            current = parent;
        }
    }

    // The first window of the whole tree, depth first from the root, that `match` accepts, or 0.
    // Windows of other clients may vanish on the way: callers ignore X errors meanwhile.
    template <class Match> Window FindWindow(Match match) const {
        std::vector<Window> pending{root_};
        while (!pending.empty()) {
            Window current = pending.back();
            pending.pop_back();
            if (match(current)) return current;
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display_, current, &rootReturn, &parent, &children, &count)) {
                pending.insert(pending.end(), children, children + count);
                if (children) XFree(children);
            }
        }
        return 0;
    }

    // Whether `upper`'s top-level window is stacked above `lower`'s.
    bool StackedAbove(Window upper, Window lower) const {
        Window a = TopLevelOf(upper), b = TopLevelOf(lower);
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display_, root_, &rootReturn, &parent, &children, &count);
        int ia = -1, ib = -1;
        for (unsigned int i = 0; i < count; ++i) {
            if (children[i] == a) ia = static_cast<int>(i);
            if (children[i] == b) ib = static_cast<int>(i);
        }
        if (children) XFree(children);
        return ia > ib && ib >= 0;
    }

    // A plain window of another client, filled by the server with `color` when exposed.
    Window CreateForeignWindow(int x, int y, int width, int height, uint32_t color) const {
        Window w = XCreateSimpleWindow(display_, root_, x, y, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, 0, color);
        XSizeHints hints{};
        hints.flags = USPosition | USSize | PWinGravity;
        hints.x = x;
        hints.y = y;
        hints.width = width;
        hints.height = height;
        hints.win_gravity = StaticGravity;
        XSetWMNormalHints(display_, w, &hints);
        long motif[5] = {2, 0, 0, 0, 0};
        Atom motifAtom = AtomOf("_MOTIF_WM_HINTS");
        XChangeProperty(display_, w, motifAtom, motifAtom, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motif), 5);
        return w;
    }

    bool Viewable(Window window) const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) &&
               attributes.map_state == IsViewable;
    }

    template <class Predicate> static bool WaitFor(Predicate done, int timeoutMs) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            SleepMs(5);
        }
        return done();
    }

    void PutWallpaper() {
        int width = DisplayWidth(display_, 0), height = DisplayHeight(display_, 0);
        int depth = DefaultDepth(display_, 0);
        Pixmap pixmap = XCreatePixmap(display_, root_, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), static_cast<unsigned>(depth));
        XImage* image = XCreateImage(
            display_, DefaultVisual(display_, 0), static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
            static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        image->data =
            static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) XPutPixel(image, x, y, Wallpaper(x, y));
        }
        GC gc = XCreateGC(display_, pixmap, 0, nullptr);
        XPutImage(display_, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
        XFreeGC(display_, gc);
        XDestroyImage(image);
        XSetWindowBackgroundPixmap(display_, root_, pixmap);
        XClearWindow(display_, root_);
        XFreePixmap(display_, pixmap);
        XSync(display_, False);
    }

  private:
    pid_t xvfb_ = -1;
    pid_t openbox_ = -1;
    std::string name_;
    Display* display_ = nullptr;
    Window root_ = 0;
};

} // namespace x11test
