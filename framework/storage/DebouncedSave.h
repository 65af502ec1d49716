#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/Task.h"

namespace Keltra::Storage {

// One save at a time for a store whose records sit behind the owner's lock. A request starts a worker that
// waits the delay (cut short by Flush), collects the records under the lock and writes them outside it; a
// change made after the records were collected runs another pass, so nothing is lost while a write is under
// way. Under the stepped clock the write goes to the write-behind thread, in order, so a frame never waits
// for the device; Wait and Flush wait for it too.
class DebouncedSave {
public:
    // Runs under the owner's lock; returns the write, which runs outside it.
    using Collect = std::function<std::function<void()>()>;

    DebouncedSave(std::mutex& ownerLock, std::function<int()> delayMs, Collect collect,
                  std::function<void(const std::exception&)> onError);

    // With the owner's lock held.
    void Request();
    bool saving() const { return isSaving_; }
    // Forgets a finished save (tests); with the owner's lock held, after Wait.
    void ResetLocked();
    // Told once the records of a pass are collected (tests); set with the owner's lock held.
    std::function<void()> afterCollectHook;

    // Without the owner's lock.
    void Wait();
    // Writes a pending save at once (pause and quit) and waits for it.
    void Flush();

private:
    void Run();

    std::mutex& lock_;
    std::function<int()> delayMs_;
    Collect collect_;
    std::function<void(const std::exception&)> onError_;
    bool isSaving_ = false;
    bool collected_ = false;
    bool saveAgain_ = false;
    Engine::Task<> task_;
    std::shared_ptr<Engine::CancellationSource> skipDelay_;
};

}  // namespace Keltra::Storage
