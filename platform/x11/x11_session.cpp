// x11_session.cpp: the end of the session and time. SIGTERM, SIGHUP and SIGINT only write a
// byte to a self-pipe (the loop's wait watches it) and nextEvent turns it into EndSession;
// tick count from CLOCK_BOOTTIME (it goes on counting while the machine sleeps, as the system's
// tick count does), local time from localtime_r, sleep with nanosleep.
// Limits: one set of handlers per process; the previous ones come back at close().
#include "x11/x11_private.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace plat::x11 {
namespace {

constexpr int kSessionSignals[] = {SIGTERM, SIGHUP, SIGINT};
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t signalArrived = 0;
struct sigaction previousActions[3];
bool installed = false;

void OnSessionSignal(int) {
    int saved = errno;
    signalArrived = 1;
    char byte = 1;
    ssize_t ignored = write(signalPipe[1], &byte, 1); // full pipe: a byte is already waiting
    (void)ignored;
    errno = saved;
}

} // namespace

bool InstallSessionHandlers() {
    if (installed) return true;
    if (pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnSessionSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) sigaction(kSessionSignals[i], &action, &previousActions[i]);
    installed = true;
    return true;
}

void RemoveSessionHandlers() {
    if (!installed) return;
    for (int i = 0; i < 3; ++i) sigaction(kSessionSignals[i], &previousActions[i], nullptr);
    close(signalPipe[0]);
    close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
    signalArrived = 0;
    installed = false;
}

int SignalFd() {
    return signalPipe[0];
}

bool TakeSignal() {
    if (!signalArrived) return false;
    signalArrived = 0;
    char bytes[64];
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    return true;
}

uint32_t TickCount() {
    timespec now{};
    // The uptime on the face must include suspended time; CLOCK_MONOTONIC stops then.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms); // wraps at 2^32 ms, like GetTickCount
}

void LocalNow(LocalTime* out) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    *out = LocalTime{parts.tm_year + 1900, parts.tm_mon + 1,
                     parts.tm_mday,        parts.tm_wday,
                     parts.tm_hour,        parts.tm_min,
                     parts.tm_sec,         static_cast<int>(now.tv_nsec / 1000000)};
}

void Sleep(uint32_t ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

} // namespace plat::x11
