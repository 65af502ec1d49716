/*
 * Tokens read the state they share with their source and add or remove callbacks under its mutex.
 */
#include "engine/tasks/CancellationToken.h"

namespace Engine {

bool CancellationToken::IsCancellationRequested() const {
    return state != nullptr && state->cancelled.load();
}

std::size_t CancellationToken::Register(std::function<void()> callback) const {
    if (state == nullptr || !callback) {
        return 0;
    }
    {
        std::lock_guard lock(state->mutex);
        // Checked under the lock because Cancel sets the flag before it drains the list: a
        // callback added while this reads false is still found by that drain.
        if (!state->cancelled.load()) {
            const std::size_t id = state->nextId++;
            state->callbacks.emplace_back(id, std::move(callback));
            return id;
        }
    }
    callback();
    return 0;
}

bool CancellationToken::Unregister(std::size_t id) const {
    if (state == nullptr || id == 0) {
        return false;
    }
    std::unique_lock lock(state->mutex);
    for (auto it = state->callbacks.begin(); it != state->callbacks.end(); ++it) {
        if (it->first == id) {
            state->callbacks.erase(it);
            return true;
        }
    }
    // A callback that unregisters itself would wait here for its own end, hence the thread test.
    if (state->runningId == id && state->runningThread != std::this_thread::get_id()) {
        state->callbackDone.wait(lock, [&] { return state->runningId != id; });
    }
    return false;
}

}  // namespace Engine
