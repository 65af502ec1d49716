#pragma once
#include <cstdint>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "framework/units/IUnit.h"

namespace Keltra::Props {

// A gas tank that blows up when shot or caught in a blast: 0.3 s after its health reaches 0 it damages
// everything within `explosionRadius` ("Explosive", credited to whoever destroyed it), so a cluster of tanks
// goes off one after another. The tank's body goes 0.1 s after the blast, the object once the explosion
// effect has played out.
class PropaneTankExplosive : public Engine::Behaviour, public Units::IUnit {
public:
    static constexpr const char* kUnitType = "PropaneTank";
    static constexpr const char* kDamageSource = "Explosive";
    static constexpr int32_t kMaxHealth = 200;
    static constexpr int32_t kMaxTargets = 20;
    static constexpr float kFuseDelay = 0.3f;
    static constexpr float kMeshDelay = 0.1f;

    Engine::Handle<Engine::GameObject> meshObject;
    Engine::Handle<Engine::ParticleSystem> explosionParticles;
    Engine::Handle<Engine::AudioSource> explosionAudio;
    int32_t health = kMaxHealth;
    int32_t explosionDamage = 500;
    float explosionRadius = 50.0f;
    float maxDamageRadius = 32.0f;

    const char* TypeName() const override { return "PropaneTankExplosive"; }
    static void Reflect(Engine::Reflector<PropaneTankExplosive>& r) {
        r.Field("meshObject", &PropaneTankExplosive::meshObject)
            .Field("explosionParticles", &PropaneTankExplosive::explosionParticles)
            .Field("explosionAudio", &PropaneTankExplosive::explosionAudio)
            .Field("health", &PropaneTankExplosive::health)
            .Field("explosionDamage", &PropaneTankExplosive::explosionDamage)
            .Field("explosionRadius", &PropaneTankExplosive::explosionRadius)
            .Field("maxDamageRadius", &PropaneTankExplosive::maxDamageRadius);
    }

    Engine::Signal<IUnit*>& OnHealthUpdated() override { return onHealthUpdated_; }
    Engine::Signal<IUnit*>& OnKilled() override { return onKilled_; }
    std::string GetUnitType() const override { return kUnitType; }
    bool IsTargetable() const override { return false; }
    Engine::Transform* GetShootingTarget() const override { return transform(); }
    Engine::Vector3 GetHealthBarOffset() const override { return Engine::Vector3::zero(); }
    int32_t GetHealth() const override { return health; }
    int32_t GetMaxHealth() const override { return kMaxHealth; }
    int32_t GetArmor() const override { return 0; }
    int32_t GetMaxArmor() const override { return 0; }
    // Every damage that leaves the tank at 0 health notifies OnKilled; the explosion itself happens once.
    void ReceiveDamage(int32_t damageAmount, const std::string& damageInstigator,
                       const std::string& damageSource) override;
    void ReceiveHeal(int32_t, const std::string&, const std::string&) override {}
    void ReceiveArmor(int32_t, const std::string&, const std::string&) override {}
    void Kill(const std::string& killInstigator, const std::string& damageSource) override;

    bool isExploded() const { return isExploded_; }

private:
    Engine::Routine ExplosionSequence(std::string instigator);

    bool isExploded_ = false;
    // OnHealthUpdated is never raised: nothing shows a tank's health.
    Engine::Signal<IUnit*> onHealthUpdated_;
    Engine::Signal<IUnit*> onKilled_;
};

}  // namespace Keltra::Props
