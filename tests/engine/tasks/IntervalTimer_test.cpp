/*
 * Drives an interval timer through a clock that tests step by hand, then once through real time.
 * In the stepped cases Frame(dt) moves time on by dt seconds, and the callback's count is read
 * straight after it, so expected counts follow from dividing elapsed time by the interval.
 * Intervals are in milliseconds while frames are in seconds. Counters are atomic because callbacks
 * run on pool threads, as the real-time case checks. Counters are also declared before the timers
 * that write to them, so they outlive those timers.
 */
#include "engine/tasks/IntervalTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "tests/engine/tasks/ClockFixtures.h"

namespace Engine::Testing {
namespace {

struct SliceCase {
    double dt;
    int frames;
};

// GoogleTest finds this by argument lookup and prints it for a failing case instead of the raw
// bytes of the struct.
void PrintTo(const SliceCase& c, std::ostream* os) {
    *os << c.frames << " frames of " << c.dt << " s";
}

class TimerSliceTest : public SteppedClockTest, public ::testing::WithParamInterface<SliceCase> {};

// The slices add up to one second, which holds four intervals of 250 ms. The count must not depend
// on where the frame edges fall.
TEST_P(TimerSliceTest, FiresOncePerIntervalHoweverTheSecondIsSliced) {
    std::atomic<int> fired{0};
    IntervalTimer timer(250, [&] { ++fired; });
    timer.Start();
    for (int i = 0; i < GetParam().frames; ++i) {
        Frame(GetParam().dt);
    }
    EXPECT_EQ(fired.load(), 4);
    EXPECT_TRUE(timer.IsRunning());
}

// One frame of 1.0 s spans four due times, so a single step has to fire four times. With 0.1 s
// frames the due time 0.25 s falls between two frames. Test names come from the frame count, so
// two cases must not share one.
INSTANTIATE_TEST_SUITE_P(Slices, TimerSliceTest,
                         ::testing::Values(SliceCase{1.0, 1}, SliceCase{0.1, 10}, SliceCase{1.0 / 60.0, 60}),
                         [](const auto& info) { return "Frames" + std::to_string(info.param.frames); });

TEST_F(SteppedClockTest, StopAndStartControlFiring) {
    std::atomic<int> fired{0};
    IntervalTimer timer(250, [&] { ++fired; });
    EXPECT_FALSE(timer.IsRunning());
    Frame(1.0);
    EXPECT_EQ(fired.load(), 0) << "a timer fires only once started";

    timer.Start();
    Frame(1.0);
    EXPECT_EQ(fired.load(), 4);
    // Half a second more holds two further intervals, taking the count from 4 to 6.
    Frame(0.5);
    EXPECT_EQ(fired.load(), 6);

    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    Frame(1.0);
    EXPECT_EQ(fired.load(), 6);

    timer.Start();
    // 200 ms after the restart is short of the interval, and the next 50 ms complete it.
    Frame(0.2);
    EXPECT_EQ(fired.load(), 6) << "a restart counts the interval from the new start";
    Frame(0.05);
    EXPECT_EQ(fired.load(), 7);
}

TEST_F(SteppedClockTest, NewIntervalRestartsTheCountFromNow) {
    std::atomic<int> fired{0};
    IntervalTimer timer(250, [&] { ++fired; });
    timer.Start();
    Frame(0.2);
    // Set at 0.2 s, the 100 ms interval is due at 0.3 s. The 200 ms already counted are dropped,
    // or the frame ending at 0.25 s would fire.
    timer.SetInterval(100);
    EXPECT_DOUBLE_EQ(timer.Interval(), 100);
    EXPECT_TRUE(timer.IsRunning());
    Frame(0.05);
    EXPECT_EQ(fired.load(), 0);
    Frame(0.05);
    EXPECT_EQ(fired.load(), 1);
    // Covers the due times 0.4 s and 0.5 s, so two more fires.
    Frame(0.2);
    EXPECT_EQ(fired.load(), 3);
}

TEST_F(SteppedClockTest, OneShotTimerFiresOnceAndStops) {
    std::atomic<int> fired{0};
    IntervalTimer timer(300, [&] { ++fired; });
    timer.SetAutoReset(false);
    timer.Start();
    // Two seconds hold six whole intervals of 300 ms, yet only the first may fire.
    Frame(2.0);
    EXPECT_EQ(fired.load(), 1);
    EXPECT_FALSE(timer.IsRunning());

    // A one-shot timer that has run out can be started again, and the one-shot setting stays in
    // force.
    timer.Start();
    Frame(0.3);
    EXPECT_EQ(fired.load(), 2);
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(SteppedClockTest, FailingCallbackKeepsTheTimerGoing) {
    std::atomic<int> fired{0};
    IntervalTimer timer(250, [&] {
        // Counted before the throw, so the four fires show that an exception neither ends the
        // timer nor escapes from the frame.
        ++fired;
        throw std::runtime_error("callback failed");
    });
    timer.Start();
    Frame(1.0);
    EXPECT_EQ(fired.load(), 4);
}

TEST_F(SteppedClockTest, DisposeIsFinalAndIdempotent) {
    std::atomic<int> fired{0};
    IntervalTimer timer(250, [&] { ++fired; });
    timer.Start();
    Frame(0.25);
    timer.Dispose();
    timer.Dispose();
    EXPECT_FALSE(timer.IsRunning());
    // Start after Dispose has no effect and raises no error, so the count stays at the one fire
    // from before.
    timer.Start();
    EXPECT_FALSE(timer.IsRunning());
    Frame(1.0);
    EXPECT_EQ(fired.load(), 1);
}

TEST_F(SteppedClockTest, DestroyingARunningTimerStopsItsCallbacks) {
    // The callback shares ownership of the counter, so its memory stays valid even if a callback
    // were to run after the timer is gone.
    auto fired = std::make_shared<std::atomic<int>>(0);
    {
        IntervalTimer timer(100, [fired] { ++*fired; });
        timer.Start();
        Frame(0.25);
    }
    Frame(1.0);
    EXPECT_EQ(fired->load(), 2);
}

TEST_F(SteppedClockTest, CallbackMayDisposeItsOwnTimer) {
    std::atomic<int> fired{0};
    std::unique_ptr<IntervalTimer> timer;
    // The callback reaches the timer through the outer pointer, which is filled before Start.
    // Dispose runs inside the callback here, so it must not wait for that same callback to end.
    timer = std::make_unique<IntervalTimer>(100, [&] {
        ++fired;
        timer->Dispose();
    });
    timer->Start();
    Frame(1.0);
    EXPECT_EQ(fired.load(), 1);
    EXPECT_FALSE(timer->IsRunning());
    timer.reset();
}

TEST_F(SteppedClockTest, IntervalMustBePositive) {
    // NaN needs its own case because every ordering comparison with it is false, so a test for ms
    // <= 0 alone would let it through.
    for (double ms :
         {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(IntervalTimer(ms, [] {}), std::invalid_argument) << ms;
    }
    IntervalTimer timer(10, [] {});
    // A refused interval leaves the old one of 10 ms in place.
    EXPECT_THROW(timer.SetInterval(0), std::invalid_argument);
    EXPECT_DOUBLE_EQ(timer.Interval(), 10);
}

TEST_F(WindowedClockTest, FiresOnAPoolThreadInRealTime) {
    std::atomic<int> fired{0};
    std::atomic<bool> onWorker{true};
    std::promise<void> thirdFire;
    IntervalTimer timer(5, [&] {
        // Once a fire happens off the pool the flag stays false, so a later good fire can't hide
        // it.
        onWorker = onWorker.load() && WorkerPool::IsWorkerThread();
        // Only the third fire sets the promise, since setting it twice would throw. Later fires
        // just count.
        if (++fired == 3) {
            thirdFire.set_value();
        }
    });
    timer.Start();
    // The 30 s are a limit for a hanging timer; three fires of 5 ms need far less.
    ASSERT_EQ(thirdFire.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    timer.Dispose();
    EXPECT_TRUE(onWorker.load());
}

}  // namespace
}  // namespace Engine::Testing
