/*
 * Tests the shared Clock in its two modes, together with the Tasks whose delays depend on it. In
 * stepped mode time moves when a frame advances it or when the main thread waits on a task, so
 * completion can be pinned to an exact frame or time. In windowed mode real time follows the
 * steady clock, and the checks use bounds instead. The fixtures set the mode and shut the task
 * pool down after a test.
 */
#include "engine/tasks/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/tasks/CancellationSource.h"
#include "engine/tasks/Tasks.h"
#include "tests/engine/tasks/ClockFixtures.h"

namespace Engine::Testing {
namespace {

using Seconds = std::chrono::duration<double>;

// One frame length and the first frame at which a delay of 1 s must be complete. With 0.3 s, three
// frames reach only 0.9 s, so the fourth, at 1.2 s, completes it.
struct FrameCase {
    double dt;
    int expectedFrame;
};

// GoogleTest finds this by its name and argument type and uses it to print the parameter in
// failure messages.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << "dt " << c.dt << " s";
}

class StepSliceTest : public SteppedClockTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(StepSliceTest, WorkerDelayCompletesInTheSameFrameEveryRun) {
    const FrameCase c = GetParam();
    for (int run = 0; run < 5; ++run) {
        // Starts time from zero again, since frames are counted from the start of the run.
        Clock::Instance().Reset();
        const auto wallStart = std::chrono::steady_clock::now();
        Task<bool> delay = Tasks::Run([] { return Tasks::Delay(1000); });
        int completedAt = -1;
        for (int frame = 1; frame <= 200 && completedAt < 0; ++frame) {
            Frame(c.dt);
            if (delay.IsCompleted()) {
                completedAt = frame;
            }
        }
        EXPECT_EQ(completedAt, c.expectedFrame) << "run " << run;
        EXPECT_TRUE(delay.Get());
        // Stepped time must not sleep: a sanity bound, far below the second being simulated.
        EXPECT_LT(Seconds(std::chrono::steady_clock::now() - wallStart).count(), 0.5) << "run " << run;
    }
}

// Ten additions of the double 0.1 give 0.9999999999999999, yet that case expects frame 10, so the
// clock must not let such rounding cost an extra frame.
INSTANTIATE_TEST_SUITE_P(FrameSlices, StepSliceTest,
                         ::testing::Values(FrameCase{1.0 / 60.0, 60}, FrameCase{0.1, 10}, FrameCase{0.25, 4},
                                           FrameCase{0.3, 4}, FrameCase{1.0, 1}),
                         [](const auto& info) {
                             // Test names may not contain a dot, so the length is rounded to whole
                             // milliseconds: 1/60 s becomes "Dt17ms".
                             return "Dt" + std::to_string(std::lround(info.param.dt * 1000)) + "ms";
                         });

TEST_F(SteppedClockTest, DueWorkerFinishesItsWholeStepBeforeSettleReturns) {
    std::atomic<int> loops{0};
    std::atomic<bool> childRan{false};
    Task<void> looping = Tasks::Run([&] {
        while (loops.load() < 10 && Tasks::Delay(100)) {
            ++loops;
        }
    });
    Task<void> spawning = Tasks::Run([&] {
        Tasks::Delay(100);
        Tasks::Run([&] { childRan = true; });
    });

    Frame(0.05);
    EXPECT_EQ(loops.load(), 0);
    EXPECT_FALSE(childRan.load());

    Frame(0.05);
    EXPECT_EQ(loops.load(), 1);
    EXPECT_TRUE(childRan.load()) << "work queued by a woken worker belongs to the same frame";

    Frame(1.0);
    EXPECT_EQ(loops.load(), 2) << "a delay counts from the moment it starts, so a long frame wakes it once";

    // The long frame woke the loop at 1.1 s, so its next delay is due at 1.2 s. Eight frames then
    // take time to 1.9 s with one pass each, and 2 + 8 gives 10.
    for (int i = 0; i < 8; ++i) {
        Frame(0.1);
    }
    EXPECT_EQ(loops.load(), 10);
    EXPECT_TRUE(looping.IsCompleted());
}

TEST_F(SteppedClockTest, MainThreadWaitJumpsToTheDeadline) {
    Task<int> task = Tasks::Run([] {
        Tasks::Delay(3000);
        return 7;
    });
    // No frame is run here: waiting on the main thread moves stepped time itself, by the 3000 ms
    // the worker needs.
    EXPECT_EQ(task.Get(), 7);
    EXPECT_DOUBLE_EQ(Now(), 3.0);
}

// Deadlines fall at 0.5 s for the inner task, 1.0 s for side and 0.5 + 2.5 = 3.0 s for nested. A
// single jump to the end would make side see 3.0 instead of 1.0.
TEST_F(SteppedClockTest, MainThreadWaitStepsThroughEveryEarlierDeadline) {
    std::atomic<double> sideSawAt{-1};
    Task<void> side = Tasks::Run([&] {
        Tasks::Delay(1000);
        sideSawAt = Clock::Instance().Now();
    });
    Task<double> nested = Tasks::Run([] {
        Tasks::Run([] { Tasks::Delay(500); }).Wait();
        Tasks::Delay(2500);
        return Clock::Instance().Now();
    });

    EXPECT_DOUBLE_EQ(nested.Get(), 3.0);
    EXPECT_DOUBLE_EQ(Now(), 3.0);
    EXPECT_TRUE(side.IsCompleted());
    EXPECT_DOUBLE_EQ(sideSawAt.load(), 1.0);
}

TEST_F(SteppedClockTest, GameTimelineWaitsOnlyForGameTime) {
    Task<bool> game = Tasks::Run([] { return Tasks::Delay(500, {}, TimeBase::Game); });
    Task<bool> real = Tasks::Run([] { return Tasks::Delay(500, {}, TimeBase::Real); });

    for (int i = 0; i < 3; ++i) {
        Frame(1.0);
        // A paused game still feeds its scale times the frame, which rounds to no time at all.
        Clock::Instance().AdvanceGame(1.4e-45);
        // Frame settled the workers before game time was advanced, so they are settled again to
        // catch a game delay that wrongly became due.
        Clock::Instance().SettleDueWorkers();
    }
    EXPECT_TRUE(real.IsCompleted());
    EXPECT_FALSE(game.IsCompleted());
    EXPECT_EQ(Clock::Instance().GameNow(), 0.0);

    Clock::Instance().AdvanceGame(0.25);
    Clock::Instance().SettleDueWorkers();
    EXPECT_FALSE(game.IsCompleted());

    // The two quarter seconds add up to the 500 ms delay, so the game task ends here and not one
    // step earlier.
    Clock::Instance().AdvanceGame(0.25);
    Clock::Instance().SettleDueWorkers();
    ASSERT_TRUE(game.IsCompleted());
    EXPECT_TRUE(game.Get());
}

TEST_F(SteppedClockTest, NextDeadlineReportsTheEarliestFutureRealDeadline) {
    Tasks::Run([] { Tasks::Delay(700); });
    Tasks::Run([] { Tasks::Delay(300); });
    Tasks::Run([] { Tasks::Delay(100, {}, TimeBase::Game); });
    // Time does not move here; this lets the workers reach their delays before the deadlines are
    // queried.
    Clock::Instance().SettleDueWorkers();

    double next = 0;
    ASSERT_TRUE(Clock::Instance().NextDeadline(next));
    // The game delay of 100 ms is earlier but runs on the other timeline, so the answer is 0.3.
    EXPECT_DOUBLE_EQ(next, 0.3);
    Frame(0.5);
    ASSERT_TRUE(Clock::Instance().NextDeadline(next));
    EXPECT_DOUBLE_EQ(next, 0.7);
    Frame(0.5);
    // At 1.0 s both real delays are over; the game delay still waits but does not count.
    EXPECT_FALSE(Clock::Instance().NextDeadline(next));
}

TEST_F(SteppedClockTest, TimeMovesOnlyByStepsAndResetReturnsToZero) {
    Clock& clock = Clock::Instance();
    EXPECT_EQ(clock.Now(), 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(clock.Now(), 0.0);
    clock.Advance(0.5);
    clock.AdvanceGame(0.25);
    // Negative steps are ignored on both timelines, so the values stay at 0.5 and 0.25.
    clock.Advance(-1.0);
    clock.AdvanceGame(-1.0);
    EXPECT_DOUBLE_EQ(clock.Now(), 0.5);
    EXPECT_DOUBLE_EQ(clock.GameNow(), 0.25);

    clock.SetStepped(false);
    EXPECT_GE(clock.Now(), 0.5) << "leaving stepped mode never turns real time back";
    clock.SetStepped(true);

    clock.Reset();
    EXPECT_EQ(clock.Now(), 0.0);
    EXPECT_EQ(clock.GameNow(), 0.0);
}

TEST_F(SteppedClockTest, FrameCallsFromAWorkerAreRefused) {
    // The exception is thrown on the worker and reaches the test through Get. The clock must also
    // still read 0 afterwards, so a refused call has no effect.
    EXPECT_THROW(Tasks::Run([] { Clock::Instance().Advance(1.0); }).Get(), std::logic_error);
    EXPECT_THROW(Tasks::Run([] { Clock::Instance().SettleDueWorkers(); }).Get(), std::logic_error);
    EXPECT_EQ(Now(), 0.0);
}

TEST_F(WindowedClockTest, RealTimeFollowsTheSteadyClockAndAdvanceIsIgnored) {
    Clock& clock = Clock::Instance();
    const double before = clock.Now();
    clock.Advance(100.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double after = clock.Now();
    // The bound is a little under the 10 ms slept, to leave room for rounding in the clock
    // readings.
    EXPECT_GE(after - before, 0.009);
    EXPECT_LT(after, 100.0);
    clock.AdvanceGame(0.5);
    EXPECT_DOUBLE_EQ(clock.GameNow(), 0.5);
}

TEST_F(WindowedClockTest, WaitOnAnotherThreadEndsAtItsDeadlineOrItsCancellation) {
    Clock& clock = Clock::Instance();
    std::atomic<int> result{-1};
    // WaitUntil returns true when the deadline is reached and false when cancelled; result starts
    // at -1 so that an outcome never stored would show.
    std::thread timed([&] { result = clock.WaitUntil(clock.Now() + 0.02, TimeBase::Real, nullptr) ? 1 : 0; });
    timed.join();
    EXPECT_EQ(result.load(), 1);

    CancellationSource source;
    const CancellationToken token = source.Token();
    std::thread forever([&] {
        // An infinite deadline never arrives, so only the cancellation can end this wait.
        result = clock.WaitUntil(std::numeric_limits<double>::infinity(), TimeBase::Real, &token) ? 1 : 0;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    source.Cancel();
    forever.join();
    EXPECT_EQ(result.load(), 0);
}

}  // namespace
}  // namespace Engine::Testing
