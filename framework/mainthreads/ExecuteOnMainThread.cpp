#include "framework/mainthreads/ExecuteOnMainThread.h"

#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/Tasks.h"
#include "framework/mainthreads/MainThreadQueue.h"

namespace Keltra::MainThreads {

struct ExecuteOnMainThread::State {
    // An action that never ran (its queue went with the host) must not leave its handler subscribed.
    ~State() { MainThreadQueue::RemoveApplicationExiting(exitToken); }
    Engine::CancellationSource cancellationTokenSource;
    int exitToken = 0;
};

ExecuteOnMainThread::ExecuteOnMainThread(std::function<void()> actionToExecute)
    : state_(std::make_shared<State>()) {
    std::weak_ptr<State> weak = state_;
    state_->exitToken = MainThreadQueue::AddApplicationExiting([weak] {
        if (auto s = weak.lock()) s->cancellationTokenSource.Cancel();
    });
    MainThreadQueue::Enqueue([state = state_, action = std::move(actionToExecute)] {
        // The waiter is released even when the action throws; the queue then discards the exception.
        struct Release {
            State& s;
            ~Release() {
                MainThreadQueue::RemoveApplicationExiting(s.exitToken);
                s.cancellationTokenSource.Cancel();
            }
        } release{*state};
        action();
    });
}

Engine::Task<void> ExecuteOnMainThread::WaitUntilDone() const {
    return Engine::Tasks::Run([state = state_] {
        const Engine::CancellationToken token = state->cancellationTokenSource.Token();
        while (Engine::Tasks::Delay(1000, token)) {
        }
    });
}

void ExecuteOnMainThread::CancelToken() const {
    state_->cancellationTokenSource.Cancel();
}

}  // namespace Keltra::MainThreads
