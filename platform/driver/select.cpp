// select.cpp: picks the backend once, at the first use of the desktop.
#include <platform/driver.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

const Driver* chosen = nullptr;

// Returns null when the named backend fails to open, leaving the message to the caller; an unknown
// name ends the process here.
const Driver* OpenNamed(const char* name) {
    const Driver* candidates[] = {&kX11Driver, &kHeadlessDriver};
    for (const Driver* driver : candidates) {
        if (std::strcmp(driver->name, name) == 0) return driver->open() ? driver : nullptr;
    }
    std::fprintf(stderr, "vitrane2: unknown backend \"%s\" (VITRANE2_BACKEND: x11 or headless)\n",
                 name);
    std::exit(1);
}

} // namespace

// Choosing the current driver again does not reopen it. Null drops the choice, so the next
// ActiveDriver call picks afresh. A driver is stored only after it has opened.
void SelectDriver(const Driver* driver) {
    if (chosen == driver) return;
    if (driver && !driver->open()) {
        std::fprintf(stderr, "vitrane2: cannot open the %s backend\n", driver->name);
        std::exit(1);
    }
    chosen = driver;
}

const Driver& ActiveDriver() {
    if (chosen) return *chosen;
    const char* named = std::getenv("VITRANE2_BACKEND");
    // An empty variable counts as unset. Then X11 alone is tried, with no fallback to headless,
    // which has to be asked for.
    if (named && *named) {
        chosen = OpenNamed(named);
        if (!chosen) {
            std::fprintf(stderr, "vitrane2: cannot open the %s backend\n", named);
            std::exit(1);
        }
    } else if (kX11Driver.open()) {
        chosen = &kX11Driver;
    } else {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "vitrane2: cannot open display \"%s\"\n", display ? display : "");
        std::exit(1);
    }
    return *chosen;
}

} // namespace plat
