/*
 * Keeps a real and a game timeline and blocks threads until a deadline, a cancellation or a flag.
 * One mutex guards the times, the waiter list and the worker counts. Waits put a record in the
 * list and sleep on its own condition; whatever moves time or changes a flag then wakes the
 * records that are due. In stepped mode, time moves after settling, which waits until the counts
 * and the list show no worker with something left to do at the current time.
 */
#include "engine/tasks/Clock.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/WorkerPool.h"

namespace Engine {

namespace {

// Beyond this a timed wait on the steady clock would overflow its time point; such a wait is as good as
// waiting for the token alone.
constexpr std::int64_t FarFutureNs = 1'000'000'000'000'000'000;

std::int64_t SecondsToNanos(double seconds) {
    if (std::isnan(seconds)) {
        throw std::invalid_argument("Clock: a time must be a number");
    }
    const double ns = seconds * 1e9;
    // The limit sits just below the largest 64-bit value, about 9.22e18, since rounding anything
    // beyond it would be out of range. Infinity therefore becomes Never.
    if (ns >= 9.2e18) {
        return Clock::Never;
    }
    if (ns <= -9.2e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    // Rounds to the nearest nanosecond: 1/60 s becomes 16,666,667 ns, so 60 such frames sum to
    // 1,000,000,020 ns and a one second deadline is reached on the 60th.
    return std::llround(ns);
}

double NanosToSeconds(std::int64_t ns) {
    return static_cast<double>(ns) / 1e9;
}

}  // namespace

Clock& Clock::Instance() {
    // Never destroyed: pool threads and timers owned by other statics may still wait on it while the
    // process winds down.
    static Clock* instance = new Clock();
    return *instance;
}

Clock::Clock() : start(std::chrono::steady_clock::now()) {}

std::int64_t Clock::RealNowLocked() const {
    if (stepped) {
        return steppedRealNs;
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

double Clock::Now() const {
    return NanosToSeconds(NowNanos());
}

double Clock::GameNow() const {
    return NanosToSeconds(GameNowNanos());
}

std::int64_t Clock::NowNanos() const {
    std::lock_guard lock(mutex);
    return RealNowLocked();
}

std::int64_t Clock::GameNowNanos() const {
    std::lock_guard lock(mutex);
    return gameNs;
}

void Clock::SetStepped(bool value) {
    std::lock_guard lock(mutex);
    if (value == stepped) {
        return;
    }
    if (value) {
        // Must be read before stepped changes, while RealNowLocked still follows the steady clock.
        steppedRealNs = RealNowLocked();
    } else {
        // Moves start back so the reading carries on: with 5 s on the stepped timeline, start
        // becomes the moment 5 s ago.
        start = std::chrono::steady_clock::now() - std::chrono::nanoseconds(steppedRealNs);
    }
    stepped = value;
    // Sleepers chose a timed or an untimed wait by the old mode, so all of them must wake and
    // choose again.
    WakeLocked(true);
}

bool Clock::IsStepped() const {
    std::lock_guard lock(mutex);
    return stepped;
}

void Clock::Advance(double dt) {
    RequireNotWorker("Advance");
    const std::int64_t step = SecondsToNanos(dt);
    std::unique_lock lock(mutex);
    if (!stepped || step <= 0) {
        return;
    }
    // Whatever the workers do at the current time must happen before time moves on, or a task queued this
    // frame would measure its delay from a later instant depending on how fast its thread started.
    SettleLocked(lock);
    steppedRealNs += step;
    WakeLocked(false);
}

void Clock::AdvanceGame(double dt) {
    const std::int64_t step = SecondsToNanos(dt);
    if (step <= 0) {
        return;
    }
    const bool worker = WorkerPool::IsWorkerThread();
    std::unique_lock lock(mutex);
    if (stepped) {
        // A worker counts as running, so settling from one would wait for itself forever. Windowed
        // there is no settling, and workers may call this.
        if (worker) {
            throw std::logic_error("Clock::AdvanceGame must not run on a pool worker");
        }
        SettleLocked(lock);
    }
    gameNs += step;
    WakeLocked(false);
}

void Clock::Reset() {
    std::lock_guard lock(mutex);
    // Deadlines already registered are absolute and stay as they are: a waiter for 5 s that is
    // blocked here has the full 5 s ahead of it again.
    steppedRealNs = 0;
    gameNs = 0;
    start = std::chrono::steady_clock::now();
    WakeLocked(true);
}

bool Clock::ReachedLocked(std::int64_t deadline, TimeBase base) const {
    if (deadline == Never) {
        return false;
    }
    return (base == TimeBase::Real ? RealNowLocked() : gameNs) >= deadline;
}

bool Clock::DueLocked(const Waiter& waiter) const {
    if (waiter.tracked && abortWorkerWaits) {
        return true;
    }
    if (waiter.token != nullptr && waiter.token->IsCancellationRequested()) {
        return true;
    }
    if (waiter.flag != nullptr && waiter.flag->load()) {
        return true;
    }
    return ReachedLocked(waiter.deadline, waiter.base);
}

bool Clock::SettledLocked() const {
    if (runningWorkers > 0) {
        return false;
    }
    // Queued work that an idle thread is about to take is still to come; queued work with no thread left to
    // take it (the pool is at its cap and every thread waits) can only move once time does.
    if (pendingJobs > 0 && idleWorkers > 0) {
        return false;
    }
    // A woken worker stays in the list until it gets the mutex back, and its record is due all
    // that time. This closes the gap between notifying a worker and its counting as running again.
    return std::none_of(waiters.begin(), waiters.end(),
                        [this](const Waiter* w) { return w->tracked && DueLocked(*w); });
}

bool Clock::NextDeadlineLocked(std::int64_t& t) const {
    const std::int64_t now = RealNowLocked();
    bool found = false;
    for (const Waiter* w : waiters) {
        // Game deadlines are left out because a jump of the real timeline cannot reach them.
        // Deadlines already passed belong to waiters about to wake, and jumping to one would move
        // time backwards.
        if (w->base != TimeBase::Real || w->deadline == Never || w->deadline <= now) {
            continue;
        }
        if (!found || w->deadline < t) {
            t = w->deadline;
            found = true;
        }
    }
    return found;
}

void Clock::SettleLocked(std::unique_lock<std::mutex>& lock) {
    // Also ends when the clock leaves stepped mode, so callers can come back without the workers
    // being settled.
    changed.wait(lock, [this] { return !stepped || SettledLocked(); });
}

void Clock::RemoveWaiterLocked(const Waiter* waiter) {
    waiters.erase(std::find(waiters.begin(), waiters.end(), waiter));
}

void Clock::WakeLocked(bool everyone) {
    changed.notify_all();
    for (Waiter* w : waiters) {
        if (everyone || DueLocked(*w)) {
            w->wake.notify_one();
        }
    }
}

void Clock::RequireNotWorker(const char* what) const {
    if (WorkerPool::IsWorkerThread()) {
        throw std::logic_error(std::string("Clock::") + what + " must not run on a pool worker");
    }
}

bool Clock::WaitUntil(double deadline, TimeBase base, const CancellationToken* token) {
    return WaitUntilNanos(SecondsToNanos(deadline), base, token);
}

bool Clock::WaitUntilNanos(std::int64_t deadline, TimeBase base, const CancellationToken* token) {
    const bool tracked = WorkerPool::IsWorkerThread();
    std::unique_lock lock(mutex);
    const auto cancelled = [&] {
        return (token != nullptr && token->IsCancellationRequested()) || (tracked && abortWorkerWaits);
    };
    // Cancellation is tested before the deadline, here and in the loop, so a wait that is both
    // cancelled and due returns false.
    if (cancelled()) {
        return false;
    }
    if (ReachedLocked(deadline, base)) {
        return true;
    }
    // The record lives on this stack while the list holds its address, so it must be removed
    // before returning, under the same lock.
    Waiter self{deadline, base, token, nullptr, tracked, {}};
    waiters.push_back(&self);
    if (tracked) {
        // A blocked worker no longer counts as running, which may be the last thing a settling
        // thread waits for; the notify below tells it.
        --runningWorkers;
    }
    changed.notify_all();
    bool reached = false;
    for (;;) {
        if (cancelled()) {
            break;
        }
        if (ReachedLocked(deadline, base)) {
            reached = true;
            break;
        }
        // Only a windowed real-time wait can end by itself. Stepped and game-time waits sleep
        // until a wake from whoever moves their timeline, and the loop tests again after spurious
        // wakes.
        if (!stepped && base == TimeBase::Real && deadline < FarFutureNs) {
            self.wake.wait_until(lock, start + std::chrono::nanoseconds(deadline));
        } else {
            self.wake.wait(lock);
        }
    }
    RemoveWaiterLocked(&self);
    if (tracked) {
        ++runningWorkers;
    }
    return reached;
}

void Clock::WaitUntilSet(const std::atomic<bool>& flag) {
    const bool tracked = WorkerPool::IsWorkerThread();
    std::unique_lock lock(mutex);
    if (flag.load()) {
        return;
    }
    if (tracked) {
        Waiter self{Never, TimeBase::Real, nullptr, &flag, true, {}};
        waiters.push_back(&self);
        --runningWorkers;
        changed.notify_all();
        self.wake.wait(lock, [&] { return flag.load() || abortWorkerWaits; });
        RemoveWaiterLocked(&self);
        ++runningWorkers;
        return;
    }
    // Threads outside the pool sleep on changed and go round again whenever the mode switches, as
    // the two modes wait differently.
    while (!flag.load()) {
        if (!stepped) {
            changed.wait(lock, [&] { return flag.load() || stepped; });
            continue;
        }
        changed.wait(lock, [&] { return flag.load() || !stepped || SettledLocked(); });
        if (flag.load() || !stepped) {
            continue;
        }
        std::int64_t next = 0;
        if (NextDeadlineLocked(next)) {
            // Jumps one deadline at a time: at 2 s with waiters at 3 s and 5 s, time goes to 3 s,
            // the first wakes, and the next round settles it before 5 s is considered. It may
            // finish the task or register an earlier deadline.
            steppedRealNs = next;
            WakeLocked(false);
        } else {
            // Nothing the clock can move; only an outside thread or a cancellation can help now.
            changed.wait(lock);
        }
    }
}

void Clock::SettleDueWorkers() {
    RequireNotWorker("SettleDueWorkers");
    std::unique_lock lock(mutex);
    SettleLocked(lock);
}

bool Clock::NextDeadline(double& t) {
    std::lock_guard lock(mutex);
    std::int64_t next = 0;
    if (!NextDeadlineLocked(next)) {
        return false;
    }
    t = NanosToSeconds(next);
    return true;
}

void Clock::Notify() {
    std::lock_guard lock(mutex);
    // A set flag or a cancelled token makes its waiters due.
    WakeLocked(false);
}

void Clock::ThreadAdded() {
    std::lock_guard lock(mutex);
    ++idleWorkers;
    changed.notify_all();
}

void Clock::ThreadRemoved() {
    std::lock_guard lock(mutex);
    --idleWorkers;
    changed.notify_all();
}

void Clock::JobQueued() {
    std::lock_guard lock(mutex);
    ++pendingJobs;
    changed.notify_all();
}

void Clock::JobStarted() {
    // One job and one idle thread turn into a running worker. Nobody is notified, since a running
    // worker can only make the clock less settled.
    std::lock_guard lock(mutex);
    --pendingJobs;
    --idleWorkers;
    ++runningWorkers;
}

void Clock::JobFinished() {
    std::lock_guard lock(mutex);
    --runningWorkers;
    ++idleWorkers;
    changed.notify_all();
}

void Clock::JobsDropped(int count) {
    std::lock_guard lock(mutex);
    pendingJobs -= count;
    changed.notify_all();
}

void Clock::SetAbortWorkerWaits(bool abort) {
    std::lock_guard lock(mutex);
    abortWorkerWaits = abort;
    // All must look again: with the flag set, workers' waits end early, those for a cancellation
    // or a task included.
    WakeLocked(true);
}

}  // namespace Engine
