#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "combat/weapons/IBullet.h"
#include "combat/weapons/ShootingLayers.h"
#include "engine/core/Component.h"
#include "engine/physics/RaycastHit.h"

namespace Keltra::Weapons {

// One ray along the bullet's forward axis, fired and finished in the same call; the nearest `maxHits` hits
// take the damage, so a unit in front of a wall is hit and the wall is not.
class InstantRaycastBullet : public Engine::Behaviour, public IBullet {
public:
    static constexpr int kHitBufferSize = 10;
    // Shared by every instance: a shot allocates nothing.
    static std::array<Engine::RaycastHit, kHitBufferSize> hitBuffer;

    ShootingLayers shootingLayer;
    int32_t damage = 0;
    float maxDistance = 100.0f;
    std::string damageInstigator;
    int32_t maxHits = 1;  // 1 to 10
    bool autoDestroy = true;

    const char* TypeName() const override { return "InstantRaycastBullet"; }
    static void Reflect(Engine::Reflector<InstantRaycastBullet>& r) {
        r.Field("shootingLayer", &InstantRaycastBullet::shootingLayer)
            .Field("damage", &InstantRaycastBullet::damage)
            .Field("maxDistance", &InstantRaycastBullet::maxDistance)
            .Field("damageInstigator", &InstantRaycastBullet::damageInstigator)
            .Field("maxHits", &InstantRaycastBullet::maxHits)
            .Field("autoDestroy", &InstantRaycastBullet::autoDestroy);
    }

    Engine::Signal<IBullet*>& Finished() override { return finished_; }
    Engine::GameObject* GetGameObject() override { return gameObject(); }
    bool IsInstant() const override { return true; }
    void SetDamage(int32_t newDamage) override { damage = newDamage; }
    void SetInstigator(const std::string& instigator) override { damageInstigator = instigator; }
    void SetAutoDestroy(bool newAutoDestroy) override { autoDestroy = newAutoDestroy; }
    void Fire() override;

private:
    Engine::Signal<IBullet*> finished_;
};

}  // namespace Keltra::Weapons
