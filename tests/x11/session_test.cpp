// session_test.cpp: the end of the session (signals, a lost display) and the loop's wait.
#include "x11_fixture.h"

#include <csignal>
#include <ctime>

namespace x11test {
namespace {

// The parameter is the number of the signal that the test sends to its own process.
class Session : public DesktopTest, public ::testing::WithParamInterface<int> {};

TEST_P(Session, SignalEndsTheSessionThroughTheLoop) {
    StartDesktop(Manager::NoManager);
    CreateWindow(RECT{0, 0, 50, 50});
    Pump(50);
    // The desktop has to be started first: with no handler in place, the default action of these
    // signals ends the test process.
    ASSERT_EQ(kill(getpid(), GetParam()), 0); // the handler only writes to the pipe
    uint32_t start = kX11Driver.tickCount();
    kX11Driver.waitEvents(10000);
    // A wait that missed the signal would last the full 10000 ms and break this bound.
    EXPECT_LT(kX11Driver.tickCount() - start, 5000u) << "the wait must end at the signal";
    Event event;
    ASSERT_TRUE(kX11Driver.nextEvent(&event));
    EXPECT_EQ(event.type, EventType::EndSession);
}

INSTANTIATE_TEST_SUITE_P(Signals, Session, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM  ? "Term"
                                                : info.param == SIGHUP ? "Hangup"
                                                                       : "Interrupt");
                         });

TEST_F(DesktopTest, IdleWaitLastsItsTimeout) {
    StartDesktop(Manager::NoManager);
    // Start-up events still queued could end the wait early or turn up in nextEvent below.
    Pump(50);
    uint32_t start = kX11Driver.tickCount();
    kX11Driver.waitEvents(300);
    uint32_t waited = kX11Driver.tickCount() - start;
    // Ticks are whole milliseconds, so one is allowed for rounding.
    EXPECT_GE(waited, 299u);
    Event event;
    EXPECT_FALSE(kX11Driver.nextEvent(&event));
}

TEST(X11LostDisplay, EndsTheSession) {
    if (!CommandExists("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    // The child runs the test binary afresh instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Codes 3, 4 and 5 tell which step failed; the expected 0 has to come from inside a driver
    // call, as the lambda never exits with it.
    auto loseTheDisplay = [] {
        XServer server;
        if (!server.Start(false).empty()) _exit(3);
        if (!kX11Driver.open()) _exit(4);
        NativeWindowDesc desc;
        desc.rect = RECT{0, 0, 50, 50};
        kX11Driver.setVisible(kX11Driver.createWindow(desc), true);
        server.KillServer();
        // At most 100 waits of 100 ms, about 10 s, before giving up with 5.
        for (int i = 0; i < 100; ++i) {
            kX11Driver.waitEvents(100);
            Event event;
            while (kX11Driver.nextEvent(&event)) {
            }
        }
        _exit(5);
    };
    EXPECT_EXIT(loseTheDisplay(), ::testing::ExitedWithCode(0), "the session ended");
}

TEST(X11Time, TickCountAdvancesWithSleep) {
    uint32_t start = kX11Driver.tickCount();
    kX11Driver.sleep(30);
    uint32_t slept = kX11Driver.tickCount() - start;
    EXPECT_GE(slept, 30u);
    plat::LocalTime now{};
    kX11Driver.localTime(&now);
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.dayOfWeek >= 0 && now.dayOfWeek <= 6);
    EXPECT_TRUE(now.millisecond >= 0 && now.millisecond < 1000);
}

// The uptime counts the time the machine slept, as the system's tick count does: the count
// follows the boot-time clock, which (unlike the monotonic one) goes on during a suspend.
TEST(X11Time, TickCountFollowsTheBootTimeClock) {
    timespec boot{};
    ASSERT_EQ(clock_gettime(CLOCK_BOOTTIME, &boot), 0);
    uint64_t bootMs = uint64_t(boot.tv_sec) * 1000u + uint64_t(boot.tv_nsec) / 1000000u;
    uint32_t ticks = kX11Driver.tickCount();
    // The subtraction wraps at 32 bits: boot 4294967300 becomes 4, and ticks of 9 give 5. Ticks
    // behind the clock would give a huge difference and fail.
    EXPECT_LT(uint32_t(ticks - uint32_t(bootMs)), 1000u)
        << "ticks " << ticks << ", boot " << bootMs;
}

} // namespace
} // namespace x11test
