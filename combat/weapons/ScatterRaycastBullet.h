#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "combat/weapons/IBullet.h"
#include "combat/weapons/ShootingLayers.h"
#include "engine/core/Component.h"
#include "engine/physics/RaycastHit.h"

namespace Keltra::Weapons {

// A fan of instant rays (the shotgun): each entry of `rayAngles` turns one ray away from the bullet's
// forward axis (Euler degrees, z then x then y); the total damage is shared out equally between the rays.
class ScatterRaycastBullet : public Engine::Behaviour, public IBullet {
public:
    static constexpr int kDefaultHitBufferSize = 15;
    // Shared by every instance; grows to the largest `maxHits` of any instance created.
    static std::vector<Engine::RaycastHit> hitBuffer;

    ShootingLayers shootingLayer;
    int32_t totalDamage = 0;
    float maxDistance = 50.0f;
    std::vector<Engine::Vector3> rayAngles;
    std::string damageInstigator;
    int32_t maxHits = 15;  // 1 to 30
    bool autoDestroy = true;

    const char* TypeName() const override { return "ScatterRaycastBullet"; }
    static void Reflect(Engine::Reflector<ScatterRaycastBullet>& r) {
        r.Field("shootingLayer", &ScatterRaycastBullet::shootingLayer)
            .Field("totalDamage", &ScatterRaycastBullet::totalDamage)
            .Field("maxDistance", &ScatterRaycastBullet::maxDistance)
            .Field("rayAngles", &ScatterRaycastBullet::rayAngles)
            .Field("damageInstigator", &ScatterRaycastBullet::damageInstigator)
            .Field("maxHits", &ScatterRaycastBullet::maxHits)
            .Field("autoDestroy", &ScatterRaycastBullet::autoDestroy);
    }

    void Awake() override;

    Engine::Signal<IBullet*>& Finished() override { return finished_; }
    Engine::GameObject* GetGameObject() override { return gameObject(); }
    bool IsInstant() const override { return true; }
    void SetDamage(int32_t newDamage) override { totalDamage = newDamage; }
    void SetInstigator(const std::string& instigator) override { damageInstigator = instigator; }
    void SetAutoDestroy(bool newAutoDestroy) override { autoDestroy = newAutoDestroy; }
    void Fire() override;

    // The world direction of one ray for a bullet facing `forward`.
    static Engine::Vector3 RayDirection(const Engine::Vector3& forward, const Engine::Vector3& angles);
    // What each ray hit takes: total / rays, truncated.
    static int32_t DamagePerRay(int32_t totalDamage, std::size_t rays);

private:
    Engine::Signal<IBullet*> finished_;
};

}  // namespace Keltra::Weapons
