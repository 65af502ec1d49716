/*
 * Holds the state of one asset load from request to result, shared by the loader that completes it
 * and the routine that awaits it. Completion wakes nobody directly: the awaiter's predicate polls
 * the done flag.
 */
#pragma once

#include <coroutine>
#include <memory>
#include <string>
#include <utility>

#include "engine/assets/Asset.h"
#include "engine/core/Routine.h"

namespace Engine {

// One load in progress. A routine can co_await it: `Asset a = co_await Assets::LoadAssetTask(key);`
class AssetLoadOperation {
public:
    explicit AssetLoadOperation(std::string key) : key_(std::move(key)) {}

    const std::string& key() const { return key_; }
    bool isDone() const { return done_; }
    // Empty until done, and after a failed load.
    const Asset& result() const { return result_; }
    // False both while the load is running and after it failed; isDone tells the two apart.
    bool succeeded() const { return done_ && static_cast<bool>(result_); }

    void Complete(Asset result) {
        result_ = std::move(result);
        done_ = true;
    }

private:
    std::string key_;
    Asset result_;
    bool done_ = false;
};

struct AssetLoadAwaiter {
    std::shared_ptr<AssetLoadOperation> op;
    bool await_ready() const { return !op || op->isDone(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        detail::SuspendRoutine(h, WaitKind::Predicate, 0, [op = op] { return op->isDone(); });
    }
    // Returns a copy of the asset, which shares its object; a null operation gives an empty asset.
    Asset await_resume() const { return op ? op->result() : Asset{}; }
};

inline AssetLoadAwaiter operator co_await(std::shared_ptr<AssetLoadOperation> op) {
    return AssetLoadAwaiter{std::move(op)};
}

}  // namespace Engine
