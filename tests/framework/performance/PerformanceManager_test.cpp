#include "framework/performance/PerformanceManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/TestRuntime.h"

namespace {

struct Announcement {
    double second;
    float level;
    bool operator==(const Announcement&) const = default;
};

void PrintTo(const Announcement& a, std::ostream* os) {
    *os << "{" << a.second << " s: " << a.level << "}";
}

class PerformanceManagerTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        PerformanceManager::RegisterPerformanceCallbacks("test", [this](float level) {
            heard.push_back({Engine::Time::realtimeSinceStartup(), level});
        });
        manager = Engine::GameObject::Create("Performance")->AddComponent<PerformanceManager>();
    }
    void TearDown() override { RuntimeTest::TearDown(); }

    // Runs whole frames of the given rate until `until` seconds of real time have passed since the start.
    void RunAt(int framesPerSecond, double until) {
        while (Engine::Time::realtimeSinceStartup() < until - 1e-6) runtime->Tick(1.0 / framesPerSecond);
    }

    // Seconds are rounded to the frame, the level compared exactly.
    std::vector<Announcement> Heard() const {
        std::vector<Announcement> out;
        for (const Announcement& a : heard) out.push_back({std::round(a.second * 1000.0) / 1000.0, a.level});
        return out;
    }

    PerformanceManager* manager = nullptr;
    std::vector<Announcement> heard;
};

TEST_F(PerformanceManagerTest,
       SteadyFifteenFramesPerSecondStepsDownToExactlyMinusOneAndSixtyBringsItBackToZero) {
    // The unfilled history counts as zeros: at the 15 s check the mean gives exactly 20 frames per second,
    // on the tolerance boundary, so nothing changes; the first drop comes at 17 s, then one every 2 s.
    RunAt(15, 36);
    std::vector<Announcement> down;
    for (int k = 1; k <= 10; ++k) down.push_back({15.0 + 2 * k, -(k / 10.0f)});
    EXPECT_EQ(Heard(), down);
    EXPECT_EQ(PerformanceManager::GetCurrentPerformanceLevel(), -1.0f);

    // At -1 it stays.
    RunAt(15, 40);
    EXPECT_EQ(heard.size(), 10u);

    // From 40 s at 60 frames per second the history is all fast frames by 45 s: one step up every 2 s from
    // the 45 s check, ten in all, to exactly 0.
    RunAt(60, 70);
    std::vector<Announcement> up = down;
    for (int k = 1; k <= 10; ++k) up.push_back({43.0 + 2 * k, k == 10 ? 0.0f : -((10 - k) / 10.0f)});
    EXPECT_EQ(Heard(), up);
    EXPECT_EQ(PerformanceManager::GetCurrentPerformanceLevel(), 0.0f);
    EXPECT_FALSE(std::signbit(PerformanceManager::GetCurrentPerformanceLevel()));
}

TEST_F(PerformanceManagerTest, SteadyTwentyFiveFramesPerSecondChangesNothing) {
    RunAt(25, 60);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(PerformanceManager::GetCurrentPerformanceLevel(), 0.0f);
}

TEST_F(PerformanceManagerTest, StartsTheLevelAtZeroAndAsksForSixtyFramesPerSecond) {
    EXPECT_EQ(PerformanceManager::instance(), manager);
    EXPECT_EQ(Engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(PerformanceManager::GetCurrentPerformanceLevel(), 0.0f);
    // Zeros in the history read as an endless rate until frames fill it.
    EXPECT_TRUE(std::isinf(manager->MeasuredFramerate()));
    RunAt(30, 5);
    EXPECT_DOUBLE_EQ(manager->MeasuredFramerate(), 60.0);
    RunAt(30, 20);
    EXPECT_DOUBLE_EQ(manager->MeasuredFramerate(), 30.0);
}

TEST_F(PerformanceManagerTest, ASecondManagerRemovesItsObject) {
    Engine::GameObject* second = Engine::GameObject::Create("Second");
    Engine::Handle<Engine::GameObject> secondHandle(second);
    second->AddComponent<PerformanceManager>();
    Frames(1);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(PerformanceManager::instance(), manager);
}

TEST_F(PerformanceManagerTest, CallbacksKeepTheFirstOfANameAndAThrowingOneDoesNotStopTheRest) {
    std::vector<std::string> calls;
    PerformanceManager::RegisterPerformanceCallbacks("a", [&](float) {
        calls.push_back("a");
        throw std::runtime_error("callback a failed");
    });
    PerformanceManager::RegisterPerformanceCallbacks("b", [&](float) { calls.push_back("b"); });
    PerformanceManager::RegisterPerformanceCallbacks("b", [&](float) { calls.push_back("b2"); });
    Engine::ScopedLogCapture log;
    manager->UpdatePerformanceLevel();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(log.Contains("[PerformanceManager]"));
    EXPECT_TRUE(log.Contains("callback a failed"));

    PerformanceManager::UnregisterPerformanceCallbacks("a");
    PerformanceManager::UnregisterPerformanceCallbacks("missing");
    calls.clear();
    manager->UpdatePerformanceLevel();
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

}  // namespace
