#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Engine {

namespace Detail {

struct CancellationState {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable callbackDone;
    std::vector<std::pair<std::size_t, std::function<void()>>> callbacks;
    std::size_t nextId = 1;
    std::size_t runningId = 0;
    std::thread::id runningThread;
};

}  // namespace Detail

// The reading side of a CancellationSource: cheap to copy, and a default token is never cancelled.
class CancellationToken {
public:
    CancellationToken() = default;

    bool IsCancellationRequested() const;
    bool CanBeCancelled() const { return state != nullptr; }

    // Runs callback on the cancelling thread when the source is cancelled, or at once on this thread when
    // it already is. Returns an id for Unregister (0 when it will never run later).
    std::size_t Register(std::function<void()> callback) const;
    // Removes a callback that has not run. If it is running on another thread right now, waits for it to
    // finish, so an owner that unregisters before it dies is never called afterwards.
    bool Unregister(std::size_t id) const;

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<Detail::CancellationState> state) : state(std::move(state)) {}

    std::shared_ptr<Detail::CancellationState> state;
};

}  // namespace Engine
