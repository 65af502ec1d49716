#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/Reflect.h"
#include "engine/data/Template.h"
#include "engine/math/Vector3.h"

namespace Engine {
class Collider;
}
namespace Keltra::Logs {
class Log;
}

namespace Keltra::Vehicles {

// The rules the traffic and the walkers share when they fill the streets around the player.
struct PopulationRules {
    static constexpr int kColliderSlots = 20;
    static constexpr double kTickSeconds = 0.05;

    // The wanted count under the performance level (in [-1, 0]): target + trunc(target * 0.9 * level),
    // computed in float, never below 0. Taken from the current target on every tick, so a target changed
    // after the last level change is still scaled and can never go negative.
    static int64_t EffectiveTarget(int64_t target, float level);
    // The part the level takes off, as the managers show it (<= 0).
    static int32_t PerformanceModifier(int64_t target, float level);

    // The player's last cell is loaded.
    static bool IsPlayerCellLoaded();
    // There is a player character and `at` lies within [minDistance, maxDistance] of it.
    static bool IsSpawnInRange(const Engine::Vector3& at, float minDistance, float maxDistance);
    // Something that is (or belongs to) a unit overlaps the sphere; triggers are ignored. The buffer is
    // cleared first and scanned up to its first empty slot.
    static bool IsObstructed(const Engine::Vector3& at, float radius, Engine::Collider** buffer, int slots);

    // The templates behind `refs` that carry a component of type `componentType`; the rest are logged and
    // left out, so the managers never hand a provider to something that cannot take it.
    static std::vector<std::shared_ptr<Engine::Template>> ValidTemplates(
        const std::vector<Engine::AssetRef>& refs, const std::string& componentType, const Logs::Log& log);
};

}  // namespace Keltra::Vehicles
