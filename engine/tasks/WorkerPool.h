#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

// The process-wide pool that runs worker tasks. Threads are added on demand, up to MaxThreads, whenever
// queued work outnumbers the idle threads, so many tasks sleeping in Delay at once never starve the queue.
// Past the cap, work waits in the queue until a thread frees up.
class WorkerPool {
public:
    static constexpr int MaxThreads = 64;

    static WorkerPool& Instance();
    static bool IsWorkerThread();

    // Queues work. abandon runs instead (on the calling thread, or the one shutting the pool down) when
    // the work will never run because the pool is shutting down.
    void Enqueue(std::function<void()> work, std::function<void()> abandon = {});

    // Wakes every clock wait of the workers (they return false), lets running work finish, joins every
    // thread and abandons work that never started. The pool starts afresh on the next Enqueue.
    // Work must end once its waits return false; a loop that ignores that keeps the shutdown waiting.
    void Shutdown();

    int ThreadCount() const;

private:
    struct Job {
        std::function<void()> work;
        std::function<void()> abandon;
    };

    WorkerPool() = default;
    void WorkerLoop();
    void Close();

    std::mutex shutdownMutex;
    mutable std::mutex mutex;
    std::condition_variable workAvailable;
    std::deque<Job> queue;
    std::vector<std::thread> threads;
    int idleThreads = 0;
    bool stopping = false;
    bool closed = false;
};

}  // namespace Engine
