/*
 * A deque behind one mutex; items are moved in and out, and taking from an empty queue returns
 * false at once and leaves the output untouched.
 */
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace Engine {

// First-in first-out queue for any number of producer and consumer threads.
template <typename T>
class ConcurrentQueue {
public:
    void Enqueue(T item) {
        std::lock_guard lock(mutex);
        items.push_back(std::move(item));
    }

    bool TryDequeue(T& out) {
        std::lock_guard lock(mutex);
        if (items.empty()) {
            return false;
        }
        out = std::move(items.front());
        items.pop_front();
        return true;
    }

    std::size_t Count() const {
        std::lock_guard lock(mutex);
        return items.size();
    }

    void Clear() {
        // Swapped out so the items are destroyed after the lock is released; a destructor that
        // uses this queue would otherwise deadlock.
        std::deque<T> dropped;
        {
            std::lock_guard lock(mutex);
            dropped.swap(items);
        }
    }

private:
    mutable std::mutex mutex;
    std::deque<T> items;
};

}  // namespace Engine
