#include "framework/performance/PerformanceManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"

TOLVARAN_COMPONENT(PerformanceManager, "PerformanceManager");

const Keltra::Logs::Log PerformanceManager::log("PerformanceManager");

namespace {

Engine::Handle<PerformanceManager> theInstance;
// The level is kept as a whole number of steps below 0, so going down ten steps and up ten steps lands on
// exactly -1 and exactly 0 instead of drifting with each float addition.
int stepsBelowTop = 0;
float performanceLevel = 0.0f;
std::vector<std::pair<std::string, PerformanceManager::PerformanceCallback>> callbacks;

float LevelOf(int steps, float step) {
    if (steps <= 0) return 0.0f;
    // The step as the decimal it was written as (0.1f is a little more than 0.1), so nine steps give the
    // float nearest -0.9 rather than one a hair below it.
    const double decimalStep = std::round(static_cast<double>(step) * 1e6) / 1e6;
    return static_cast<float>(std::max(-1.0, -steps * decimalStep));
}

}  // namespace

PerformanceManager* PerformanceManager::instance() {
    return theInstance.Get();
}

float PerformanceManager::GetCurrentPerformanceLevel() {
    return performanceLevel;
}

void PerformanceManager::RegisterPerformanceCallbacks(const std::string& name,
                                                      PerformanceCallback performanceCallback) {
    for (const auto& entry : callbacks)
        if (entry.first == name) return;
    callbacks.emplace_back(name, std::move(performanceCallback));
}

void PerformanceManager::UnregisterPerformanceCallbacks(const std::string& name) {
    std::erase_if(callbacks, [&name](const auto& entry) { return entry.first == name; });
}

void PerformanceManager::UpdatePerformanceLevel() {
    // A copy: a callback may register or unregister while the level is announced.
    const auto current = callbacks;
    for (const auto& [name, callback] : current) {
        try {
            if (callback) callback(performanceLevel);
        } catch (const std::exception& e) {
            log.Exception(e, "UpdatePerformanceLevel");
        }
    }
}

void PerformanceManager::Awake() {
    if (theInstance && theInstance.Get() != this) {
        Engine::Object::Destroy(gameObject());
        return;
    }
    theInstance.Reset(this);
    Engine::Application::SetTargetFrameRate(60);
    framerateHistory.assign(std::max(1, averageCalculationFrameCount), 0.0f);
    frameIndex = 0;
    StartRoutine(ManagementLoop());
}

void PerformanceManager::Update() {
    if (framerateHistory.empty()) return;
    framerateHistory[frameIndex] = Engine::Time::unscaledDeltaTime();
    if (++frameIndex >= static_cast<int>(framerateHistory.size())) frameIndex = 0;
}

void PerformanceManager::OnDestroy() {
    alive = false;
    if (theInstance.Get() == this) theInstance.Reset();
}

double PerformanceManager::MeasuredFramerate() const {
    if (framerateHistory.empty()) return std::numeric_limits<double>::infinity();
    double sum = 0.0;
    for (float frameTime : framerateHistory) sum += frameTime;
    const double mean = sum / static_cast<double>(framerateHistory.size());
    if (mean <= 0.0) return std::numeric_limits<double>::infinity();
    // Frame times arrive as floats, a hair off the true interval; to a thousandth of a frame per second a
    // steady 20 reads as 20, so float noise never decides a check that sits on a tolerance boundary.
    return std::round(1000.0 / mean) / 1000.0;
}

void PerformanceManager::MoveLevel(int steps) {
    stepsBelowTop = std::max(0, stepsBelowTop + steps);
    performanceLevel = LevelOf(stepsBelowTop, performanceStep);
    UpdatePerformanceLevel();
}

Engine::Routine PerformanceManager::ManagementLoop() {
    co_await Engine::WaitForSecondsRealtime(3.0);
    while (alive) {
        const double rate = MeasuredFramerate();
        if (rate < targetFramerate && targetFramerate - rate > belowTolerance && performanceLevel > -1.0f)
            MoveLevel(1);
        if (rate > targetFramerate && rate - targetFramerate > aboveTolerance && performanceLevel < 0.0f)
            MoveLevel(-1);
        co_await Engine::WaitForSecondsRealtime(2.0);
    }
}

void PerformanceManager::ResetForTesting() {
    stepsBelowTop = 0;
    performanceLevel = 0.0f;
    callbacks.clear();
    theInstance.Reset();
}
TOLVARAN_STATIC_RESET(&PerformanceManager::ResetForTesting);
