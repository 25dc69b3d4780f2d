// The layer's row workers: every row of a pass runs exactly once, whatever its size; small
// passes stay on the caller; large ones are shared; workers end when idle; a pass from inside
// a pass, from two threads at once, or in a forked child still completes.
#include <platform/row_workers.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using plat::kRowWorkersMinBytes;
using plat::SplitRows;

const std::thread::id mainThread = std::this_thread::get_id();

struct Bands {
    std::vector<std::pair<int, int>> ranges;
    std::set<std::thread::id> threads;
};

Bands RunPass(int rows, size_t bytes) {
    Bands bands;
    std::mutex mutex;
    SplitRows(rows, bytes, [&](int begin, int end) {
        // Long enough that the workers woken for it get a band before the caller takes them all.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard lock(mutex);
        bands.ranges.emplace_back(begin, end);
        bands.threads.insert(std::this_thread::get_id());
    });
    return bands;
}

// Each row in [0, rows) lies in exactly one band, and no band is empty.
int RowsCoveredOnceEach(const Bands& bands, int rows) {
    std::vector<int> hits(static_cast<size_t>(rows), 0);
    for (auto [begin, end] : bands.ranges) {
        if (begin >= end || begin < 0 || end > rows) return -1;
        for (int row = begin; row < end; ++row) ++hits[static_cast<size_t>(row)];
    }
    int once = 0;
    for (int hit : hits) once += hit == 1;
    return once;
}

TEST(RowWorkers, EveryRowRunsOnceWhateverThePassSize) {
    struct Case {
        const char* what;
        int rows;
        size_t bytes;
    };
    const Case cases[] = {
        {"one row, small", 1, 100},
        {"small pass", 50, kRowWorkersMinBytes - 1},
        {"one row, large", 1, 64 * kRowWorkersMinBytes},
        {"two rows, large", 2, 64 * kRowWorkersMinBytes},
        {"just large enough", 7, kRowWorkersMinBytes},
        {"rows fewer than bands", 5, 64 * kRowWorkersMinBytes},
        {"a 4K screen", 2160, size_t{3840} * 2160 * 7},
        {"an odd count", 1031, 40 * kRowWorkersMinBytes},
    };
    for (const Case& c : cases) {
        const Bands bands = RunPass(c.rows, c.bytes);
        EXPECT_EQ(RowsCoveredOnceEach(bands, c.rows), c.rows) << c.what;
    }
}

TEST(RowWorkers, NothingRunsForNoRows) {
    int calls = 0;
    SplitRows(0, 64 * kRowWorkersMinBytes, [&](int, int) { ++calls; });
    SplitRows(-3, 64 * kRowWorkersMinBytes, [&](int, int) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(RowWorkers, SmallPassesRunOnTheCallerAlone) {
    const Bands bands = RunPass(300, kRowWorkersMinBytes - 1);
    ASSERT_EQ(bands.ranges.size(), 1u);
    EXPECT_EQ(bands.threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(RowWorkers, LargePassesAreSharedAndTheWorkersEndWhenIdle) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "a single processor";
    plat::SetRowWorkerIdleMs(100);
    const Bands bands = RunPass(600, 64 * kRowWorkersMinBytes);
    EXPECT_EQ(RowsCoveredOnceEach(bands, 600), 600);
    EXPECT_GT(bands.threads.size(), 1u);
    EXPECT_GT(plat::RowWorkersAlive(), 0);
    // Idle, they end: nothing of the pool stays awake beside an idle clock.
    for (int waited = 0; waited < 5000 && plat::RowWorkersAlive() > 0; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(plat::RowWorkersAlive(), 0);
    // And a later pass starts them again.
    EXPECT_EQ(RowsCoveredOnceEach(RunPass(600, 64 * kRowWorkersMinBytes), 600), 600);
    plat::SetRowWorkerIdleMs(plat::kRowWorkerIdleMs);
}

TEST(RowWorkers, WorkersTakeNoSignals) {
    // A signal the program handles (the end of the session) must reach its own thread.
    std::atomic<int> unblocked{0}, seen{0};
    SplitRows(600, 64 * kRowWorkersMinBytes, [&](int, int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        if (std::this_thread::get_id() == mainThread) return;
        ++seen;
        unblocked += !sigismember(&mask, SIGTERM) || !sigismember(&mask, SIGHUP);
    });
    if (std::thread::hardware_concurrency() >= 2) {
        EXPECT_GT(seen.load(), 0);
    }
    EXPECT_EQ(unblocked.load(), 0);
}

TEST(RowWorkers, APassInsideAPassRunsOnItsThread) {
    std::atomic<int> innerRows{0}, innerForeign{0};
    SplitRows(40, 64 * kRowWorkersMinBytes, [&](int begin, int end) {
        const auto outer = std::this_thread::get_id();
        SplitRows(10, 64 * kRowWorkersMinBytes, [&](int innerBegin, int innerEnd) {
            innerRows += innerEnd - innerBegin;
            innerForeign += std::this_thread::get_id() != outer;
        });
        (void)begin;
        (void)end;
    });
    // Each outer band ran its whole inner pass itself.
    EXPECT_GT(innerRows.load(), 0);
    EXPECT_EQ(innerRows.load() % 10, 0);
    EXPECT_EQ(innerForeign.load(), 0);
}

TEST(RowWorkers, TwoThreadsSplittingAtOnceBothFinish) {
    std::vector<int> a(5000, 0), b(5000, 0);
    auto fill = [](std::vector<int>& rows) {
        for (int round = 0; round < 20; ++round) {
            SplitRows(static_cast<int>(rows.size()), 64 * kRowWorkersMinBytes,
                      [&](int begin, int end) {
                          for (int row = begin; row < end; ++row) ++rows[static_cast<size_t>(row)];
                      });
        }
    };
    std::thread other(fill, std::ref(b));
    fill(a);
    other.join();
    EXPECT_EQ(std::count(a.begin(), a.end(), 20), 5000);
    EXPECT_EQ(std::count(b.begin(), b.end(), 20), 5000);
}

TEST(RowWorkers, AForkedChildSplitsWithWorkersOfItsOwn) {
    RunPass(600, 64 * kRowWorkersMinBytes); // the parent's workers exist now
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10); // a child stuck waiting for workers it does not have ends, and the test fails
        const Bands bands = RunPass(600, 64 * kRowWorkersMinBytes);
        if (RowsCoveredOnceEach(bands, 600) != 600) _exit(1);
        // The child has workers of its own, not the parent's records of threads it lacks.
        const bool shared = bands.threads.size() > 1 || std::thread::hardware_concurrency() < 2;
        _exit(shared ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

} // namespace
