/*
 * Sets the engine's time scale, either at once or step by step in a routine, and announces the
 * result with an event. Gradual changes run on the main-thread queue's host, and the shared State
 * remembers which routine runs there so a new one can replace it. The ad pause is separate: it
 * saves the scale, pauses at once, and later restores the saved value. Transitions measure
 * unscaled time, since scaled time shrinks along with the scale they change.
 */
#include "gameflow/game/TimeScaleManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Time.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/logs/CommandConsole.h"
#include "framework/mainthreads/MainThreadQueue.h"

using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::MainThreads::MainThreadQueue;

namespace {

struct State {
    bool pausedForAd = false;
    float timeScaleBeforeAd = 0.0f;
    bool isTransitioning = false;
    // The running gradual pause or resume and the host it runs on.
    Engine::RoutineId transitionCoroutine = 0;
    Engine::Handle<MainThreadQueue> transitionHost;
};

State& S() {
    static State state;
    return state;
}

void OnRewardedVideoShown() {
    TimeScaleManager::PauseTimeForAd();
}
void OnRewardedVideoRewarded() {
    TimeScaleManager::UnpauseTimeAfterAd();
}

// Scale change per frame for a transition over `seconds` of real time; a duration that is not a positive
// number finishes in one step.
float StepFor(float seconds) {
    const float dt = Engine::Time::unscaledDeltaTime();
    // The negated comparison also catches NaN. The infinite step is cut off by the callers'
    // limits, so they land exactly on paused or on 1.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return std::numeric_limits<float>::infinity();
    return dt / seconds;
}

}  // namespace

void TimeScaleManager::Init() {
    EventSystem::RegisterEventListener(OtherGameEvents::AdvertisingRewardedVideoShown,
                                       Listener::Of(&OnRewardedVideoShown));
    EventSystem::RegisterEventListener(OtherGameEvents::AdvertisingRewardedVideoRewarded,
                                       Listener::Of(&OnRewardedVideoRewarded));
    Keltra::Commands::CommandConsole::RegisterValue("time.scale",
                                                    [] { return std::to_string(Engine::Time::timeScale()); });
    Keltra::Commands::CommandConsole::RegisterValue("time.paused", [] {
        // Compares with the paused scale and not with 0, because a paused game keeps a tiny
        // positive scale.
        return Engine::Time::timeScale() <= kPausedTimeScale ? std::string("true") : std::string("false");
    });
}

void TimeScaleManager::PauseTimeImmediate() {
    Engine::Time::SetTimeScale(kPausedTimeScale);
    EventSystem::CallEvent(GameEvent::TimePaused);
}

void TimeScaleManager::ResumeTimeImmediate() {
    Engine::Time::SetTimeScale(1.0f);
    EventSystem::CallEvent(GameEvent::TimeResumed);
}

void TimeScaleManager::PauseTimeTransition(float timeToFullPause) {
    StartTransition(PauseRoutine(timeToFullPause));
}

void TimeScaleManager::ResumeTimeTransition(float timeToFullResume) {
    StartTransition(ResumeRoutine(timeToFullResume));
}

void TimeScaleManager::StartTransition(Engine::Routine routine) {
    State& s = S();
    // Two routines at once would pull the scale in opposite directions, so the old one is stopped;
    // it then raises no event for the change it did not finish.
    if (s.isTransitioning) {
        if (MainThreadQueue* host = s.transitionHost.Get()) host->StopRoutine(s.transitionCoroutine);
        s.isTransitioning = false;
    }
    MainThreadQueue* host = MainThreadQueue::Instance();
    s.transitionHost = host;
    s.transitionCoroutine = host->StartRoutine(std::move(routine));
}

Engine::Routine TimeScaleManager::PauseRoutine(float timeToPause) {
    S().isTransitioning = true;
    // Stops at 0.01 and lets the assignment after the loop set the exact paused value. A scale
    // already that low skips the loop, but TimePaused is still raised.
    while (Engine::Time::timeScale() > 0.01f) {
        const float current = Engine::Time::timeScale();
        // The lower limit keeps the scale from reaching 0 or below: from 0.03 a step of 0.04 gives
        // the paused scale, not -0.01.
        const float next = std::clamp(current - StepFor(timeToPause), kPausedTimeScale, current);
        Engine::Time::SetTimeScale(next);
        co_await Engine::NextFrame();
    }
    Engine::Time::SetTimeScale(kPausedTimeScale);
    // Cleared before the event, so listeners see the transition as finished.
    S().isTransitioning = false;
    EventSystem::CallEvent(GameEvent::TimePaused);
}

Engine::Routine TimeScaleManager::ResumeRoutine(float timeToResume) {
    S().isTransitioning = true;
    while (Engine::Time::timeScale() < 1.0f) {
        // Capped at 1, so 0.98 plus a step of 0.04 does not overshoot normal speed.
        const float next = std::min(Engine::Time::timeScale() + StepFor(timeToResume), 1.0f);
        Engine::Time::SetTimeScale(next);
        co_await Engine::NextFrame();
    }
    Engine::Time::SetTimeScale(1.0f);
    S().isTransitioning = false;
    EventSystem::CallEvent(GameEvent::TimeResumed);
}

void TimeScaleManager::PauseTimeForAd() {
    State& s = S();
    // A second "shown" event must not get past this: it would save the paused scale as the one to
    // restore, and time would stay paused after the ad.
    if (s.pausedForAd) return;
    s.pausedForAd = true;
    s.timeScaleBeforeAd = Engine::Time::timeScale();
    PauseTimeImmediate();
}

void TimeScaleManager::UnpauseTimeAfterAd() {
    State& s = S();
    // Without a matching ad pause there is no saved scale, and the initial 0 must not be applied.
    if (!s.pausedForAd) return;
    Engine::Time::SetTimeScale(s.timeScaleBeforeAd);
    s.pausedForAd = false;
    EventSystem::CallEvent(GameEvent::TimeResumed);
}

bool TimeScaleManager::IsTransitioning() {
    return S().isTransitioning;
}

bool TimeScaleManager::IsPausedForAd() {
    return S().pausedForAd;
}

void TimeScaleManager::ResetForTesting() {
    State& s = S();
    // The routine is stopped before the state is replaced, because the state holds the only host
    // and id to stop it by.
    if (s.isTransitioning)
        if (MainThreadQueue* host = s.transitionHost.Get()) host->StopRoutine(s.transitionCoroutine);
    s = State{};
    EventSystem::UnRegisterEventListener(OtherGameEvents::AdvertisingRewardedVideoShown,
                                         Listener::Of(&OnRewardedVideoShown));
    EventSystem::UnRegisterEventListener(OtherGameEvents::AdvertisingRewardedVideoRewarded,
                                         Listener::Of(&OnRewardedVideoRewarded));
}
TOLVARAN_STATIC_RESET(&TimeScaleManager::ResetForTesting);
