/*
 * Resolves a whole shot inside Fire: one raycast, damage to the first hits in the buffer, then the
 * Finished signal.
 */
#include "combat/weapons/InstantRaycastBullet.h"

#include <algorithm>

#include "combat/weapons/BulletHits.h"
#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Physics.h"

namespace Keltra::Weapons {

TOLVARAN_COMPONENT(InstantRaycastBullet, "InstantRaycastBullet");

std::array<Engine::RaycastHit, InstantRaycastBullet::kHitBufferSize> InstantRaycastBullet::hitBuffer;

void InstantRaycastBullet::Fire() {
    const Engine::Vector3 origin = transform()->position();
    const int count = Engine::Physics::RaycastNonAlloc(origin, transform()->forward(), hitBuffer.data(),
                                                       kHitBufferSize, maxDistance, shootingLayer.mask);
    // With 3 hits and maxHits 1, only the first is damaged; a maxHits of 0 still counts as 1.
    const int counted = std::min(count, std::clamp(maxHits, 1, kHitBufferSize));
    for (int i = 0; i < counted; ++i) BulletHits::Hit(hitBuffer[i], origin, damage, damageInstigator);
    if (autoDestroy) Destroy(gameObject());
    // Raised even when nothing was hit, so the owner gets the bullet back.
    finished_.Invoke(this);
}

}  // namespace Keltra::Weapons
