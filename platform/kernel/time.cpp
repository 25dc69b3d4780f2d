// time.cpp: GetTickCount, Sleep, GetLocalTime and GetSystemTime. All of them ask the backend,
// so the headless desktop can run them on virtual time.
// Limits: GetSystemTime derives UTC from the backend's local time through the C library's time
// zone; in the hour a daylight-saving change repeats, the earlier offset is taken.
#include "kernel/kernel_private.h"

#include <platform/driver.h>

#include <ctime>

namespace {

void FillSystemTime(const plat::LocalTime& time, SYSTEMTIME* out) {
    out->wYear = static_cast<WORD>(time.year);
    out->wMonth = static_cast<WORD>(time.month);
    out->wDayOfWeek = static_cast<WORD>(time.dayOfWeek);
    out->wDay = static_cast<WORD>(time.day);
    out->wHour = static_cast<WORD>(time.hour);
    out->wMinute = static_cast<WORD>(time.minute);
    out->wSecond = static_cast<WORD>(time.second);
    out->wMilliseconds = static_cast<WORD>(time.millisecond);
}

} // namespace

extern "C" {

DWORD WINAPI GetTickCount(void) {
    return plat::ActiveDriver().tickCount();
}

VOID WINAPI Sleep(DWORD dwMilliseconds) {
    plat::ActiveDriver().sleep(dwMilliseconds);
}

VOID WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    if (!lpSystemTime) return;
    plat::LocalTime now{};
    plat::ActiveDriver().localTime(&now);
    FillSystemTime(now, lpSystemTime);
}

VOID WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    if (!lpSystemTime) return;
    plat::LocalTime now{};
    plat::ActiveDriver().localTime(&now);
    std::tm local{};
    local.tm_year = now.year - 1900;
    local.tm_mon = now.month - 1;
    local.tm_mday = now.day;
    local.tm_hour = now.hour;
    local.tm_min = now.minute;
    local.tm_sec = now.second;
    local.tm_isdst = -1;
    std::time_t seconds = std::mktime(&local);
    std::tm utc{};
    if (seconds == static_cast<std::time_t>(-1) || !gmtime_r(&seconds, &utc)) {
        FillSystemTime(now, lpSystemTime); // no time zone to apply
        return;
    }
    plat::LocalTime universal{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_wday,
                              utc.tm_hour,        utc.tm_min,     utc.tm_sec,  now.millisecond};
    FillSystemTime(universal, lpSystemTime);
}

} // extern "C"
