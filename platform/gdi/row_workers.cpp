// row_workers.cpp: the platform layer's few worker threads for large row passes (SplitRows,
// RowsInBackground).
// Started on first need, they sleep on a condition variable between passes and end after
// kRowWorkerIdleMs without work, so an idle clock keeps no extra thread. The caller takes bands
// too and sleeps until the last one is done; nothing spins.
// Limits: one pass at a time (a pass asked for while another runs, or from inside one, runs on
// its caller alone); a forked child starts with no workers.
#include <platform/row_workers.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <pthread.h>
#include <signal.h>
#include <system_error>
#include <thread>

namespace plat {
namespace {

// Memory bandwidth, not arithmetic, bounds these passes: a few threads reach most of it, and a
// shared machine keeps the rest for others.
constexpr int kMaxWorkers = 3;
// A band smaller than this is not worth a wake-up of its own.
constexpr size_t kMinBandBytes = size_t{256} << 10;
// Bands a participant, so that one thread held up by the system does not hold up the pass.
constexpr int kBandsPerParticipant = 3;

} // namespace

struct RowPass {
    void (*run)(void*, int, int) = nullptr;
    void* context = nullptr;
    int rows = 0;
    int bands = 0;
    std::atomic<int> nextBand{0};
    int bandsDone = 0; // under the pool's mutex
    int joined = 0;    // workers inside the pass (under the mutex): the caller waits for them
};

namespace {

struct Pool {
    std::mutex mutex;
    std::condition_variable workArrived;
    std::condition_variable passDone;
    RowPass* pass = nullptr;
    int alive = 0;
    int idleMs = kRowWorkerIdleMs;
};

// Never destroyed: a worker may still be ending when the process exits. Replaced in a forked
// child, whose copy of the mutex may have been held by a thread that does not exist there.
Pool* pool = new Pool;
std::once_flag forkHandlerInstalled;

thread_local bool insidePass = false;

int TakeBands(RowPass& pass) {
    int done = 0;
    for (int band; (band = pass.nextBand.fetch_add(1)) < pass.bands; ++done) {
        const long long begin = static_cast<long long>(pass.rows) * band / pass.bands;
        const long long end = static_cast<long long>(pass.rows) * (band + 1) / pass.bands;
        pass.run(pass.context, static_cast<int>(begin), static_cast<int>(end));
    }
    return done;
}

void WorkerLoop(Pool* owner) {
    insidePass = true; // a worker never starts a pass of its own
    std::unique_lock lock(owner->mutex);
    auto idleSince = std::chrono::steady_clock::now();
    for (;;) {
        RowPass* pass = owner->pass;
        if (pass && pass->nextBand.load() < pass->bands) {
            ++pass->joined;
            lock.unlock();
            const int done = TakeBands(*pass);
            lock.lock();
            pass->bandsDone += done;
            --pass->joined;
            if (pass->bandsDone == pass->bands && pass->joined == 0) owner->passDone.notify_all();
            idleSince = std::chrono::steady_clock::now();
            continue;
        }
        const auto deadline = idleSince + std::chrono::milliseconds(owner->idleMs);
        if (owner->workArrived.wait_until(lock, deadline) == std::cv_status::timeout &&
            !(owner->pass && owner->pass->nextBand.load() < owner->pass->bands)) {
            --owner->alive;
            return;
        }
    }
}

// Starts workers up to `wanted`; as many as the system gives. They start with every signal
// blocked, so the program's signal handlers run on its own thread, as they did without them.
void StartWorkers(Pool* owner, int wanted) {
    sigset_t all, kept;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &kept);
    while (owner->alive < wanted) {
        try {
            std::thread(WorkerLoop, owner).detach();
        } catch (const std::system_error&) {
            break;
        }
        ++owner->alive;
    }
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
}

int WantedWorkers() {
    static const int wanted =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 0, kMaxWorkers);
    return wanted;
}

} // namespace

RowsInBackground::RowsInBackground(int rows, size_t bytes, void (*run)(void*, int, int),
                                   void* context)
    : rows_(rows), run_(run), context_(context) {
    const int wanted = WantedWorkers();
    if (rows < 2 || bytes < kRowWorkersMinBytes || wanted == 0 || insidePass) return;
    std::call_once(forkHandlerInstalled,
                   [] { pthread_atfork(nullptr, nullptr, [] { pool = new Pool; }); });
    Pool* owner = pool;
    {
        std::lock_guard lock(owner->mutex);
        if (owner->pass) return; // another pass runs: this one runs alone
        StartWorkers(owner, wanted);
        auto* pass = new (std::nothrow) RowPass;
        if (!pass) return;
        pass->run = run;
        pass->context = context;
        pass->rows = rows;
        const size_t byBytes = std::max<size_t>(bytes / kMinBandBytes, 1);
        const size_t participants = static_cast<size_t>(owner->alive) + 1;
        pass->bands = static_cast<int>(std::min<size_t>(
            {static_cast<size_t>(rows), byBytes, participants * kBandsPerParticipant}));
        owner->pass = pass;
        pass_ = pass;
    }
    owner->workArrived.notify_all();
}

void RowsInBackground::Finish() {
    if (finished_) return;
    finished_ = true;
    if (rows_ <= 0) return;
    if (!pass_) {
        run_(context_, 0, rows_);
        return;
    }
    Pool* owner = pool;
    insidePass = true;
    const int done = TakeBands(*pass_);
    insidePass = false;
    std::unique_lock lock(owner->mutex);
    pass_->bandsDone += done;
    owner->passDone.wait(lock,
                         [&] { return pass_->bandsDone == pass_->bands && pass_->joined == 0; });
    owner->pass = nullptr;
    lock.unlock();
    delete pass_;
    pass_ = nullptr;
}

void SplitRows(int rows, size_t bytes, void (*run)(void*, int, int), void* context) {
    RowsInBackground pass(rows, bytes, run, context);
    pass.Finish();
}

int RowWorkersAlive() {
    std::lock_guard lock(pool->mutex);
    return pool->alive;
}

void SetRowWorkerIdleMs(int ms) {
    std::lock_guard lock(pool->mutex);
    pool->idleMs = ms;
}

} // namespace plat
