// virtual_time.cpp: the headless backend with a test-owned clock. Limits: the date does not
// roll over at midnight; tests stay within one day.
#include "virtual_time.h"

#include <platform/driver.h>

namespace virtual_time {
namespace {

plat::Driver driver;
plat::LocalTime start;
uint64_t elapsedMs = 0;
uint32_t startTicks = 0;

uint32_t TickCount() {
    return uint32_t(startTicks + elapsedMs);
}

void LocalTimeNow(plat::LocalTime* now) {
    *now = start;
    uint64_t seconds = start.second + start.minute * 60 + start.hour * 3600 + elapsedMs / 1000;
    now->second = int(seconds % 60);
    now->minute = int(seconds / 60 % 60);
    now->hour = int(seconds / 3600 % 24);
    now->millisecond = int(elapsedMs % 1000);
}

void SleepVirtually(uint32_t ms) {
    elapsedMs += ms;
}

} // namespace

void Install(int year, int month, int day, int dayOfWeek, int hour, int minute, int second,
             uint32_t tickCount) {
    start = {year, month, day, dayOfWeek, hour, minute, second, 0};
    startTicks = tickCount;
    elapsedMs = 0;
    driver = plat::kHeadlessDriver;
    driver.tickCount = TickCount;
    driver.localTime = LocalTimeNow;
    driver.sleep = SleepVirtually;
    plat::SelectDriver(&driver);
}

void Advance(uint32_t ms) {
    elapsedMs += ms;
}

} // namespace virtual_time
