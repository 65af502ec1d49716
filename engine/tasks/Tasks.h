#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/tasks/CancellationToken.h"
#include "engine/tasks/Clock.h"
#include "engine/tasks/Task.h"
#include "engine/tasks/WorkerPool.h"

namespace Engine::Tasks {

// Runs work on the worker pool. The returned task holds its result, or the exception it threw.
template <typename F>
auto Run(F&& work) -> Task<std::invoke_result_t<std::decay_t<F>&>> {
    using Result = std::invoke_result_t<std::decay_t<F>&>;
    auto state = std::make_shared<Detail::TaskState<Result>>();
    WorkerPool::Instance().Enqueue(
        [state, work = std::forward<F>(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                } else {
                    state->value.emplace(work());
                }
            } catch (...) {
                state->Complete(std::current_exception());
                return;
            }
            state->Complete(nullptr);
        },
        [state] {
            state->Complete(
                std::make_exception_ptr(std::runtime_error("the worker pool shut down before the task ran")));
        });
    return Task<Result>(state);
}

// Blocks the calling worker for ms milliseconds of the chosen timeline. Returns false, at once, when the
// token is or becomes cancelled, or when the pool shuts down. ms = -1 waits for the token alone.
// Meant for workers: on the main thread of a stepped clock nothing would move time while it blocks (run
// the delay in a task and Wait on it instead, which moves the clock along).
bool Delay(int ms, const CancellationToken& token = {}, TimeBase base = TimeBase::Real);

// Joins every pool thread (see WorkerPool::Shutdown). The pool starts again on the next Run.
void Shutdown();

}  // namespace Engine::Tasks
