/*
 * Checks how the global time scale is paused and resumed, at once or gradually, and which
 * TimePaused and TimeResumed events go with it. The two listeners append to `timeEvents`, and the
 * tests compare that vector with the scale. A gradual change reports its event when it finishes,
 * so one that is interrupted reports nothing. Scale, listeners and vector are all global, so the
 * fixture resets them around each test.
 */
#include "gameflow/game/TimeScaleManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "tests/support/TestRuntime.h"

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::MainThreads::MainThreadQueue;

namespace {

// Global because the listeners are free functions with no object to write to. SetUp empties it, or
// one test's events would count in the next.
std::vector<std::string> timeEvents;
void OnPaused() {
    timeEvents.push_back("TimePaused");
}
void OnResumed() {
    timeEvents.push_back("TimeResumed");
}

// Hosts a routine that waits in game time, to show what pausing stops.
class GameTimeWaiter : public Engine::Behaviour {
public:
    bool done = false;
    Engine::Routine Wait(double seconds) {
        co_await Engine::WaitForSeconds(seconds);
        done = true;
    }
};

class TimeScaleTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        timeEvents.clear();
        Engine::Time::SetTimeScale(1.0f);
        TimeScaleManager::Init();
        EventSystem::RegisterEventListener(GameEvent::TimePaused, Listener::Of(&OnPaused));
        EventSystem::RegisterEventListener(GameEvent::TimeResumed, Listener::Of(&OnResumed));
        Frames(1);
    }
    void TearDown() override {
        // The functions outlive the fixture, so a listener left behind could record the next
        // test's events twice.
        EventSystem::UnRegisterEventListener(GameEvent::TimePaused, Listener::Of(&OnPaused));
        EventSystem::UnRegisterEventListener(GameEvent::TimeResumed, Listener::Of(&OnResumed));
        Engine::Time::SetTimeScale(1.0f);
        RuntimeTest::TearDown();
    }
    static float Scale() { return Engine::Time::timeScale(); }
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(TimeScaleTest, GradualPauseFallsLinearlyInRealTimeWhileRealTimeWaitsGoOn) {
    TimeScaleManager::PauseTimeTransition(2.0f);
    EXPECT_TRUE(TimeScaleManager::IsTransitioning());
    RunSeconds(0.5);
    // A two-second fade from 1 loses 0.5 per second: 1 - 0.5 / 2 = 0.75 here and 0.5 after the
    // next half second. The tolerance of 0.02 allows for 0.04 s of frame timing.
    EXPECT_NEAR(Scale(), 0.75f, 0.02f);
    RunSeconds(0.5);
    EXPECT_NEAR(Scale(), 0.5f, 0.02f);
    EXPECT_TRUE(timeEvents.empty());
    // The total is now 2.1 s, just past the end of the fade, so the exact paused value can be
    // compared.
    RunSeconds(1.1);
    EXPECT_EQ(Scale(), TimeScaleManager::kPausedTimeScale);
    EXPECT_FALSE(TimeScaleManager::IsTransitioning());
    EXPECT_EQ(timeEvents, Events{"TimePaused"});
    EXPECT_GT(Engine::Time::deltaTime(), 0.0f) << "the paused scale is not 0";

    auto* waiter = Engine::GameObject::Create("Waiter")->AddComponent<GameTimeWaiter>();
    // At the paused scale a real second adds next to nothing to game time, so even this 0.1 s wait
    // cannot end. The 0.5 s callback below counts real time and does run. It writes to a local by
    // reference, so it has to fire before the test returns.
    waiter->StartRoutine(waiter->Wait(0.1));
    bool realTimeDone = false;
    MainThreadQueue::Schedule(0.5f, [&] { realTimeDone = true; });
    RunSeconds(1.0);
    EXPECT_TRUE(realTimeDone);
    EXPECT_FALSE(waiter->done);

    TimeScaleManager::ResumeTimeImmediate();
    RunSeconds(0.2);
    EXPECT_TRUE(waiter->done);
    EXPECT_EQ(timeEvents, (Events{"TimePaused", "TimeResumed"}));
}

TEST_F(TimeScaleTest, AResumeDuringAPauseClimbsFromWhereThePauseStopped) {
    TimeScaleManager::PauseTimeTransition(2.0f);
    RunSeconds(1.0);
    const float reached = Scale();
    TimeScaleManager::ResumeTimeTransition(2.0f);
    RunSeconds(0.5);
    EXPECT_GT(Scale(), reached) << "the pause no longer pulls the scale down";
    // The two seconds stand for the full climb from 0 to 1, not for the part that is left: half a
    // second adds 0.25, taking about 0.5 to 0.75. Spreading the remaining 0.5 over two seconds
    // would add only 0.125.
    EXPECT_NEAR(Scale(), reached + 0.25f, 0.03f);
    RunSeconds(0.6);
    EXPECT_EQ(Scale(), 1.0f);
    // Time for a leftover pause to give itself away, either by lowering the scale or by adding a
    // TimePaused to the events.
    RunSeconds(2.0);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_EQ(timeEvents, Events{"TimeResumed"});
}

TEST_F(TimeScaleTest, GradualResumeFromPausedReachesExactlyOne) {
    TimeScaleManager::PauseTimeImmediate();
    // As a float this literal is the smallest value above 0, so time all but stands still without
    // the scale being 0.
    EXPECT_EQ(Scale(), 1.4e-45f);
    TimeScaleManager::ResumeTimeTransition(2.0f);
    RunSeconds(1.0);
    EXPECT_NEAR(Scale(), 0.5f, 0.02f);
    RunSeconds(1.1);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_EQ(timeEvents, (Events{"TimePaused", "TimeResumed"}));
}

TEST_F(TimeScaleTest, TransitionsOutliveASceneChange) {
    Engine::SceneManager::SetBuildList({{"Other", "", [](Engine::Scene&) {}}});
    TimeScaleManager::PauseTimeTransition(1.0f);
    Engine::SceneManager::LoadScene("Other");
    RunSeconds(0.1);
    // Confirms that the scene changed within the first 0.1 s, while the one-second fade was still
    // under way. The later 1.1 s takes it past its end.
    ASSERT_EQ(Engine::SceneManager::GetActiveScene()->name, "Other");
    RunSeconds(1.1);
    EXPECT_EQ(Scale(), TimeScaleManager::kPausedTimeScale);
    EXPECT_EQ(timeEvents, Events{"TimePaused"});
}

TEST_F(TimeScaleTest, ARewardedVideoRestoresTheScaleItFound) {
    // Watched from the paused menu: paused before, paused after, and both events.
    TimeScaleManager::PauseTimeImmediate();
    timeEvents.clear();
    EventSystem::CallEvent(OtherGameEvents::AdvertisingRewardedVideoShown);
    EXPECT_TRUE(TimeScaleManager::IsPausedForAd());
    // The scale found was already the paused one, so the undo writes that back and still raises
    // TimeResumed. A payload of false here and true below both end the ad pause.
    EventSystem::CallEvent(OtherGameEvents::AdvertisingRewardedVideoRewarded, EventArgs<bool>(false));
    EXPECT_EQ(Scale(), TimeScaleManager::kPausedTimeScale);
    EXPECT_EQ(timeEvents, (Events{"TimePaused", "TimeResumed"}));

    // Watched while playing, with a second "shown" and a menu pause in between.
    TimeScaleManager::ResumeTimeImmediate();
    timeEvents.clear();
    EventSystem::CallEvent(OtherGameEvents::AdvertisingRewardedVideoShown);
    // The scale must not be remembered again here: by now it is the paused one, and the reward
    // would then leave the game paused instead of returning it to 1.
    EventSystem::CallEvent(OtherGameEvents::AdvertisingRewardedVideoShown);
    TimeScaleManager::PauseTimeImmediate();
    EventSystem::CallEvent(OtherGameEvents::AdvertisingRewardedVideoRewarded, EventArgs<bool>(true));
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(TimeScaleManager::IsPausedForAd());
    // Three requests to pause have led to only two TimePaused events, and one undo ends them all.
    EXPECT_EQ(timeEvents, (Events{"TimePaused", "TimePaused", "TimeResumed"}));

    timeEvents.clear();
    TimeScaleManager::UnpauseTimeAfterAd();
    EXPECT_TRUE(timeEvents.empty()) << "an undo without a pause does nothing";
}
