/*
 * Each start launches one loop on the worker pool, which waits on the clock for the next deadline
 * and calls the callback. The loop shares its state with the timer object, so the state outlives
 * whichever goes first. Stopping or restarting cancels the current loop without waiting for it,
 * and a generation number keeps an outdated loop from firing again or changing the state of its
 * successor. Disposing also waits for the loops still on record.
 */
#include "engine/tasks/IntervalTimer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/Clock.h"
#include "engine/tasks/Tasks.h"

namespace Engine {

struct IntervalTimer::State {
    struct Run {
        std::uint64_t generation;
        Task<void> loop;
    };

    std::mutex mutex;
    std::function<void()> callback;
    double intervalMs = 0;
    bool autoReset = true;
    bool running = false;
    bool disposed = false;
    std::uint64_t generation = 0;
    CancellationSource source;
    std::vector<Run> runs;
};

namespace {

// The timer run this pool thread is executing, so Dispose from inside a callback does not wait for itself.
thread_local const void* loopState = nullptr;
// Kept beside the state because old and new runs can overlap: Dispose from an old run's callback
// skips that run but still waits for the newer one.
thread_local std::uint64_t loopGeneration = 0;

void RequireValidInterval(double ms) {
    if (!std::isfinite(ms) || ms <= 0) {
        throw std::invalid_argument("IntervalTimer: the interval must be a positive number of milliseconds");
    }
}

std::int64_t IntervalNanos(double ms) {
    constexpr double longest = 1e17;
    // Turns 250 ms into 250,000,000 ns. The cap keeps the rounding in range, and the floor of 1
    // makes an interval that rounds to 0 still move the schedule forward.
    return std::max<std::int64_t>(1, std::llround(std::min(ms * 1e6, longest)));
}

}  // namespace

IntervalTimer::IntervalTimer(double intervalMs, std::function<void()> callback)
    : state(std::make_shared<State>()) {
    RequireValidInterval(intervalMs);
    state->intervalMs = intervalMs;
    state->callback = std::move(callback);
}

IntervalTimer::~IntervalTimer() {
    Dispose();
}

void IntervalTimer::SetInterval(double ms) {
    RequireValidInterval(ms);
    std::lock_guard lock(state->mutex);
    state->intervalMs = ms;
    if (state->running) {
        state->running = false;
        // The old loop may be inside its callback, even the one making this call. It ends at its
        // next wait, while the new run counts from now.
        state->source.Cancel();
        StartLocked(state);
    }
}

double IntervalTimer::Interval() const {
    std::lock_guard lock(state->mutex);
    return state->intervalMs;
}

void IntervalTimer::SetAutoReset(bool autoReset) {
    std::lock_guard lock(state->mutex);
    state->autoReset = autoReset;
}

bool IntervalTimer::AutoReset() const {
    std::lock_guard lock(state->mutex);
    return state->autoReset;
}

void IntervalTimer::Start() {
    std::lock_guard lock(state->mutex);
    if (state->disposed || state->running) {
        return;
    }
    StartLocked(state);
}

void IntervalTimer::StartLocked(const std::shared_ptr<State>& state) {
    state->running = true;
    const std::uint64_t generation = ++state->generation;
    // A cancelled source stays cancelled, so each run needs its own. Earlier loops keep tokens of
    // the old one.
    state->source = CancellationSource();
    // Drops finished runs so that repeated restarts do not grow the list.
    std::erase_if(state->runs, [](const State::Run& run) { return run.loop.IsCompleted(); });
    // The schedule counts from the moment Start is called, not from when a pool thread picks the run up.
    const std::int64_t origin = Clock::Instance().NowNanos();
    const std::int64_t interval = IntervalNanos(state->intervalMs);
    CancellationToken token = state->source.Token();
    state->runs.push_back(State::Run{generation, Tasks::Run([state, generation, token, origin, interval] {
                                         Loop(state, generation, token, origin, interval);
                                     })});
}

void IntervalTimer::Loop(const std::shared_ptr<State>& state, std::uint64_t generation,
                         const CancellationToken& token, std::int64_t origin, std::int64_t interval) {
    loopState = state.get();
    loopGeneration = generation;
    Clock& clock = Clock::Instance();
    std::int64_t next = origin;
    for (;;) {
        // Adds to the previous deadline, not to the current time: with 250 ms and a wake at 800
        // ms, the deadlines 250, 500 and 750 fire back to back, then the loop waits for 1000.
        next += interval;
        if (!clock.WaitUntilNanos(next, TimeBase::Real, &token)) {
            break;
        }
        bool last = false;
        {
            std::lock_guard lock(state->mutex);
            // Stop or a restart can slip in after the wait has returned true but before this lock,
            // so the token alone is not enough.
            if (generation != state->generation || !state->running) {
                break;
            }
            if (!state->autoReset) {
                // Cleared before the callback so that the callback can call Start again; the new
                // generation then keeps this loop's ending from clearing running.
                state->running = false;
                last = true;
            }
        }
        // Called without the lock, so it may use the timer's own methods, which take that mutex.
        if (state->callback) {
            try {
                state->callback();
            } catch (...) {
                // A failing callback must not end the timer; the next interval fires as usual.
            }
        }
        if (last) {
            break;
        }
    }
    {
        // A run ended by a pool shutdown rather than by Stop leaves the timer stopped.
        std::lock_guard lock(state->mutex);
        if (generation == state->generation) {
            state->running = false;
        }
    }
    // The pool thread goes on to other work and must not pass for this run.
    loopState = nullptr;
}

void IntervalTimer::Stop() {
    std::lock_guard lock(state->mutex);
    if (!state->running) {
        return;
    }
    state->running = false;
    state->source.Cancel();
}

void IntervalTimer::Dispose() {
    std::vector<State::Run> runs;
    {
        std::lock_guard lock(state->mutex);
        if (state->disposed) {
            return;
        }
        state->disposed = true;
        state->running = false;
        state->source.Cancel();
        // Taken out so the waiting happens without the lock, which a loop needs in order to
        // finish.
        runs.swap(state->runs);
    }
    for (const State::Run& run : runs) {
        if (loopState == state.get() && loopGeneration == run.generation) {
            continue;
        }
        run.loop.Wait();
    }
}

bool IntervalTimer::IsRunning() const {
    std::lock_guard lock(state->mutex);
    return state->running;
}

}  // namespace Engine
