#include "framework/storage/DebouncedSave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/tasks/Clock.h"
#include "tests/support/TestRuntime.h"

namespace {

using Keltra::Storage::DebouncedSave;

// A store whose write blocks until the test lets it go, as a save stuck behind a slow device does. The
// bound only keeps a broken build from hanging the run: a frame that waited for the write would sit it out.
struct SlowStore {
    std::mutex lock;
    std::vector<int> records;
    std::mutex gate;
    std::condition_variable opened;
    bool open = false;
    bool finished = false;
    bool timedOut = false;
    std::vector<int> written;
    std::int64_t collectedAt = -1;

    DebouncedSave saver{lock, [] { return 100; },
                        [this] {
                            collectedAt = Engine::Clock::Instance().NowNanos();
                            return [this, copy = records] { Write(copy); };
                        },
                        [](const std::exception&) {}};

    void Write(const std::vector<int>& copy) {
        std::unique_lock g(gate);
        timedOut = !opened.wait_for(g, std::chrono::seconds(10), [this] { return open; });
        written = copy;
        finished = true;
    }
    void Change(int value) {
        std::lock_guard l(lock);
        records.push_back(value);
        saver.Request();
    }
    void Open() {
        std::lock_guard g(gate);
        open = true;
        opened.notify_all();
    }
    bool Finished() {
        std::lock_guard g(gate);
        return finished;
    }
};

class DebouncedSaveTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The game's own frame: nothing waits for the write-behind thread.
        runtime->frameStartHooks.clear();
    }
};

TEST_F(DebouncedSaveTest, FramesGoOnWhileASteppedSaveIsStillOnItsWayToDisk) {
    SlowStore store;
    store.Change(1);
    const std::int64_t requested = Engine::Clock::Instance().NowNanos();
    RunSeconds(0.1);
    // Collected on the frame its delay came due.
    EXPECT_GE(store.collectedAt - requested, 100'000'000);
    EXPECT_LT(store.collectedAt - requested, 100'000'000 + 16'666'667);
    Frames(120);
    EXPECT_FALSE(store.Finished());
    EXPECT_FALSE(store.saver.saving());

    // A change meanwhile is a new pass, written after the stuck one.
    store.Change(2);
    RunSeconds(0.2);
    EXPECT_FALSE(store.Finished());
    store.Open();
    store.saver.Flush();
    std::lock_guard g(store.gate);
    EXPECT_FALSE(store.timedOut);
    EXPECT_TRUE(store.finished);
    EXPECT_EQ(store.written, (std::vector<int>{1, 2}));
}

}  // namespace
