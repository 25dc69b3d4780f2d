// time_test.cpp: tick count, sleep and local time come from the backend (a fake one here), and
// UTC follows from local time through the time zone.
#include <gtest/gtest.h>

#include <windows.h>

#include <platform/driver.h>

#include <cstdlib>
#include <ctime>

namespace {

uint32_t fakeTicks = 0;
uint32_t sleptFor = 0;
int sleepCalls = 0;
plat::LocalTime fakeNow{1999, 7, 17, 6, 9, 5, 7, 250};

// Only the time services are filled in; the rest of the table stays null.
plat::Driver MakeFakeDriver() {
    plat::Driver driver{};
    driver.name = "fake";
    driver.open = [] { return true; };
    driver.tickCount = [] { return fakeTicks; };
    driver.localTime = [](plat::LocalTime* now) { *now = fakeNow; };
    driver.sleep = [](uint32_t ms) {
        sleptFor = ms;
        ++sleepCalls;
        fakeTicks += ms;
    };
    return driver;
}
const plat::Driver kFakeDriver = MakeFakeDriver();

class Time : public ::testing::Test {
  protected:
    void SetUp() override { plat::SelectDriver(&kFakeDriver); }
};

TEST_F(Time, TickCountComesFromTheBackendAndWraps) {
    fakeTicks = 0xFFFFFFF0u;
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    Sleep(0x20);
    EXPECT_EQ(sleptFor, 0x20u);
    EXPECT_EQ(GetTickCount(), 0x10u); // 2^32 ms later the count starts again
    Sleep(0);
    EXPECT_EQ(sleepCalls, 2);
}

TEST_F(Time, LocalTimeFields) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 1999);
    EXPECT_EQ(now.wMonth, 7);
    EXPECT_EQ(now.wDay, 17);
    EXPECT_EQ(now.wDayOfWeek, 6);
    EXPECT_EQ(now.wHour, 9);
    EXPECT_EQ(now.wMinute, 5);
    EXPECT_EQ(now.wSecond, 7);
    EXPECT_EQ(now.wMilliseconds, 250);
    GetLocalTime(nullptr); // ignored
}

TEST_F(Time, SystemTimeIsLocalTimeLessTheZoneOffset) {
    setenv("TZ", "JST-9", 1);
    tzset();
    struct {
        plat::LocalTime local;
        SYSTEMTIME utc;
    } cases[] = {
        {{1999, 7, 17, 6, 9, 5, 7, 0}, {1999, 7, 6, 17, 0, 5, 7, 0}},
        // Across the new year: Friday 1 January 1999 05:00 is Thursday 31 December 1998 20:00.
        {{1999, 1, 1, 5, 5, 0, 0, 999}, {1998, 12, 4, 31, 20, 0, 0, 999}},
    };
    for (auto& c : cases) {
        fakeNow = c.local;
        SYSTEMTIME got{};
        GetSystemTime(&got);
        EXPECT_EQ(got.wYear, c.utc.wYear);
        EXPECT_EQ(got.wMonth, c.utc.wMonth);
        EXPECT_EQ(got.wDayOfWeek, c.utc.wDayOfWeek);
        EXPECT_EQ(got.wDay, c.utc.wDay);
        EXPECT_EQ(got.wHour, c.utc.wHour);
        EXPECT_EQ(got.wMinute, c.utc.wMinute);
        EXPECT_EQ(got.wSecond, c.utc.wSecond);
        EXPECT_EQ(got.wMilliseconds, c.utc.wMilliseconds);
    }
}

} // namespace
