#pragma once
#include <cstdint>
#include <string>

#include "combat/weapons/IBullet.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace Keltra::Weapons {

// A rocket: flies straight on at `flySpeed` until its next step would cross a collider or `maxFlyTime` is
// up, then blows up (area damage, source "Explosive"); once the effect has played it resets itself for its
// next launch and reports that it finished.
class FlyingExplosiveBullet : public Engine::Behaviour, public IBullet {
public:
    Engine::Handle<Engine::ParticleSystem> explosionParticles;
    Engine::Handle<Engine::AudioSource> explosionAudio;
    Engine::Handle<Engine::MeshRenderer> bulletMesh;
    int32_t damage = 60;
    float damageRadius = 10.0f;
    float maxDamageRadius = 5.0f;  // full damage within it
    float flySpeed = 10.0f;
    float maxFlyTime = 5.0f;
    std::string damageInstigator;
    bool autoDestroy = true;

    float totalFlyTime = 0.0f;
    bool exploded = false;
    bool fired = false;

    static constexpr int32_t kMaxTargets = 80;

    const char* TypeName() const override { return "FlyingExplosiveBullet"; }
    static void Reflect(Engine::Reflector<FlyingExplosiveBullet>& r) {
        r.Field("explosionParticles", &FlyingExplosiveBullet::explosionParticles)
            .Field("explosionAudio", &FlyingExplosiveBullet::explosionAudio)
            .Field("bulletMesh", &FlyingExplosiveBullet::bulletMesh)
            .Field("damage", &FlyingExplosiveBullet::damage)
            .Field("damageRadius", &FlyingExplosiveBullet::damageRadius)
            .Field("maxDamageRadius", &FlyingExplosiveBullet::maxDamageRadius)
            .Field("flySpeed", &FlyingExplosiveBullet::flySpeed)
            .Field("maxFlyTime", &FlyingExplosiveBullet::maxFlyTime)
            .Field("damageInstigator", &FlyingExplosiveBullet::damageInstigator)
            .Field("autoDestroy", &FlyingExplosiveBullet::autoDestroy);
    }

    void Update() override;

    Engine::Signal<IBullet*>& Finished() override { return finished_; }
    Engine::GameObject* GetGameObject() override { return gameObject(); }
    bool IsInstant() const override { return false; }
    void SetDamage(int32_t newDamage) override { damage = newDamage; }
    void SetInstigator(const std::string& instigator) override { damageInstigator = instigator; }
    void SetAutoDestroy(bool newAutoDestroy) override { autoDestroy = newAutoDestroy; }
    void Fire() override { fired = true; }

private:
    Engine::Routine Explode();

    Engine::Signal<IBullet*> finished_;
};

}  // namespace Keltra::Weapons
