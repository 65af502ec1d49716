/*
 * Carries the outcome of one catalogue read to the routines waiting for it. Complete only sets
 * flags; a suspended routine is parked on a predicate that polls them.
 */
#pragma once

#include <coroutine>
#include <memory>

#include "engine/core/Routine.h"

namespace Engine {

// The catalogue's start-up. A routine can co_await it and gets whether the catalogue was read.
class AssetInitOperation {
public:
    bool isDone() const { return done_; }
    bool succeeded() const { return succeeded_; }

    void Complete(bool succeeded) {
        succeeded_ = succeeded;
        done_ = true;
    }

private:
    bool done_ = false;
    bool succeeded_ = false;
};

struct AssetInitAwaiter {
    std::shared_ptr<AssetInitOperation> op;
    // A null operation counts as finished, and await_resume then gives false.
    bool await_ready() const { return !op || op->isDone(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        // The predicate holds its own reference to the operation.
        detail::SuspendRoutine(h, WaitKind::Predicate, 0, [op = op] { return op->isDone(); });
    }
    bool await_resume() const { return op && op->succeeded(); }
};

inline AssetInitAwaiter operator co_await(std::shared_ptr<AssetInitOperation> op) {
    return AssetInitAwaiter{std::move(op)};
}

}  // namespace Engine
