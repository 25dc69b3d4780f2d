// row_workers.h: splits a large pass over pixel rows between the calling thread and a few
// worker threads of the platform layer (a full repaint of a big window converts and copies
// tens of megabytes while the window is off the screen). Small passes run on the caller alone.
#pragma once

#include <cstddef>

namespace plat {

// Passes touching fewer bytes than this run on the calling thread: below it, waking a worker
// costs about what it saves.
constexpr size_t kRowWorkersMinBytes = size_t{1} << 20;

// Calls run(context, begin, end) for consecutive bands of [0, rows) that together cover each row
// once, and returns when all have run. `bytes` is the memory the whole pass reads and writes:
// under kRowWorkersMinBytes, or when no worker can be had, it is one call on this thread.
// Bands run at the same time, so run must touch only its own rows. It must not itself split.
void SplitRows(int rows, size_t bytes, void (*run)(void* context, int begin, int end),
               void* context);

// A pass the workers start on at once while its caller does something else (waits for the
// display), ended by Finish or the destructor: the caller then takes the bands left and waits
// for the others. A small pass, or one without workers, runs whole in Finish. While one runs,
// other passes run on their callers alone.
struct RowPass;
class RowsInBackground {
  public:
    RowsInBackground(int rows, size_t bytes, void (*run)(void* context, int begin, int end),
                     void* context);
    ~RowsInBackground() { Finish(); }
    void Finish();
    RowsInBackground(const RowsInBackground&) = delete;
    RowsInBackground& operator=(const RowsInBackground&) = delete;

  private:
    RowPass* pass_ = nullptr; // shared with the workers; null: runs whole in Finish
    int rows_;
    void (*run_)(void*, int, int);
    void* context_;
    bool finished_ = false;
};

// The same for a callable body(begin, end).
template <typename Body> void SplitRows(int rows, size_t bytes, Body&& body) {
    SplitRows(
        rows, bytes,
        [](void* context, int begin, int end) { (*static_cast<Body*>(context))(begin, end); },
        &body);
}

// How long an idle worker waits for work before it ends, unless a test sets another time.
constexpr int kRowWorkerIdleMs = 3000;
void SetRowWorkerIdleMs(int ms);
// Worker threads alive now (they start on first need and end when idle).
int RowWorkersAlive();

} // namespace plat
