#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace Engine {

class CancellationToken;

enum class TimeBase { Real, Game };

// The one clock under frame time, real-time waits, worker delays and interval timers.
//
// Windowed, the real timeline follows the steady clock. Stepped (headless, tests), it moves only when the
// frame loop advances it or when a blocked main thread jumps it to the next due deadline, so waits cost no
// wall time and land in the same frame every run. The game timeline moves only by AdvanceGame, which the
// frame loop feeds with scaled time, so game-time waits stand still while the game is paused.
//
// Times are kept as integer nanoseconds: adding a frame's delta never drifts, and a deadline of exactly
// one second is reached after the frames that sum to one second.
//
// Determinism in stepped mode rests on one rule: time moves only while every pool worker is quiet
// (idle, or blocked in a clock wait on something still in the future). Workers must therefore block only
// through the clock (Delay, Task::Wait, WaitUntil); a worker blocked on a lock or condition of its own
// looks busy and holds the frame until it is released.
class Clock {
public:
    static constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();

    static Clock& Instance();

    double Now() const;
    double GameNow() const;
    std::int64_t NowNanos() const;
    std::int64_t GameNowNanos() const;

    // Switching keeps the current reading of the real timeline, so time never jumps back.
    void SetStepped(bool stepped);
    bool IsStepped() const;

    // Stepped only (ignored windowed): settles the workers, then moves the real timeline by dt seconds.
    void Advance(double dt);
    // Moves the game timeline by dt seconds; stepped, the workers are settled first.
    void AdvanceGame(double dt);
    // Both timelines back to 0; the mode is kept. Meant for moments when no waiter is blocked.
    void Reset();

    // Blocks until the timeline reaches deadline (true) or the token is cancelled (false). A deadline of
    // +infinity waits for the token alone. On a pool worker it also returns false when the pool shuts down.
    bool WaitUntil(double deadline, TimeBase base, const CancellationToken* token);
    bool WaitUntilNanos(std::int64_t deadline, TimeBase base, const CancellationToken* token);

    // Blocks until flag is set. From a pool worker this is a plain blocking wait (cut short by a pool
    // shutdown). From any other thread in stepped mode it cooperates: it settles the workers and, when
    // nothing can move without time passing, jumps the real timeline to the earliest deadline.
    void WaitUntilSet(const std::atomic<bool>& flag);

    // Stepped: returns once every pool worker whose wait has come due has woken and reached its next wait
    // or gone idle, and nothing queued can still be picked up. Windowed it returns at once.
    void SettleDueWorkers();

    // Earliest registered deadline on the real timeline that is still in the future.
    bool NextDeadline(double& t);

    // Wakes every waiter to look at its condition again (cancellation, task completion).
    void Notify();

private:
    friend class WorkerPool;

    // Each waiter sleeps on its own condition, so moving time wakes only the waiters that came due instead
    // of every sleeping worker twice a frame.
    struct Waiter {
        std::int64_t deadline;
        TimeBase base;
        const CancellationToken* token;
        const std::atomic<bool>* flag;
        bool tracked;
        std::condition_variable wake;
    };

    Clock();

    std::int64_t RealNowLocked() const;
    bool ReachedLocked(std::int64_t deadline, TimeBase base) const;
    bool DueLocked(const Waiter& waiter) const;
    bool SettledLocked() const;
    bool NextDeadlineLocked(std::int64_t& t) const;
    void SettleLocked(std::unique_lock<std::mutex>& lock);
    void RemoveWaiterLocked(const Waiter* waiter);
    // Wakes the settling threads and the waiters that are due (all of them when everyone must look again).
    void WakeLocked(bool everyone);
    void RequireNotWorker(const char* what) const;

    // Bookkeeping fed by the worker pool, always under the pool's own lock (pool lock, then clock lock).
    void ThreadAdded();
    void ThreadRemoved();
    void JobQueued();
    void JobStarted();
    void JobFinished();
    void JobsDropped(int count);
    void SetAbortWorkerWaits(bool abort);

    mutable std::mutex mutex;
    // Threads that wait without a waiter record (settling, a main-thread WaitUntilSet) sleep here; it is told
    // of every change of the workers' state.
    std::condition_variable changed;
    bool stepped = false;
    std::chrono::steady_clock::time_point start;
    std::int64_t steppedRealNs = 0;
    std::int64_t gameNs = 0;
    std::vector<Waiter*> waiters;
    int idleWorkers = 0;
    int runningWorkers = 0;
    int pendingJobs = 0;
    bool abortWorkerWaits = false;
};

}  // namespace Engine
