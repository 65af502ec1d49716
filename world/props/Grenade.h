#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

namespace Keltra::Props {

// The player's hand grenade, a pooled object: taken from pool "grenade" and switched on, it is harmless for
// 0.1 s (so it clears the thrower), then blows up on its first contact or `explodeTime` seconds later; 1.5 s
// after the blast it is reset and switched off, which hands it back to its pool.
class Grenade : public Engine::Behaviour {
public:
    static constexpr float kArmDelay = 0.1f;
    static constexpr float kEffectTime = 1.5f;
    static constexpr int32_t kMaxTargets = 20;
    static constexpr const char* kDamageSource = "Explosive";
    static constexpr const char* kInstigator = "Player";

    Engine::Handle<Engine::MeshRenderer> grenadeRenderer;
    Engine::Handle<Engine::Collider> grenadeCollider;
    Engine::Handle<Engine::Rigidbody> rigidbody;
    // Kept inactive until the blast.
    Engine::Handle<Engine::GameObject> explosion;
    float explodeTime = 4.0f;
    int32_t maxDamage = 50;
    float damageRadius = 8.0f;
    float maxDamageRadius = 4.0f;

    const char* TypeName() const override { return "Grenade"; }
    static void Reflect(Engine::Reflector<Grenade>& r) {
        r.Field("grenadeRenderer", &Grenade::grenadeRenderer)
            .Field("grenadeCollider", &Grenade::grenadeCollider)
            .Field("rigidbody", &Grenade::rigidbody)
            .Field("explosion", &Grenade::explosion)
            .Field("explodeTime", &Grenade::explodeTime)
            .Field("maxDamage", &Grenade::maxDamage)
            .Field("damageRadius", &Grenade::damageRadius)
            .Field("maxDamageRadius", &Grenade::maxDamageRadius);
    }

    void OnEnable() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

    void Explode();
    bool exploded() const { return exploded_; }

private:
    // Both end when the grenade is switched off, so an old fuse never reaches a grenade thrown again.
    Engine::Routine FuseRoutine();
    Engine::Routine ResetRoutine();

    bool exploded_ = false;
};

}  // namespace Keltra::Props
