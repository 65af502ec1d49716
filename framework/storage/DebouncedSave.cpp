/*
 * Runs a store's delayed saves on one worker at a time. Request and Run share three flags under
 * the owner's lock: whether a worker is active, whether its pass has collected, and whether
 * another pass is due. Flush cuts the delay short, then waits like Wait.
 */
#include "framework/storage/DebouncedSave.h"

#include "engine/storage/WriteBehind.h"
#include "engine/tasks/Clock.h"
#include "engine/tasks/Tasks.h"

namespace Keltra::Storage {

DebouncedSave::DebouncedSave(std::mutex& ownerLock, std::function<int()> delayMs, Collect collect,
                             std::function<void(const std::exception&)> onError)
    : lock_(ownerLock),
      delayMs_(std::move(delayMs)),
      collect_(std::move(collect)),
      onError_(std::move(onError)) {}

void DebouncedSave::Request() {
    if (isSaving_) {
        // Before collection the running pass will still pick the change up; after it, another pass
        // is needed.
        if (collected_) saveAgain_ = true;
        return;
    }
    isSaving_ = true;
    collected_ = false;
    saveAgain_ = false;
    // A fresh source per worker, so an earlier Flush does not cut this delay short.
    skipDelay_ = std::make_shared<Engine::CancellationSource>();
    task_ = Engine::Tasks::Run([this] { Run(); });
}

void DebouncedSave::Run() {
    Engine::CancellationToken token;
    {
        std::lock_guard lock(lock_);
        token = skipDelay_->Token();
    }
    while (true) {
        {
            std::lock_guard lock(lock_);
            saveAgain_ = false;
            collected_ = false;
        }
        Engine::Tasks::Delay(delayMs_(), token);
        try {
            std::function<void()> write, hook;
            {
                std::lock_guard lock(lock_);
                write = collect_();
                collected_ = true;
                hook = afterCollectHook;
            }
            // Called outside the lock, so the hook may take it, for example to make a change and
            // call Request.
            if (hook) hook();
            if (write && Engine::Clock::Instance().IsStepped()) {
                // The stepped frame waits for this worker, not for the file's trip to the device.
                Engine::WriteBehind::Post([write = std::move(write), onError = onError_] {
                    // Runs after the outer try may have been left, so errors are caught here. The
                    // job holds its own copy of onError and does not use this object.
                    try {
                        write();
                    } catch (const std::exception& e) {
                        onError(e);
                    }
                });
            } else if (write) {
                write();
            }
        } catch (const std::exception& e) {
            onError_(e);
        }
        // Checking the flag and ending the worker under one lock leaves no gap: a request either
        // sets saveAgain_ before this check or finds isSaving_ false and starts a new worker.
        std::lock_guard lock(lock_);
        if (!saveAgain_) {
            isSaving_ = false;
            return;
        }
    }
}

void DebouncedSave::Wait() {
    Engine::Task<> task;
    {
        std::lock_guard lock(lock_);
        task = task_;
    }
    // Waits without the lock, because the worker needs it to finish. Draining comes second, since
    // the worker may post its write just before it ends.
    task.Wait();
    Engine::WriteBehind::Drain();
}

void DebouncedSave::Flush() {
    std::shared_ptr<Engine::CancellationSource> skip;
    {
        std::lock_guard lock(lock_);
        skip = isSaving_ ? skipDelay_ : nullptr;
    }
    if (!skip) {
        // A finished worker may still have a write in the queue.
        Engine::WriteBehind::Drain();
        return;
    }
    skip->Cancel();
    Wait();
}

void DebouncedSave::ResetLocked() {
    task_ = {};
    isSaving_ = collected_ = saveAgain_ = false;
    afterCollectHook = nullptr;
}

}  // namespace Keltra::Storage
