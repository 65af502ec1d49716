#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "framework/logs/Log.h"

// Turns the frame rate the device achieves into one process-wide level in [-1, 0]: 0 is full detail and each
// step of 0.1 below asks map streaming and the street population to do less. The level moves one step at a
// time, at most every two seconds, and only while the measured rate is far from the target.
// Lives on a persistent object; a second one removes its object.
class PerformanceManager : public Engine::Behaviour {
public:
    using PerformanceCallback = std::function<void(float level)>;

    static const Keltra::Logs::Log log;

    int targetFramerate = 30;
    int belowTolerance = 10;
    int aboveTolerance = 20;
    int averageCalculationFrameCount = 300;
    float performanceStep = 0.1f;
    bool alive = true;

    static PerformanceManager* instance();
    static float GetCurrentPerformanceLevel();
    // A name already registered keeps its first callback.
    static void RegisterPerformanceCallbacks(const std::string& name,
                                             PerformanceCallback performanceCallback);
    static void UnregisterPerformanceCallbacks(const std::string& name);

    // Tells every registered callback the current level; one that throws is logged and the rest still hear.
    void UpdatePerformanceLevel();

    // Frames per second over the history, zeros of the unfilled part included.
    double MeasuredFramerate() const;

    // Level 0, no callbacks, no instance (tests start each case from nothing).
    static void ResetForTesting();

    const char* TypeName() const override { return "PerformanceManager"; }
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(Engine::Reflector<PerformanceManager>& r) {
        r.Field("targetFramerate", &PerformanceManager::targetFramerate)
            .Field("belowTolerance", &PerformanceManager::belowTolerance)
            .Field("aboveTolerance", &PerformanceManager::aboveTolerance)
            .Field("averageCalculationFrameCount", &PerformanceManager::averageCalculationFrameCount)
            .Field("performanceStep", &PerformanceManager::performanceStep);
    }

private:
    Engine::Routine ManagementLoop();
    void MoveLevel(int steps);

    std::vector<float> framerateHistory;
    int frameIndex = 0;
};
