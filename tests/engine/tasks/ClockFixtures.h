#pragma once

#include <gtest/gtest.h>

#include "engine/tasks/Clock.h"
#include "engine/tasks/Tasks.h"

namespace Engine::Testing {

// The headless setting: a stepped clock from 0, and a pool that is joined after every test so no worker
// outlives it.
class SteppedClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::Instance().SetStepped(true);
        Clock::Instance().Reset();
    }

    void TearDown() override {
        Tasks::Shutdown();
        Clock::Instance().Reset();
        Clock::Instance().SetStepped(false);
    }

    // One headless frame as the frame loop drives it: advance real time, then let due workers finish.
    static void Frame(double dt) {
        Clock::Instance().Advance(dt);
        Clock::Instance().SettleDueWorkers();
    }

    static double Now() { return Clock::Instance().Now(); }
};

class WindowedClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::Instance().SetStepped(false);
        Clock::Instance().Reset();
    }

    void TearDown() override {
        Tasks::Shutdown();
        Clock::Instance().Reset();
    }
};

}  // namespace Engine::Testing
