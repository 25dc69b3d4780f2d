// x11_paint_times.cpp: the clock's start on a private Xvfb of any size, side by side with
// xclock where there is one to compare: real processes, the clock's entry sequence from the
// spawn to its first full paint (the loop's first wait after the first hide and show), less the
// capture wait, and how many full paints it makes in its first 1.5 s; xclock's spawn to its
// first map on a second Xvfb. (The hidden time of a full repaint: bench_x11_full_repaint.)
// Usage: bench_x11_paint_times [--screen WxH] [--start-runs N] (default 1024x768, 10 runs).
// Exits 0 with a message when no X server can be started here.
#include <windows.h>

#include <platform/driver.h>

#include "app/app.h"
#include "backdrop/backdrop.h"
#include "settings/settings.h"
#include "tests/x11/x11_server.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}
long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// ---- The timed driver: the X11 backend with its hide, show, sleep and wait observed ----

struct Observed {
    bool hidden = false;
    Clock::time_point hiddenAt;
    Clock::duration slept{};      // while hidden
    Clock::duration sleptTotal{}; // since the start
    int fullPaints = 0;
    bool awaitingIdle = false; // a full paint was shown: the next wait ends it
    long long firstPaintNs = 0;
};
Observed seen;

void TimedSetVisible(plat::NativeWindow* window, bool visible) {
    if (!visible) {
        seen.hidden = true;
        seen.hiddenAt = Clock::now();
        seen.slept = {};
        plat::kX11Driver.setVisible(window, false);
        return;
    }
    plat::kX11Driver.setVisible(window, true);
    if (!seen.hidden) return;
    seen.hidden = false;
    if (++seen.fullPaints == 1) seen.awaitingIdle = true;
}

void TimedSleep(uint32_t ms) {
    const auto start = Clock::now();
    plat::kX11Driver.sleep(ms);
    const auto slept = Clock::now() - start;
    if (seen.hidden) seen.slept += slept;
    if (seen.firstPaintNs == 0) seen.sleptTotal += slept;
}

void TimedWaitEvents(int timeoutMs) {
    if (seen.awaitingIdle && timeoutMs != 0) {
        seen.awaitingIdle = false;
        seen.firstPaintNs = NowNs();
    }
    plat::kX11Driver.waitEvents(timeoutMs);
}

plat::Driver TimedDriver() {
    plat::Driver driver = plat::kX11Driver;
    driver.name = "x11";
    driver.setVisible = TimedSetVisible;
    driver.sleep = TimedSleep;
    driver.waitEvents = TimedWaitEvents;
    return driver;
}
const plat::Driver timedDriver = TimedDriver();

std::string TempIni() {
    return std::string(P_tmpdir) + "/vitrane2-bench-paint-" + std::to_string(getpid()) + ".ini";
}

// ---- Start: one real process per run ----

constexpr UINT kStartWatchMs = 1500; // past the first timer tick

void CALLBACK EndStartRun(HWND, UINT, UINT_PTR, DWORD) {
    PostQuitMessage(0);
}

// The child: the clock's own entry sequence, then "first-paint-ns slept-ns full-paints".
int RunStartChild() {
    std::string ini = TempIni();
    DeleteFileA(ini.c_str());
    UseIniPath(ini.c_str());
    plat::SelectDriver(&timedDriver);
    SetTimer(NULL, 0, kStartWatchMs, EndStartRun);
    WinMain(GetModuleHandleA(NULL), NULL, const_cast<char*>(""), SW_SHOWNORMAL);
    std::printf("%lld %lld %d\n", seen.firstPaintNs,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(seen.sleptTotal).count()),
                seen.fullPaints);
    DeleteFileA(ini.c_str());
    return 0;
}

struct Xvfb {
    pid_t pid = -1;
    std::string name;
    ~Xvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Starts Xvfb with one screen of `size` ("WxH"); empty on success, else what went wrong.
std::string StartXvfb(const std::string& size, Xvfb* server) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    server->pid = x11test::Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                  size + "x24", "-nolisten", "tcp", "-noreset"},
                                 fds[1]);
    close(fds[1]);
    std::string number = x11test::ReadFirstLine(fds[0]);
    close(fds[0]);
    if (number.empty()) return "Xvfb did not start";
    server->name = ":" + number;
    return "";
}

struct StartRun {
    double firstPaintMs = 0; // less the sleeps
    int fullPaints = 0;
};

// Spawns this program as a start child on `display`, reads its line.
bool TimeClockStart(const std::string& self, const std::string& display, StartRun* run) {
    int out[2];
    if (pipe(out) != 0) return false;
    const long long spawned = NowNs();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        setenv("DISPLAY", display.c_str(), 1);
        execl(self.c_str(), self.c_str(), "--start-child", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, buffer + n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long firstPaint = 0, slept = 0;
    int paints = 0;
    if (std::sscanf(text.c_str(), "%lld %lld %d", &firstPaint, &slept, &paints) != 3 ||
        firstPaint == 0)
        return false;
    run->firstPaintMs = static_cast<double>(firstPaint - spawned - slept) / 1e6;
    run->fullPaints = paints;
    return true;
}

// Spawns xclock on `display` and times its spawn to the map of its top-level window.
bool TimeXclockStart(const std::string& display, double* mapMs) {
    Display* watcher = XOpenDisplay(display.c_str());
    if (!watcher) return false;
    XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
    XSync(watcher, False);
    const auto spawned = Clock::now();
    std::string env = "DISPLAY=" + display;
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        putenv(env.data());
        execlp("xclock", "xclock", "-update", "1", "-geometry", "200x200+10+10",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    bool mapped = false;
    while (!mapped && Clock::now() - spawned < std::chrono::seconds(10)) {
        pollfd p{ConnectionNumber(watcher), POLLIN, 0};
        if (XPending(watcher) == 0) poll(&p, 1, 100);
        while (XPending(watcher) > 0) {
            XEvent event;
            XNextEvent(watcher, &event);
            if (event.type == MapNotify && !mapped) {
                *mapMs = Ms(Clock::now() - spawned);
                mapped = true;
            }
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(watcher);
    return mapped;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

void ReportStart(const std::string& self, const std::string& ours, const std::string& peer,
                 int runs) {
    std::vector<double> clockMs, xclockMs;
    std::vector<int> paints;
    for (int i = 0; i < runs; ++i) {
        StartRun run;
        if (TimeClockStart(self, ours, &run)) {
            clockMs.push_back(run.firstPaintMs);
            paints.push_back(run.fullPaints);
        }
        double map = 0;
        if (TimeXclockStart(peer, &map)) xclockMs.push_back(map);
    }
    std::printf("start, %d runs: clock spawn to first full paint less the wait: median %.1f ms "
                "(min %.1f, max %.1f); full paints in the first %.1f s:",
                runs, Percentile(clockMs, 0.5), Percentile(clockMs, 0), Percentile(clockMs, 1),
                kStartWatchMs / 1000.0);
    for (int p : paints) std::printf(" %d", p);
    std::printf("\n");
    if (!xclockMs.empty())
        std::printf("start, %d runs: xclock spawn to first map: median %.1f ms (min %.1f, max "
                    "%.1f)\n",
                    runs, Percentile(xclockMs, 0.5), Percentile(xclockMs, 0),
                    Percentile(xclockMs, 1));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::string screen = "1024x768";
    int startRuns = 10;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--start-child") == 0) return RunStartChild();
        if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc) {
            screen = argv[++i];
        } else if (std::strcmp(argv[i], "--start-runs") == 0 && i + 1 < argc) {
            startRuns = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "unknown argument \"%s\"\n", argv[i]);
            return 2;
        }
    }
    int width = 0, height = 0;
    if (std::sscanf(screen.c_str(), "%dx%d", &width, &height) != 2 || width < 200 || height < 200) {
        std::fprintf(stderr, "--screen takes WxH, at least 200x200\n");
        return 2;
    }
    if (!x11test::CommandExists("Xvfb")) {
        std::printf("x11 paint times skipped: Xvfb is not installed\n");
        return 0;
    }
    Xvfb ours, peer;
    std::string problem = StartXvfb(screen, &ours);
    if (problem.empty() && x11test::CommandExists("xclock")) problem = StartXvfb(screen, &peer);
    if (!problem.empty()) {
        std::printf("x11 paint times skipped: %s\n", problem.c_str());
        return 0;
    }
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0 && startRuns > 0) {
        self[length] = '\0';
        ReportStart(self, ours.name, peer.name, startRuns);
    }
    return 0;
}
