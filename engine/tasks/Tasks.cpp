/*
 * Turns millisecond delays into clock deadlines and passes shutdown on to the pool; a cancelled
 * token wins even over a delay of 0.
 */
#include "engine/tasks/Tasks.h"

namespace Engine::Tasks {

bool Delay(int ms, const CancellationToken& token, TimeBase base) {
    if (ms < -1) {
        throw std::invalid_argument("Delay: the time must be -1 (no limit) or at least 0 ms");
    }
    if (token.IsCancellationRequested()) {
        return false;
    }
    if (ms == 0) {
        return true;
    }
    Clock& clock = Clock::Instance();
    if (ms == -1) {
        return clock.WaitUntilNanos(Clock::Never, base, &token);
    }
    const std::int64_t from = base == TimeBase::Real ? clock.NowNanos() : clock.GameNowNanos();
    // Widened before multiplying, as 3000 ms is already 3,000,000,000 ns, more than a 32-bit int
    // holds.
    return clock.WaitUntilNanos(from + static_cast<std::int64_t>(ms) * 1'000'000, base, &token);
}

void Shutdown() {
    WorkerPool::Instance().Shutdown();
}

}  // namespace Engine::Tasks
