#pragma once
#include "framework/events/EventArgs.h"

// Asks the fader to fade the screen out ("FadeScreen") or back in ("UnFadeScreen") and tracks the state the
// game flow reads: faded from the end of a fade-out ("ScreenFaded") until the start of the next fade-in. The
// default duration is the configuration value "ScreenHelper.FadeTime", read at each request. Main thread
// only.
class ScreenHelper {
public:
    static constexpr const char* kFadeTimeConfig = "ScreenHelper.FadeTime";

    static Keltra::Events::EventArgs<float> fadeArgs;
    static bool isFading;
    static bool isUnFading;
    static bool isFaded;

    // -1 means the configured fade time. Nothing while faded or fading out.
    static void Fade(float timeOverride = -1.0f);
    // Only after a completed fade-out and not while fading in.
    static void UnFade(float timeOverride = -1.0f);
    static bool IsFaded() { return isFaded; }
    static bool IsNotFaded() { return !isFaded; }

    // Flags cleared and pending completion listeners removed (tests start each case from nothing).
    static void ResetForTesting();

private:
    static float Seconds(float timeOverride);
    static void OnScreenFaded();
    static void OnScreenUnFaded();
};
