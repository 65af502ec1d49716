#pragma once
#include <string>

#include "engine/math/Vector3.h"

namespace Engine {
class Collider;
struct RaycastHit;
}  // namespace Engine

namespace Keltra::Weapons {

// What the ray bullets share for every counted hit: the hit effect asked of the named pool, then the damage.
class BulletHits {
public:
    // The first word of the collider's surface material + "hit" ("Metal (Instance)" gives "Metalhit"); an
    // unnamed material counts as "Default".
    static void HitEffectName(const Engine::Collider* collider, std::string& out);
    // Raises "SpawnHitFromPool" at the hit point, turned to look back at `origin`, then damages a unit the
    // collider belongs to with source "Bullet".
    static void Hit(const Engine::RaycastHit& hit, const Engine::Vector3& origin, int32_t damage,
                    const std::string& instigator);
};

}  // namespace Keltra::Weapons
