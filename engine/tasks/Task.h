#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/tasks/Clock.h"

namespace Engine {

namespace Detail {

struct TaskStateBase {
    std::atomic<bool> completed{false};
    std::exception_ptr error;

    void Complete(std::exception_ptr failure) {
        error = std::move(failure);
        completed.store(true);
        Clock::Instance().Notify();
    }
};

template <typename T>
struct TaskState : TaskStateBase {
    std::optional<T> value;
};

template <>
struct TaskState<void> : TaskStateBase {};

}  // namespace Detail

// Handle to work running on the worker pool; copies share the same task. An empty handle counts as
// completed.
template <typename T = void>
class Task {
public:
    Task() = default;
    explicit Task(std::shared_ptr<Detail::TaskState<T>> state) : state(std::move(state)) {}

    bool IsValid() const { return state != nullptr; }
    bool IsCompleted() const { return state == nullptr || state->completed.load(); }
    bool IsFaulted() const { return state != nullptr && state->completed.load() && state->error != nullptr; }

    // Blocks until the task is done; on the main thread of a stepped clock this moves the clock along to
    // the deadlines the task waits for (Clock::WaitUntilSet). Never throws the task's exception.
    void Wait() const {
        if (state != nullptr) {
            Clock::Instance().WaitUntilSet(state->completed);
        }
    }

    // Waits, then returns the result or rethrows the exception the task ended with.
    T Get() const {
        if (state == nullptr) {
            if constexpr (std::is_void_v<T>) {
                return;
            } else {
                throw std::logic_error("Task::Get on an empty task");
            }
        }
        Wait();
        if (!state->completed.load()) {
            throw std::runtime_error("the worker pool shut down while waiting for a task");
        }
        if (state->error != nullptr) {
            std::rethrow_exception(state->error);
        }
        if constexpr (!std::is_void_v<T>) {
            return *state->value;
        }
    }

private:
    std::shared_ptr<Detail::TaskState<T>> state;
};

}  // namespace Engine
