/*
 * Carries the result of an asset load from the code that finishes it to the routines awaiting it.
 * Both sides share the task through a shared_ptr; a routine that awaits an unfinished task is
 * suspended on a predicate until Complete has run, then receives the success flag.
 */
#pragma once

#include <coroutine>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Routine.h"

namespace Keltra::AssetLoading {

// The outcome of one AssetManager load, for routines: `bool ok = co_await AssetManager::LoadAssetTask(key);`
class AssetLoadTask {
public:
    explicit AssetLoadTask(std::string key) : key_(std::move(key)) {}

    const std::string& key() const { return key_; }
    bool isDone() const { return done_; }
    bool success() const { return success_; }

    void Complete(bool success) {
        // The first outcome stands; a later call changes nothing.
        if (done_) return;
        success_ = success;
        done_ = true;
    }

private:
    std::string key_;
    bool done_ = false;
    bool success_ = false;
};

struct AssetLoadTaskAwaiter {
    std::shared_ptr<AssetLoadTask> task;
    // A null task counts as finished and yields false, so the predicate below can rely on having a
    // task.
    bool await_ready() const { return !task || task->isDone(); }
    void await_suspend(std::coroutine_handle<Engine::Routine::promise_type> h) {
        Engine::detail::SuspendRoutine(h, Engine::WaitKind::Predicate, 0, [t = task] { return t->isDone(); });
    }
    bool await_resume() const { return task && task->success(); }
};

inline AssetLoadTaskAwaiter operator co_await(std::shared_ptr<AssetLoadTask> task) {
    return AssetLoadTaskAwaiter{std::move(task)};
}

}  // namespace Keltra::AssetLoading
