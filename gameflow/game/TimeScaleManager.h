#pragma once
#include "engine/core/Routine.h"

// The one place that changes the engine's time scale. Pauses and resumes game time at once (menu, full map),
// gradually over real seconds (the reward window), and around rewarded videos, and tells the game with
// "TimePaused" and "TimeResumed". Paused is the scale 1.4e-45 (the smallest positive float), not 0, so code
// that divides by the frame time never divides by zero; running is 1. Main thread.
//
// Console values (development builds, "value NAME"), registered by Init: time.scale, time.paused.
class TimeScaleManager {
public:
    static constexpr float kPausedTimeScale = 1.4e-45f;

    // Called once by the game manager: listens to "AdvertisingRewardedVideoShown" and
    // "AdvertisingRewardedVideoRewarded" for the rest of the process.
    static void Init();

    static void PauseTimeImmediate();
    static void ResumeTimeImmediate();
    // Gradual pause or resume over about the given seconds of real time, on the main-thread queue's host so a
    // scene change does not stop it. Starting one stops the one running.
    static void PauseTimeTransition(float timeToFullPause);
    static void ResumeTimeTransition(float timeToFullResume);
    // Pause for a rewarded video, remembering the scale in force; the undo restores that scale.
    static void PauseTimeForAd();
    static void UnpauseTimeAfterAd();

    static bool IsTransitioning();
    static bool IsPausedForAd();

    // Forgets the state, stops a transition and leaves the bus (tests).
    static void ResetForTesting();

private:
    static void StartTransition(Engine::Routine routine);
    static Engine::Routine PauseRoutine(float timeToPause);
    static Engine::Routine ResumeRoutine(float timeToResume);
};
