#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

namespace Engine {
class Collider;
}
namespace Keltra::Units {
class IUnit;
}

// Area damage (explosions): every unit in a sphere takes damage falling off linearly with its distance, once
// however many colliders it has. The buffers are shared by every call and only grow, so a blast allocates
// nothing once the largest target count has been seen.
class DamageHelper {
public:
    static std::vector<Engine::Collider*> hitColliders;
    static std::vector<Keltra::Units::IUnit*> hitUnits;

    // Full `maxDamage` within `maxDamageRadius` of the point, 0 at `radius`, linear between; the distance is
    // measured to each unit's shooting target. At most `maxTargets` colliders are looked at.
    static void DamageAreaRadius(const Engine::Vector3& point, float radius, int32_t maxDamage,
                                 float maxDamageRadius, const std::string& damageSource,
                                 const std::string& instigator, int32_t maxTargets);
    static int32_t GetDamageByDistance(float distance, float maxDistance, float maxDamage,
                                       float maxDamageDistance);
    static void UpdateMaxTargets(int32_t targetMax);
};
