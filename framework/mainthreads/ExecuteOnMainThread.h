#pragma once
#include <functional>
#include <memory>

#include "engine/tasks/Task.h"

namespace Keltra::MainThreads {

// Runs one action through the main-thread queue and lets a worker wait for it:
//
//     ExecuteOnMainThread job([&] { result = ReadOnMainThread(); });
//     job.WaitUntilDone().Wait();
//
// The wait ends when the action has run (even if it threw) or when the application exits.
class ExecuteOnMainThread {
public:
    explicit ExecuteOnMainThread(std::function<void()> actionToExecute);

    Engine::Task<void> WaitUntilDone() const;
    void CancelToken() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace Keltra::MainThreads
