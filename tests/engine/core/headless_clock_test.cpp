#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/tasks/Tasks.h"

using namespace Engine;

namespace {

// Runs a fresh headless runtime whose worker sleeps 1000 ms, and returns the frame that sees it done.
int FrameWhenDelayCompletes() {
    Runtime runtime;
    std::atomic<bool> done{false};
    runtime.Tick();
    auto task = Tasks::Run([&] {
        Tasks::Delay(1000);
        done = true;
    });
    for (int i = 0; i < 600; ++i) {
        runtime.Tick();
        if (done) return Time::frameCount();
    }
    return -1;
}

}  // namespace

TEST(HeadlessClock, WorkerDelayCompletesInTheSameFrameEveryRunWithoutWallTime) {
    auto start = std::chrono::steady_clock::now();
    int first = FrameWhenDelayCompletes();
    EXPECT_EQ(first, 61);  // queued after frame 1; one second is sixty frames of 1/60 s
    for (int run = 0; run < 4; ++run) EXPECT_EQ(FrameWhenDelayCompletes(), first);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(wall, 2.5);  // five simulated seconds must not take five real ones
}

TEST(HeadlessClock, RealTimeFollowsTheSteppedClock) {
    RuntimeOptions o;
    o.frameDelta = 0.1;
    Runtime runtime(o);
    runtime.RunFrames(10);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-5);
    EXPECT_EQ(Time::frameCount(), 10);
}

#ifndef TOLVARAN_RELEASE
TEST(MainThreadDeathTest, EngineCallsFromAWorkerAbort) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Runtime runtime;
            std::thread([] { Time::frameCount(); }).join();
        },
        "worker thread");
}
#endif
