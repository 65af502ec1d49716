/*
 * Checks ConcurrentQueue first on one thread and then with four producers feeding one consumer.
 * Order is promised per producer: items from different threads may interleave, but those of one
 * thread arrive as they were added.
 */
#include "engine/tasks/ConcurrentQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace Engine {
namespace {

TEST(ConcurrentQueueTest, KeepsOrderCountsAndClears) {
    // unique_ptr can't be copied, so this also requires the queue to move items in and out.
    ConcurrentQueue<std::unique_ptr<int>> queue;
    std::unique_ptr<int> out;
    EXPECT_FALSE(queue.TryDequeue(out));
    for (int i = 0; i < 3; ++i) {
        queue.Enqueue(std::make_unique<int>(i));
    }
    EXPECT_EQ(queue.Count(), 3u);
    ASSERT_TRUE(queue.TryDequeue(out));
    EXPECT_EQ(*out, 0);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_FALSE(queue.TryDequeue(out));
}

TEST(ConcurrentQueueTest, ManyProducersLoseNothingAndKeepEachProducersOrder) {
    constexpr int producers = 4;
    constexpr int perProducer = 20000;
    ConcurrentQueue<std::pair<int, int>> queue;
    std::atomic<int> finishedProducers{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) {
                queue.Enqueue({p, i});
            }
            ++finishedProducers;
        });
    }
    // Holds the next number due from a producer, so a lost, repeated or swapped item breaks the
    // match.
    std::vector<int> nextExpected(producers, 0);
    int received = 0;
    bool ordered = true;
    for (;;) {
        // Read before draining: if all producers had finished by then, the drain below sees their
        // last items. Checked afterwards, items added between the drain and the check would be
        // missed.
        const bool allDone = finishedProducers.load() == producers;
        std::pair<int, int> item;
        while (queue.TryDequeue(item)) {
            ordered = ordered && item.second == nextExpected[item.first];
            nextExpected[item.first] = item.second + 1;
            ++received;
        }
        if (allDone) {
            break;
        }
        std::this_thread::yield();
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_TRUE(ordered);
    EXPECT_EQ(received, producers * perProducer);
    EXPECT_EQ(queue.Count(), 0u);
}

}  // namespace
}  // namespace Engine
