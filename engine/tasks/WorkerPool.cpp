#include "engine/tasks/WorkerPool.h"

#include <cstdlib>
#include <stdexcept>

#include "engine/tasks/Clock.h"

namespace Engine {

namespace {

thread_local bool onPoolThread = false;

}  // namespace

WorkerPool& WorkerPool::Instance() {
    // Never destroyed, so statics that outlive it can still hand it work (which is abandoned once the
    // process is exiting); its threads are joined by the exit handler below, before static destruction
    // of anything created earlier than the pool.
    static WorkerPool* instance = [] {
        Clock::Instance();
        auto* pool = new WorkerPool();
        std::atexit([] { Instance().Close(); });
        return pool;
    }();
    return *instance;
}

bool WorkerPool::IsWorkerThread() {
    return onPoolThread;
}

void WorkerPool::Enqueue(std::function<void()> work, std::function<void()> abandon) {
    {
        std::lock_guard lock(mutex);
        if (!stopping && !closed) {
            queue.push_back(Job{std::move(work), std::move(abandon)});
            Clock& clock = Clock::Instance();
            clock.JobQueued();
            if (idleThreads < static_cast<int>(queue.size()) &&
                static_cast<int>(threads.size()) < MaxThreads) {
                ++idleThreads;
                clock.ThreadAdded();
                try {
                    threads.emplace_back([this] { WorkerLoop(); });
                } catch (...) {
                    --idleThreads;
                    clock.ThreadRemoved();
                    if (threads.empty()) {
                        queue.pop_back();
                        clock.JobsDropped(1);
                        throw;
                    }
                }
            }
            workAvailable.notify_one();
            return;
        }
    }
    if (abandon) {
        abandon();
    }
}

void WorkerPool::WorkerLoop() {
    onPoolThread = true;
    Clock& clock = Clock::Instance();
    std::unique_lock lock(mutex);
    for (;;) {
        workAvailable.wait(lock, [this] { return stopping || !queue.empty(); });
        if (stopping) {
            --idleThreads;
            clock.ThreadRemoved();
            return;
        }
        Job job = std::move(queue.front());
        queue.pop_front();
        --idleThreads;
        clock.JobStarted();
        lock.unlock();
        try {
            job.work();
        } catch (...) {
            // Bare work has nobody to report to; tasks catch their own exceptions.
        }
        job = Job{};
        lock.lock();
        ++idleThreads;
        clock.JobFinished();
    }
}

void WorkerPool::Shutdown() {
    if (IsWorkerThread()) {
        throw std::logic_error("WorkerPool::Shutdown must not run on a pool worker");
    }
    std::lock_guard serial(shutdownMutex);
    Clock& clock = Clock::Instance();
    std::vector<std::thread> joining;
    {
        std::lock_guard lock(mutex);
        stopping = true;
        joining.swap(threads);
        workAvailable.notify_all();
    }
    clock.SetAbortWorkerWaits(true);
    for (std::thread& thread : joining) {
        thread.join();
    }
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex);
        dropped.swap(queue);
        clock.JobsDropped(static_cast<int>(dropped.size()));
        clock.SetAbortWorkerWaits(false);
        stopping = false;
    }
    for (Job& job : dropped) {
        if (job.abandon) {
            job.abandon();
        }
    }
}

void WorkerPool::Close() {
    {
        std::lock_guard lock(mutex);
        closed = true;
    }
    // A worker that ends the process cannot join itself; the process ends around it.
    if (!IsWorkerThread()) {
        Shutdown();
    }
}

int WorkerPool::ThreadCount() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(threads.size());
}

}  // namespace Engine
