/*
 * Cancelling sets a flag shared with the tokens, wakes clock waits, then empties the callback
 * list. Each callback is taken off under the lock but runs outside it, so it may register or
 * unregister others without deadlock.
 */
#include "engine/tasks/CancellationSource.h"

#include <exception>

#include "engine/tasks/Clock.h"

namespace Engine {

CancellationSource::CancellationSource() : state(std::make_shared<Detail::CancellationState>()) {}

void CancellationSource::Cancel() {
    if (state->cancelled.exchange(true)) {
        return;
    }
    Clock::Instance().Notify();
    std::exception_ptr firstError;
    for (;;) {
        std::function<void()> callback;
        {
            std::lock_guard lock(state->mutex);
            if (state->callbacks.empty()) {
                break;
            }
            // Marked as running under the same lock that takes it off the list, so Unregister on
            // another thread either finds the entry or sees it running and waits for callbackDone.
            state->runningId = state->callbacks.front().first;
            state->runningThread = std::this_thread::get_id();
            callback = std::move(state->callbacks.front().second);
            state->callbacks.erase(state->callbacks.begin());
        }
        try {
            callback();
        } catch (...) {
            if (!firstError) {
                firstError = std::current_exception();
            }
        }
        {
            std::lock_guard lock(state->mutex);
            state->runningId = 0;
        }
        state->callbackDone.notify_all();
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
}

bool CancellationSource::IsCancellationRequested() const {
    return state->cancelled.load();
}

CancellationToken CancellationSource::Token() const {
    return CancellationToken(state);
}

}  // namespace Engine
