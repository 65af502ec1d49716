#pragma once

namespace Engine {

// Frame timing as game code sees it. deltaTime is scaled, unscaledDeltaTime is not; inside FixedUpdate
// deltaTime is the fixed step. While the scale is above 0, deltaTime never drops below the smallest float, so
// dividing by it is safe.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float s);
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    static float fixedTime();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float timeScale();
    static void SetTimeScale(float scale);
    static int frameCount();
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float s);
    static bool inFixedTimeStep();
};

class Application {
public:
    static bool isPlaying() { return true; }
    static bool isQuitting();
    static bool isHeadless();
    static bool isFocused();
    static void Quit(int exitCode = 0);
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // The platform layer calls these; every component hears OnApplicationPause / OnApplicationFocus.
    static void NotifyPause(bool paused);
    static void NotifyFocus(bool focused);
    static const char* platform() { return "Linux"; }
    static const char* version() { return "1.0"; }
    static const char* productName() { return "Tolvaran"; }
};

}  // namespace Engine
