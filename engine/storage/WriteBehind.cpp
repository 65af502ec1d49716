/*
 * Runs posted writes one at a time, in order, on a background thread started by the first of them.
 * The counters posted_ and done_ let a drain wait for just the writes handed over before it began.
 * While disabled, Post runs the write on the calling thread instead.
 */
#include "engine/storage/WriteBehind.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace Engine {

namespace {

thread_local bool onWriterThread = false;
std::atomic<bool> enabled{true};

// Never destroyed, so a save handed over while statics go still finds it; the exit handler drains it first,
// before the statics the writes touch are destroyed (they were made before the first write).
class Writer {
public:
    static Writer& Instance() {
        static Writer* writer = [] {
            auto* w = new Writer;
            std::atexit([] { Instance().DrainAll(); });
            return w;
        }();
        return *writer;
    }
    void Post(std::function<void()> write) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(write));
        ++posted_;
        if (!started_) {
            started_ = true;
            std::thread([this] { Run(); }).detach();
        }
        // The writer and the drains wait on the same condition, so waking only one could miss the
        // writer.
        changed_.notify_all();
    }
    void DrainAll() {
        // A write that drains would wait for itself, as done_ rises only after it returns.
        if (onWriterThread) return;
        std::unique_lock lock(mutex_);
        // With 5 posted and 3 done this waits for 5; a sixth write posted meanwhile does not
        // prolong it.
        const std::uint64_t target = posted_;
        changed_.wait(lock, [&] { return done_ >= target; });
    }

private:
    void Run() {
        onWriterThread = true;
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [&] { return !queue_.empty(); });
            std::function<void()> write = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            try {
                write();
            } catch (...) {
            }
            // Destroys what the write captured before it counts as done, and outside the lock, as
            // those destructors may post again.
            write = nullptr;
            lock.lock();
            ++done_;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    std::uint64_t posted_ = 0, done_ = 0;
    bool started_ = false;
};

}  // namespace

void WriteBehind::Post(std::function<void()> write) {
    if (!enabled) {
        try {
            write();
        } catch (...) {
        }
        return;
    }
    Writer::Instance().Post(std::move(write));
}

void WriteBehind::SetEnabled(bool on) {
    enabled = on;
}

void WriteBehind::Drain() {
    Writer::Instance().DrainAll();
}

bool WriteBehind::IsWriterThread() {
    return onWriterThread;
}

}  // namespace Engine
