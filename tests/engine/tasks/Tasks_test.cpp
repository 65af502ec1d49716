/*
 * Runs work on the pool through Tasks::Run and checks how delays, cancellation, exceptions and
 * shutdown come out of the returned task. Delay gives true when its time has passed and false when
 * it is cut short by a token or a shutdown. Stepped cases control time with Frame, while windowed
 * cases use the real clock to show the same waits end without help. Shutdown and process exit come
 * last: they must end waits that have no time limit before the workers can be joined.
 */
#include "engine/tasks/Tasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tasks/CancellationSource.h"
#include "tests/engine/tasks/ClockFixtures.h"

namespace Engine::Testing {
namespace {

using Seconds = std::chrono::duration<double>;

struct CancelCase {
    const char* name;
    int ms;
    TimeBase base;
    bool cancelBeforeStart;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class DelayCancelTest : public SteppedClockTest, public ::testing::WithParamInterface<CancelCase> {};

// Cancels either before the task is created or while it waits. Both ways must end in false with
// the clock standing still.
TEST_P(DelayCancelTest, CancellingWakesTheDelayAtOnceWithFalse) {
    const CancelCase c = GetParam();
    CancellationSource source;
    if (c.cancelBeforeStart) {
        source.Cancel();
    }
    // The case and the token are copied into the task, so the worker doesn't depend on the locals
    // of this test.
    Task<bool> delay = Tasks::Run([c, token = source.Token()] { return Tasks::Delay(c.ms, token, c.base); });
    // One short frame lets the worker reach its wait; 1/60 s is far below the 10 s delays.
    Frame(1.0 / 60.0);
    const double before = Now();
    if (!c.cancelBeforeStart) {
        EXPECT_FALSE(delay.IsCompleted());
        source.Cancel();
        // Lets the woken worker finish without moving the clock, so the completion below can only
        // come from the cancel.
        Clock::Instance().SettleDueWorkers();
    }
    EXPECT_TRUE(delay.IsCompleted()) << "no time had to pass";
    EXPECT_FALSE(delay.Get());
    EXPECT_EQ(Now(), before);
}

// A delay of -1 has no time limit, so only the token can end it. The zero case shows that a
// cancelled token wins over a delay that is already due: it gives false, where a plain zero delay
// gives true.
INSTANTIATE_TEST_SUITE_P(Waits, DelayCancelTest,
                         ::testing::Values(CancelCase{"Real", 10000, TimeBase::Real, false},
                                           CancelCase{"Game", 10000, TimeBase::Game, false},
                                           CancelCase{"Unbounded", -1, TimeBase::Real, false},
                                           CancelCase{"AlreadyCancelled", 10000, TimeBase::Real, true},
                                           CancelCase{"AlreadyCancelledZero", 0, TimeBase::Real, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SteppedClockTest, ZeroDelayCompletesAndNegativeDelayIsRefused) {
    EXPECT_TRUE(Tasks::Run([] { return Tasks::Delay(0); }).Get());
    // -1 means no limit, so -2 is the first refused value. The exception is thrown on the worker
    // and comes out of Get.
    EXPECT_THROW(Tasks::Run([] { return Tasks::Delay(-2); }).Get(), std::invalid_argument);
    EXPECT_EQ(Now(), 0.0);
}

TEST_F(SteppedClockTest, ExceptionsPropagateThroughGet) {
    Task<int> faultedValue = Tasks::Run([]() -> int { throw std::runtime_error("save failed"); });
    Task<void> faultedVoid = Tasks::Run([] {
        Tasks::Delay(200);
        throw std::logic_error("late failure");
    });
    Task<int> fine = Tasks::Run([] { return 42; });

    // Wait only waits and doesn't rethrow; the stored exception is left for Get.
    faultedValue.Wait();
    EXPECT_TRUE(faultedValue.IsFaulted());
    try {
        faultedValue.Get();
        ADD_FAILURE() << "Get must rethrow";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "save failed");
    }

    // The task is still in its 200 ms delay. No frame is run here, so that delay has to end while
    // Get waits.
    EXPECT_FALSE(faultedVoid.IsFaulted());
    EXPECT_THROW(faultedVoid.Get(), std::logic_error);
    EXPECT_TRUE(faultedVoid.IsFaulted());

    EXPECT_EQ(fine.Get(), 42);
    EXPECT_FALSE(fine.IsFaulted());
}

// A default-made task has no work behind it. Get can't produce an int and throws, while the void
// form has nothing to return and passes.
TEST_F(SteppedClockTest, EmptyTaskCountsAsCompleted) {
    Task<int> none;
    Task<void> noneVoid;
    EXPECT_FALSE(none.IsValid());
    EXPECT_TRUE(none.IsCompleted());
    EXPECT_FALSE(none.IsFaulted());
    EXPECT_THROW(none.Get(), std::logic_error);
    EXPECT_NO_THROW(noneVoid.Get());
}

TEST_F(SteppedClockTest, ManyConcurrentDelaysCompleteWithoutDeadlock) {
    constexpr int count = 100;
    std::vector<Task<int>> tasks;
    for (int i = 0; i < count; ++i) {
        // Each task returns its own index, so a result that reaches the wrong task shows up below.
        tasks.push_back(Tasks::Run([i] {
            Tasks::Delay(1000);
            return i;
        }));
    }
    // Sixty frames of 1/60 s make up the 1000 ms delay. The delays may not push the pool past its
    // thread limit.
    for (int frame = 0; frame < 60; ++frame) {
        Frame(1.0 / 60.0);
    }
    EXPECT_LE(WorkerPool::Instance().ThreadCount(), WorkerPool::MaxThreads);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(tasks[i].Get(), i);
    }
}

// The same load on the real clock, where no frame is stepped and the waits must end by themselves.
TEST_F(WindowedClockTest, ManyConcurrentDelaysCompleteWithoutDeadlock) {
    constexpr int count = 100;
    std::vector<Task<int>> tasks;
    for (int i = 0; i < count; ++i) {
        tasks.push_back(Tasks::Run([i] {
            Tasks::Delay(20);
            return i;
        }));
    }
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(tasks[i].Get(), i);
    }
}

TEST_F(WindowedClockTest, CancelledDelayEndsLongBeforeItsTime) {
    CancellationSource source;
    // Measured with the system's steady clock, so the limit below holds for real time whatever the
    // engine's clock says.
    const auto wallStart = std::chrono::steady_clock::now();
    Task<bool> delay = Tasks::Run([token = source.Token()] { return Tasks::Delay(60000, token); });
    // The handle is dropped, yet the work must still run, because nothing else cancels the 60 s
    // delay.
    Tasks::Run([&source] {
        Tasks::Delay(10);
        source.Cancel();
    });
    EXPECT_FALSE(delay.Get());
    EXPECT_LT(Seconds(std::chrono::steady_clock::now() - wallStart).count(), 30.0);
}

TEST_F(SteppedClockTest, ShutdownEndsEveryWaitAndAbandonsQueuedWork) {
    // More unbounded waits than the pool has threads: the rest stay queued behind them.
    constexpr int count = WorkerPool::MaxThreads + 6;
    std::vector<Task<bool>> tasks;
    for (int i = 0; i < count; ++i) {
        tasks.push_back(Tasks::Run([] { return Tasks::Delay(-1); }));
    }
    // Brings the workers into their waits before the shutdown, so exactly MaxThreads tasks are
    // running and 6 are queued.
    Clock::Instance().SettleDueWorkers();
    EXPECT_EQ(WorkerPool::Instance().ThreadCount(), WorkerPool::MaxThreads);

    Tasks::Shutdown();

    EXPECT_EQ(WorkerPool::Instance().ThreadCount(), 0);
    int endedByShutdown = 0;
    int abandoned = 0;
    for (const Task<bool>& task : tasks) {
        ASSERT_TRUE(task.IsCompleted());
        // Work that had started returns false from its delay. Work that was still queued never ran
        // and holds a runtime_error instead, so no caller is left waiting on either.
        if (task.IsFaulted()) {
            EXPECT_THROW(task.Get(), std::runtime_error);
            ++abandoned;
        } else {
            EXPECT_FALSE(task.Get());
            ++endedByShutdown;
        }
    }
    EXPECT_EQ(endedByShutdown, WorkerPool::MaxThreads);
    EXPECT_EQ(abandoned, 6);

    EXPECT_EQ(Tasks::Run([] { return 5; }).Get(), 5) << "the pool starts again after a shutdown";
}

TEST(WorkerPoolExitTest, ProcessExitEndsWaitsAndJoinsTheWorkers) {
    // This style runs the test binary afresh for the child process, which then doesn't inherit the
    // threads state of earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits while two workers sit in long waits. If exit didn't end those waits, joining
    // would hang. Code 3 means that the pool was empty when the handler looked, and code 4 that
    // threads were left.
    EXPECT_EXIT(
        {
            // Registered before the pool exists, so it runs after the pool's own exit handler.
            std::atexit([] {
                if (WorkerPool::Instance().ThreadCount() != 0) {
                    // _Exit ends the process at once with this code and runs no further exit
                    // handlers.
                    std::_Exit(4);
                }
            });
            Tasks::Run([] { Tasks::Delay(-1); });
            Tasks::Run([] { Tasks::Delay(600000); });
            Tasks::Run([] {}).Wait();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace Engine::Testing
