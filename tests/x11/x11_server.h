// x11_server.h: a private X server for the X11 backend's tests and benchmarks: starts Xvfb on a
// free display (-displayfd) with the screen a test asks for (size, depth, two Xinerama screens,
// one screen split into two RandR monitors), optionally one of today's desktops on it (window
// managers, panels, compositing managers), puts a known wallpaper on the root and offers a
// second connection to look at the desktop as another client would.
// The desktop's programs run with their home, configuration, cache and session bus inside a
// temporary folder of the server's own, removed at Stop; they die with the test process.
// Limits: needs Xvfb and the desktop's programs on PATH (MissingTool names the first missing
// one); kwin_x11 may refuse to run on a server without usable OpenGL: Start then reports the
// desktop unavailable rather than broken.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace x11test {

struct ScreenPoint {
    int x = 0, y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// A rectangle on the screen, right and bottom exclusive.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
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

// Today's desktops, as Debian packages them: stacking and tiling window managers, with and
// without their own compositor, a panel, and stand-alone compositing managers under openbox.
enum class Desktop {
    Bare, // no window manager
    Openbox,
    OpenboxTint2,
    Fluxbox,
    IceWM,
    Xfwm4,
    Xfwm4Compositor,
    Metacity,
    Marco,
    Mutter,
    KWin,
    I3,
    OpenboxXcompmgr,
    OpenboxPicom,
    OpenboxPicomShadows,
    OpenboxPicomFading,
};

constexpr Desktop kAllDesktops[] = {
    Desktop::Bare,
    Desktop::Openbox,
    Desktop::OpenboxTint2,
    Desktop::Fluxbox,
    Desktop::IceWM,
    Desktop::Xfwm4,
    Desktop::Xfwm4Compositor,
    Desktop::Metacity,
    Desktop::Marco,
    Desktop::Mutter,
    Desktop::KWin,
    Desktop::I3,
    Desktop::OpenboxXcompmgr,
    Desktop::OpenboxPicom,
    Desktop::OpenboxPicomShadows,
    Desktop::OpenboxPicomFading,
};

// A name fit for a test's name.
inline std::string DesktopName(Desktop d) {
    switch (d) {
    case Desktop::Bare:
        return "NoManager";
    case Desktop::Openbox:
        return "Openbox";
    case Desktop::OpenboxTint2:
        return "OpenboxTint2";
    case Desktop::Fluxbox:
        return "Fluxbox";
    case Desktop::IceWM:
        return "IceWM";
    case Desktop::Xfwm4:
        return "Xfwm4";
    case Desktop::Xfwm4Compositor:
        return "Xfwm4Compositor";
    case Desktop::Metacity:
        return "Metacity";
    case Desktop::Marco:
        return "Marco";
    case Desktop::Mutter:
        return "Mutter";
    case Desktop::KWin:
        return "KWin";
    case Desktop::I3:
        return "I3";
    case Desktop::OpenboxXcompmgr:
        return "OpenboxXcompmgr";
    case Desktop::OpenboxPicom:
        return "OpenboxPicom";
    case Desktop::OpenboxPicomShadows:
        return "OpenboxPicomShadows";
    case Desktop::OpenboxPicomFading:
        return "OpenboxPicomFading";
    }
    return "Unknown";
}

// Whether the desktop draws the screen through a compositing manager (owns _NET_WM_CM_S0).
inline bool Composites(Desktop d) {
    switch (d) {
    case Desktop::Xfwm4Compositor:
    case Desktop::Metacity:
    case Desktop::Marco:
    case Desktop::Mutter:
    case Desktop::KWin:
    case Desktop::OpenboxXcompmgr:
    case Desktop::OpenboxPicom:
    case Desktop::OpenboxPicomShadows:
    case Desktop::OpenboxPicomFading:
        return true;
    default:
        return false;
    }
}

// Whether the screen shows the root's wallpaper where no window is: mutter paints a plain
// colour of its choosing, kwin_x11 black, so Start shows the wallpaper in a desktop window.
inline bool ShowsRootWallpaper(Desktop d) {
    return d != Desktop::Mutter && d != Desktop::KWin;
}

// The window manager's command line (empty for a bare server).
inline std::vector<std::string> ManagerCommand(Desktop d) {
    switch (d) {
    case Desktop::Bare:
        return {};
    case Desktop::Fluxbox:
        return {"fluxbox"};
    case Desktop::IceWM:
        return {"icewm"};
    case Desktop::Xfwm4:
        return {"xfwm4", "--compositor=off"};
    case Desktop::Xfwm4Compositor:
        return {"xfwm4", "--compositor=on"};
    case Desktop::Metacity:
        return {"metacity", "--sm-disable"};
    case Desktop::Marco:
        return {"marco", "--sm-disable"};
    case Desktop::Mutter:
        return {"mutter", "--x11", "--sm-disable"};
    case Desktop::KWin:
        return {"kwin_x11"};
    case Desktop::I3:
        return {"i3"}; // its configuration file is added at the start
    default:
        return {"openbox", "--sm-disable"};
    }
}

// What runs beside the manager: a panel or a compositing manager.
inline std::vector<std::string> CompanionCommand(Desktop d) {
    switch (d) {
    case Desktop::OpenboxTint2:
        return {"tint2"};
    case Desktop::OpenboxXcompmgr:
        return {"xcompmgr"};
    case Desktop::OpenboxPicom:
        return {"picom", "--config", "/dev/null", "--backend", "xrender"};
    case Desktop::OpenboxPicomShadows:
        return {"picom", "--config", "/dev/null", "--backend", "xrender", "-c"};
    case Desktop::OpenboxPicomFading:
        return {"picom", "--config", "/dev/null", "--backend", "xrender", "-f"};
    default:
        return {};
    }
}

// Managers that read their settings over a session bus (or start their settings service on it).
inline bool NeedsSessionBus(Desktop d) {
    return d == Desktop::Xfwm4 || d == Desktop::Xfwm4Compositor || d == Desktop::Mutter ||
           d == Desktop::KWin;
}

// The first tool a test on `desktop` needs that is not installed, or empty: the test skips
// itself naming it.
inline std::string MissingTool(Desktop desktop, std::initializer_list<const char*> more = {}) {
    std::vector<std::string> tools{"Xvfb"};
    std::vector<std::string> manager = ManagerCommand(desktop);
    std::vector<std::string> companion = CompanionCommand(desktop);
    if (!manager.empty()) tools.push_back(manager[0]);
    if (!companion.empty()) tools.push_back(companion[0]);
    if (NeedsSessionBus(desktop)) tools.push_back("dbus-daemon");
    tools.insert(tools.end(), more.begin(), more.end());
    for (const std::string& tool : tools) {
        if (!CommandExists(tool)) return tool;
    }
    return "";
}

// The first tool a test on `manager` needs that is not installed (Xvfb, openbox for a managed
// desktop, then `more`), or empty: the test skips itself naming it.
inline std::string MissingTool(Manager manager, std::initializer_list<const char*> more = {}) {
    return MissingTool(manager == Manager::Openbox ? Desktop::Openbox : Desktop::Bare, more);
}

// The screen of the server.
struct ScreenSpec {
    int width = 1024, height = 768, depth = 24;
    bool xinerama = false;      // two screens of that size, joined by Xinerama
    bool splitMonitors = false; // one screen, two RandR monitors: its left and right halves
};

struct DesktopSetup {
    Desktop desktop = Desktop::Bare;
    ScreenSpec screen;
};

// Starts argv[0] from PATH in a process group of its own, with `extraEnv` ("NAME=value")
// added to the environment and its output written to `logPath` (discarded when empty); it dies
// with the test process.
inline pid_t Spawn(const std::vector<std::string>& argv, int keepFd = -1,
                   const std::string& logPath = "", const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> environment = extraEnv;
    for (char** entry = environ; *entry; ++entry) {
        std::string line = *entry;
        std::string name = line.substr(0, line.find('='));
        bool replaced = false;
        for (const std::string& extra : extraEnv) {
            if (extra.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
        }
        if (!replaced) environment.push_back(line);
    }
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setpgid(0, 0);
    int null = open("/dev/null", O_RDWR);
    int log = logPath.empty() ? null : open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log < 0) log = null;
    dup2(null, 0);
    dup2(log, 1);
    dup2(log, 2);
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
}

// The first line a program just started writes to `fd` (the display number of Xvfb -displayfd,
// the bus address of dbus-daemon), without its line feed; empty when none comes within 10 s.
inline std::string ReadFirstLine(int fd) {
    std::string line;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        char c = 0;
        if (read(fd, &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    return line;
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

// The wallpaper's pixel at (x, y): every pixel of a 1024 × 768 screen tells where it is. Its
// blue channel is always 8 modulo 16.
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

    // Starts the server (and openbox); DISPLAY names it from then on. Empty on success,
    // otherwise what went wrong.
    std::string Start(bool withOpenbox) {
        DesktopSetup desktopSetup;
        desktopSetup.desktop = withOpenbox ? Desktop::Openbox : Desktop::Bare;
        return Start(desktopSetup);
    }

    // Starts the server with `desktopSetup`'s screen and desktop, and returns when the desktop
    // manages windows and the screen shows what is drawn (through the compositor where one runs).
    // Empty on success, otherwise what went wrong; unavailable() then tells whether the desktop
    // cannot run on this server at all.
    std::string Start(const DesktopSetup& desktopSetup) {
        setup_ = desktopSetup;
        unavailable_ = false;
        std::string problem = StartServer(desktopSetup.screen);
        if (!problem.empty()) return problem;
        problem = MakeHome();
        if (!problem.empty()) return problem;
        PutWallpaper();
        if (desktopSetup.screen.splitMonitors) {
            const int half = desktopSetup.screen.width / 2, h = desktopSetup.screen.height;
            const std::string left = std::to_string(half) + "/135x" + std::to_string(h) + "/203";
            const std::string right = std::to_string(desktopSetup.screen.width - half) + "/135x" +
                                      std::to_string(h) + "/203";
            if (Run({"xrandr", "--setmonitor", "Left", left + "+0+0", "screen"}) != 0 ||
                Run({"xrandr", "--setmonitor", "Right", right + "+" + std::to_string(half) + "+0",
                     "none"}) != 0) {
                return "xrandr could not split the screen into two monitors";
            }
        }
        if (desktopSetup.desktop == Desktop::Bare) return WaitUntilScreenDraws();
        if (NeedsSessionBus(desktopSetup.desktop)) {
            problem = StartSessionBus();
            if (!problem.empty()) return problem;
        }
        std::vector<std::string> manager = ManagerCommand(desktopSetup.desktop);
        if (desktopSetup.desktop == Desktop::Fluxbox) {
            // Its styles set a background of their own: the overlay keeps the test's. With its
            // folder in place it does not copy the system's defaults over these.
            mkdir((home_ + "/.fluxbox").c_str(), 0700);
            WriteFile(home_ + "/.fluxbox/init", "session.configVersion: 13\n");
            WriteFile(home_ + "/.fluxbox/overlay", "background: none\n");
        }
        if (desktopSetup.desktop == Desktop::I3) {
            WriteFile(home_ + "/i3.conf", "# i3 config file (v4)\nfont pango:monospace 8\n");
            for (const char* word : {"-c", "i3.conf", "--shmlog-size", "0"}) {
                manager.push_back(word == std::string("i3.conf") ? home_ + "/i3.conf" : word);
            }
        }
        problem = StartManager(manager);
        if (!problem.empty()) return Unavailable(desktopSetup.desktop == Desktop::KWin, problem);
        std::vector<std::string> companion = CompanionCommand(desktopSetup.desktop);
        if (!companion.empty()) {
            const ScreenRect before = WorkArea();
            StartProgram(companion);
            if (desktopSetup.desktop == Desktop::OpenboxTint2 &&
                !WaitFor([&] { return WorkArea() != before; }, 15000)) {
                return "tint2 did not reserve its panel" + LogTail(companion[0]);
            }
        }
        if (Composites(desktopSetup.desktop) &&
            !WaitFor([&] { return CompositorRunning(); }, 15000)) {
            const std::string who = companion.empty() ? manager[0] : companion[0];
            return Unavailable(desktopSetup.desktop == Desktop::KWin,
                               who + " did not start compositing" + LogTail(who));
        }
        if (!ShowsRootWallpaper(desktopSetup.desktop)) {
            problem = ShowDesktopWindow();
            if (!problem.empty()) return problem;
        }
        return WaitUntilScreenDraws();
    }

    // After a failed Start: whether the desktop cannot run on this server (skip, with the
    // problem as the reason) rather than failed.
    bool unavailable() const { return unavailable_; }
    const DesktopSetup& desktopSetup() const { return setup_; }

    void Stop() {
        if (display_) XCloseDisplay(display_);
        display_ = nullptr;
        wallpaperPixmap_ = 0;
        desktopWindow_ = 0;
        // The desktop's programs first (each with what it started), the server last.
        for (auto it = programs_.rbegin(); it != programs_.rend(); ++it) EndProcess(it->pid);
        programs_.clear();
        EndProcess(xvfb_);
        xvfb_ = -1;
        if (!home_.empty()) Run({"rm", "-rf", "--", home_});
        home_.clear();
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
    // The desktop's temporary home folder (its programs' logs are there too).
    const std::string& home() const { return home_; }

    Atom AtomOf(const char* name) const { return XInternAtom(display_, name, False); }

    bool ManagerRunning() const {
        std::vector<unsigned long> check =
            Property(root_, AtomOf("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
        return !check.empty() && check[0] != 0;
    }

    // Whether a compositing manager owns the screen's _NET_WM_CM_S0 selection.
    bool CompositorRunning() const {
        return XGetSelectionOwner(display_, AtomOf("_NET_WM_CM_S0")) != 0;
    }

    // The root's _NET_WORKAREA for the current desktop (the whole screen when missing).
    ScreenRect WorkArea() const {
        std::vector<unsigned long> area = Property(root_, AtomOf("_NET_WORKAREA"), XA_CARDINAL);
        if (area.size() < 4) {
            return ScreenRect{0, 0, DisplayWidth(display_, 0), DisplayHeight(display_, 0)};
        }
        auto at = [&](size_t i) { return static_cast<int>(area[i]); };
        return ScreenRect{at(0), at(1), at(0) + at(2), at(1) + at(3)};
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
                pixels[static_cast<size_t>(j) * width + i] = ToRgb(XGetPixel(image, i, j));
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
                                       static_cast<unsigned>(height), 0, 0, PixelOf(color));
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

    // The server's pixel value of 0x00RRGGBB, and back (any depth of a TrueColor visual).
    unsigned long PixelOf(uint32_t rgb) const {
        const Visual* v = DefaultVisual(display_, 0);
        if (v->c_class != TrueColor && v->c_class != DirectColor) {
            XColor color{};
            color.red = static_cast<unsigned short>((rgb >> 16 & 0xFF) * 257);
            color.green = static_cast<unsigned short>((rgb >> 8 & 0xFF) * 257);
            color.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
            XAllocColor(display_, DefaultColormap(display_, 0), &color);
            return color.pixel;
        }
        return Scale(rgb >> 16 & 0xFF, v->red_mask) | Scale(rgb >> 8 & 0xFF, v->green_mask) |
               Scale(rgb & 0xFF, v->blue_mask);
    }
    uint32_t ToRgb(unsigned long pixel) const {
        const Visual* v = DefaultVisual(display_, 0);
        if (v->c_class != TrueColor && v->c_class != DirectColor) {
            return static_cast<uint32_t>(pixel) & 0xFFFFFF;
        }
        return Unscale(pixel, v->red_mask) << 16 | Unscale(pixel, v->green_mask) << 8 |
               Unscale(pixel, v->blue_mask);
    }

    // Puts `paper` (0x00RRGGBB of each screen pixel) on the root as its background and as the
    // wallpaper that setters announce (_XROOTPMAP_ID, ESETROOT_PMAP_ID), which compositing
    // managers draw beneath the windows.
    // A screen with a colour map gets the colour of paper's first pixel only.
    template <class Paper> void PutWallpaper(Paper paper) {
        if (DefaultVisual(display_, 0)->c_class != TrueColor) {
            XSetWindowBackground(display_, root_, PixelOf(paper(0, 0)));
            XClearWindow(display_, root_);
            XSync(display_, False);
            return;
        }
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
            for (int x = 0; x < width; ++x) XPutPixel(image, x, y, PixelOf(paper(x, y)));
        }
        GC gc = XCreateGC(display_, pixmap, 0, nullptr);
        XPutImage(display_, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
        XFreeGC(display_, gc);
        XDestroyImage(image);
        XSetWindowBackgroundPixmap(display_, root_, pixmap);
        XClearWindow(display_, root_);
        if (desktopWindow_) {
            XSetWindowBackgroundPixmap(display_, desktopWindow_, pixmap);
            XClearWindow(display_, desktopWindow_);
        }
        // The announced pixmap lives as long as this connection; the previous one goes.
        for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
            XChangeProperty(display_, root_, AtomOf(name), XA_PIXMAP, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&pixmap), 1);
        }
        if (wallpaperPixmap_) XFreePixmap(display_, wallpaperPixmap_);
        wallpaperPixmap_ = pixmap;
        XSync(display_, False);
    }
    void PutWallpaper() { PutWallpaper(Wallpaper); }

  private:
    struct Program {
        std::string name;
        pid_t pid;
    };

    static unsigned long Scale(uint32_t channel, unsigned long mask) {
        if (!mask) return 0;
        int shift = __builtin_ctzl(mask);
        unsigned long max = mask >> shift;
        return ((channel * max + 127) / 255) << shift;
    }
    static uint32_t Unscale(unsigned long pixel, unsigned long mask) {
        if (!mask) return 0;
        int shift = __builtin_ctzl(mask);
        unsigned long max = mask >> shift;
        return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / max);
    }
    static void WriteFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    static void EndProcess(pid_t pid) {
        if (pid <= 0) return;
        kill(-pid, SIGTERM); // the process group: what the program started goes too
        kill(pid, SIGTERM);
        bool ended = WaitFor([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 500);
        if (!ended) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        kill(-pid, SIGKILL);
    }

    std::string Unavailable(bool mayBeUnavailable, const std::string& problem) {
        unavailable_ = mayBeUnavailable;
        return problem;
    }

    std::string StartServer(const ScreenSpec& screen) {
        int fds[2];
        if (pipe(fds) != 0) return "pipe failed";
        const std::string size = std::to_string(screen.width) + "x" +
                                 std::to_string(screen.height) + "x" + std::to_string(screen.depth);
        std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(fds[1])};
        if (screen.xinerama) argv.push_back("+xinerama");
        for (const char* word : {"-screen", "0"}) argv.push_back(word);
        argv.push_back(size);
        if (screen.xinerama) {
            for (const char* word : {"-screen", "1"}) argv.push_back(word);
            argv.push_back(size);
        }
        for (const char* word : {"-nolisten", "tcp", "-noreset"}) argv.push_back(word);
        xvfb_ = Spawn(argv, fds[1]);
        close(fds[1]);
        std::string number = ReadFirstLine(fds[0]);
        close(fds[0]);
        if (number.empty()) return "Xvfb did not start";
        name_ = ":" + number;
        setenv("DISPLAY", name_.c_str(), 1);
        display_ = XOpenDisplay(name_.c_str());
        if (!display_) return "cannot connect to " + name_;
        root_ = DefaultRootWindow(display_);
        return "";
    }

    std::string MakeHome() {
        std::string pattern = std::string(P_tmpdir) + "/vitrane2-desktop-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) return "cannot make the desktop's home folder";
        home_ = name.data();
        chmod(home_.c_str(), 0700);
        for (const char* sub : {"/config", "/cache", "/data", "/tmp"}) {
            mkdir((home_ + sub).c_str(), 0700);
        }
        environment_ = {"HOME=" + home_,
                        "XDG_RUNTIME_DIR=" + home_,
                        "XDG_CONFIG_HOME=" + home_ + "/config",
                        "XDG_CACHE_HOME=" + home_ + "/cache",
                        "XDG_DATA_HOME=" + home_ + "/data",
                        "TMPDIR=" + home_ + "/tmp",
                        "GSETTINGS_BACKEND=memory",
                        "NO_AT_BRIDGE=1",
                        "DISPLAY=" + name_};
        return "";
    }

    pid_t StartProgram(const std::vector<std::string>& argv) {
        pid_t pid = Spawn(argv, -1, LogPath(argv[0]), environment_);
        programs_.push_back(Program{argv[0], pid});
        return pid;
    }

    std::string LogPath(const std::string& program) const { return home_ + "/" + program + ".log"; }

    // The last lines a program wrote, to explain why it did not start.
    std::string LogTail(const std::string& program) const {
        std::ifstream in(LogPath(program), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.size() > 600) text = text.substr(text.size() - 600);
        return text.empty() ? "" : "; its last words: " + text;
    }

    bool Running(pid_t pid) const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

    // A session bus of the desktop's own, listening inside its home folder.
    std::string StartSessionBus() {
        const std::string config = home_ + "/session-bus.conf";
        WriteFile(config, "<busconfig>\n<type>session</type>\n<listen>unix:dir=" + home_ +
                              "</listen>\n<auth>EXTERNAL</auth>\n"
                              "<standard_session_servicedirs/>\n"
                              "<policy context=\"default\"><allow send_destination=\"*\" "
                              "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow "
                              "own=\"*\"/></policy>\n</busconfig>\n");
        int fds[2];
        if (pipe(fds) != 0) return "pipe failed";
        pid_t pid = Spawn({"dbus-daemon", "--nofork", "--config-file=" + config,
                           "--print-address=" + std::to_string(fds[1])},
                          fds[1], LogPath("dbus-daemon"), environment_);
        programs_.push_back(Program{"dbus-daemon", pid});
        close(fds[1]);
        std::string address = ReadFirstLine(fds[0]);
        close(fds[0]);
        if (address.empty()) return "dbus-daemon did not start" + LogTail("dbus-daemon");
        environment_.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
        return "";
    }

    // Starts the window manager and waits until it manages a newly mapped window.
    std::string StartManager(const std::vector<std::string>& argv) {
        pid_t pid = StartProgram(argv);
        const std::string who = argv[0];
        if (!WaitFor([&] { return ManagerRunning() || !Running(pid); }, 20000) || !Running(pid)) {
            return who + " did not start" + LogTail(who);
        }
        // The check window appears before the manager handles maps (a map requested during
        // its start is lost): map a probe until the manager takes it (WM_STATE) and shows it,
        // giving each map time enough that a slow manager does not take the probe twice.
        Window probe = XCreateSimpleWindow(display_, root_, 0, 0, 10, 10, 0, 0, 0);
        const Atom wmState = AtomOf("WM_STATE");
        bool managed = false;
        for (int attempt = 0; attempt < 20 && !managed && Running(pid); ++attempt) {
            XUnmapWindow(display_, probe);
            XMapWindow(display_, probe);
            XSync(display_, False);
            managed = WaitFor(
                [&] {
                    return !Property(probe, wmState, wmState).empty() && Viewable(probe) &&
                           Viewable(TopLevelOf(probe));
                },
                1000);
        }
        // The manager's frame goes a moment after the window: wait, or it is in the picture.
        Window frame = TopLevelOf(probe);
        XDestroyWindow(display_, probe);
        XSync(display_, False);
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        WaitFor([&] { return frame == probe || !Viewable(frame); }, 5000);
        XSync(display_, False);
        XSetErrorHandler(previous);
        if (!managed) return who + " does not manage windows" + LogTail(who);
        return "";
    }

    // Compositors that paint a background of their own (mutter a plain colour, kwin_x11 black)
    // show the wallpaper through a desktop window, as a desktop's file manager would have it.
    std::string ShowDesktopWindow() {
        const int width = DisplayWidth(display_, 0), height = DisplayHeight(display_, 0);
        XSetWindowAttributes attributes{};
        attributes.background_pixmap = wallpaperPixmap_;
        desktopWindow_ = XCreateWindow(display_, root_, 0, 0, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWBackPixmap, &attributes);
        Atom type = AtomOf("_NET_WM_WINDOW_TYPE_DESKTOP");
        XChangeProperty(display_, desktopWindow_, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.width = width;
        hints.height = height;
        XSetWMNormalHints(display_, desktopWindow_, &hints);
        XMapWindow(display_, desktopWindow_);
        XSync(display_, False);
        const int x = width / 2, y = height / 2;
        if (!WaitFor([&] { return Grab(x, y, 1, 1)[0] == ToRgb(PixelOf(Wallpaper(x, y))); },
                     10000)) {
            return "the desktop window with the wallpaper did not show";
        }
        return "";
    }

    // Maps a small window of a colour the wallpaper never has and waits until the screen shows
    // it, then until it is gone again: the desktop (its compositor too) draws what is mapped.
    std::string WaitUntilScreenDraws() {
        constexpr uint32_t kProbe = 0xFF00FF; // the wallpaper's blue is never 0xFF
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = PixelOf(kProbe);
        Window probe = XCreateWindow(display_, root_, 0, 0, 16, 16, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display_, probe);
        XSync(display_, False);
        const uint32_t shown = ToRgb(PixelOf(kProbe));
        bool drawn = WaitFor([&] { return Grab(8, 8, 1, 1)[0] == shown; }, 15000);
        XDestroyWindow(display_, probe);
        XSync(display_, False);
        bool gone = WaitFor([&] { return Grab(8, 8, 1, 1)[0] != shown; }, 15000);
        if (!drawn || !gone) {
            std::vector<std::string> m = ManagerCommand(setup_.desktop);
            return "the screen does not show what is drawn" +
                   (m.empty() ? std::string() : LogTail(m[0]));
        }
        return "";
    }

    DesktopSetup setup_;
    bool unavailable_ = false;
    pid_t xvfb_ = -1;
    std::vector<Program> programs_;
    std::string name_;
    std::string home_;
    std::vector<std::string> environment_;
    Display* display_ = nullptr;
    Window root_ = 0;
    Pixmap wallpaperPixmap_ = 0;
    Window desktopWindow_ = 0; // shows the wallpaper where the compositor paints its own
};

} // namespace x11test
