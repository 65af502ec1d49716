/*
 * Casts one ray per entry of rayAngles inside a single Fire call and deals each ray's share of the
 * damage to what it hits. All rays and all instances use the same hit buffer, so each ray's hits
 * are dealt with before the next cast overwrites them.
 */
#include "combat/weapons/ScatterRaycastBullet.h"

#include <algorithm>

#include "combat/weapons/BulletHits.h"
#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"

namespace Keltra::Weapons {

TOLVARAN_COMPONENT(ScatterRaycastBullet, "ScatterRaycastBullet");

std::vector<Engine::RaycastHit> ScatterRaycastBullet::hitBuffer(kDefaultHitBufferSize);

void ScatterRaycastBullet::Awake() {
    maxHits = std::clamp(maxHits, 1, 30);
    // The buffer only ever grows, since other instances may rely on its larger size.
    if (static_cast<int>(hitBuffer.size()) < maxHits) hitBuffer.resize(maxHits);
}

// The angles first turn the local forward axis, then the look rotation carries the result into the
// bullet's facing. Zero angles therefore give `forward` itself.
Engine::Vector3 ScatterRaycastBullet::RayDirection(const Engine::Vector3& forward,
                                                   const Engine::Vector3& angles) {
    return Engine::Quaternion::LookRotation(forward, Engine::Vector3::up()) *
           (Engine::Quaternion::Euler(angles) * Engine::Vector3::forward());
}

// 100 damage over 8 rays gives 12 each, so 96 at most if every ray hits one target. No rays gives
// 0 instead of a division by zero.
int32_t ScatterRaycastBullet::DamagePerRay(int32_t totalDamage, std::size_t rays) {
    if (rays == 0) return 0;
    return static_cast<int32_t>(static_cast<float>(totalDamage) / static_cast<float>(rays));
}

void ScatterRaycastBullet::Fire() {
    const Engine::Vector3 origin = transform()->position();
    const Engine::Vector3 forward = transform()->forward();
    const int32_t perRay = DamagePerRay(totalDamage, rayAngles.size());
    const int capacity = static_cast<int>(hitBuffer.size());
    for (const Engine::Vector3& angles : rayAngles) {
        const int count =
            Engine::Physics::RaycastNonAlloc(origin, RayDirection(forward, angles), hitBuffer.data(),
                                             capacity, maxDistance, shootingLayer.mask);
        const int counted = std::min(count, std::clamp(maxHits, 1, capacity));
        // Each counted hit takes the full share; a ray going through two targets doesn't split it
        // between them.
        for (int i = 0; i < counted; ++i) BulletHits::Hit(hitBuffer[i], origin, perRay, damageInstigator);
    }
    if (autoDestroy) Destroy(gameObject());
    finished_.Invoke(this);
}

}  // namespace Keltra::Weapons
