/*
 * Decides how many cars or walkers the streets should hold and whether one may appear at a given
 * spot. The methods keep no state and each answers one question, so a caller combines the count,
 * the cell check, the distance and the obstruction test itself. Template validation stands apart
 * from these, as it only sorts asset references into usable and unusable ones.
 */
#include "vehicles/traffic/PopulationRules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "framework/contracts/Player.h"
#include "framework/logs/Log.h"
#include "framework/units/IUnit.h"
#include "gameflow/player/PlayerCharacter.h"
#include "world/map/MapManager.h"

namespace Keltra::Vehicles {

int32_t PopulationRules::PerformanceModifier(int64_t target, float level) {
    return static_cast<int32_t>(std::trunc(static_cast<float>(target) * 0.9f * level));
}

// With target 30 and level -0.5 the result is 30 - 13 = 17. Even at level -1 about a tenth
// remains: 10 becomes 1. The lower bound matters when the target itself is negative.
int64_t PopulationRules::EffectiveTarget(int64_t target, float level) {
    return std::max<int64_t>(0, target + PerformanceModifier(target, level));
}

bool PopulationRules::IsPlayerCellLoaded() {
    return ::MapManager::IsFragmentLoaded(Player::LastLocationFragment());
}

bool PopulationRules::IsSpawnInRange(const Engine::Vector3& at, float minDistance, float maxDistance) {
    PlayerCharacter* character = Player::currentCharacter.Get();
    // Without a character there is no distance to measure, so no spot counts as in range.
    if (!character) return false;
    const float distance = Engine::Vector3::Distance(at, character->transform()->position());
    return distance >= minDistance && distance <= maxDistance;
}

bool PopulationRules::IsObstructed(const Engine::Vector3& at, float radius, Engine::Collider** buffer,
                                   int slots) {
    // The hit count of the query is not used, so a pointer left from an earlier query would
    // otherwise be read as a hit.
    std::fill(buffer, buffer + slots, nullptr);
    Engine::Physics::OverlapSphereNonAlloc(at, radius, buffer, slots, Engine::Physics::AllLayers,
                                           Engine::QueryTriggerInteraction::Ignore);
    // Looks at no more than `slots` colliders. The search goes up through the parents because a
    // unit's collider may sit on a child object.
    for (int i = 0; i < slots && buffer[i]; ++i)
        if (buffer[i]->gameObject()->GetComponentInParent<Units::IUnit>()) return true;
    return false;
}

std::vector<std::shared_ptr<Engine::Template>> PopulationRules::ValidTemplates(
    const std::vector<Engine::AssetRef>& refs, const std::string& componentType, const Logs::Log& log) {
    std::vector<std::shared_ptr<Engine::Template>> valid;
    for (const Engine::AssetRef& ref : refs) {
        // An empty reference is not looked up; it stays null and ends in the same error line as a
        // missing template.
        std::shared_ptr<Engine::Template> t = ref.empty() ? nullptr : Engine::Templates::Get(ref.key);
        bool carries = false;
        if (t && t->root().contains("components") && t->root()["components"].is_array())
            for (const auto& c : t->root()["components"])
                if (c.is_object() && c.value("type", std::string()) == componentType) carries = true;
        // Valid templates keep the order of `refs`, and a reference listed twice is returned
        // twice.
        if (carries)
            valid.push_back(std::move(t));
        else
            log.Error("template '" + ref.key + "' is missing or carries no " + componentType, "Awake");
    }
    return valid;
}

}  // namespace Keltra::Vehicles
