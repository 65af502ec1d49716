/*
 * Counts damage down to zero health and then runs the explosion as a timed routine. Kill goes
 * through ReceiveDamage, so both ways of destroying the tank notify listeners before the routine
 * is started. The exploded flag is set ahead of the first wait, which keeps damage taken during
 * the fuse from setting off a second blast.
 */
#include "world/props/PropaneTankExplosive.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "framework/units/DamageHelper.h"
#include "framework/units/UsefulMath.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(PropaneTankExplosive, "PropaneTankExplosive");

void PropaneTankExplosive::ReceiveDamage(int32_t damageAmount, const std::string& damageInstigator,
                                         const std::string&) {
    int32_t newHealth = health, newArmor = 0;
    Math::UsefulMath::CalculateRemainingHealthArmorAfterDamage(damageAmount, health, 0, newHealth, newArmor);
    health = newHealth;
    if (health > 0) return;
    onKilled_.Invoke(this);
    if (!isExploded_) StartRoutine(ExplosionSequence(damageInstigator));
}

void PropaneTankExplosive::Kill(const std::string& killInstigator, const std::string& damageSource) {
    ReceiveDamage(health, killInstigator, damageSource);
}

// The instigator is taken by value because the routine outlives the caller's string across its
// waits.
Engine::Routine PropaneTankExplosive::ExplosionSequence(std::string instigator) {
    if (isExploded_) co_return;
    isExploded_ = true;
    co_await Engine::WaitForSeconds(kFuseDelay);
    Engine::ParticleSystem* particles = explosionParticles.Get();
    if (particles) particles->Play();
    if (Engine::AudioSource* audio = explosionAudio.Get()) audio->Play();
    DamageHelper::DamageAreaRadius(transform()->position(), explosionRadius, explosionDamage, maxDamageRadius,
                                   kDamageSource, instigator, kMaxTargets);
    co_await Engine::WaitForSeconds(kMeshDelay);
    if (Engine::GameObject* mesh = meshObject.Get()) mesh->SetActive(false);
    // The handle is read again because the effect may have been destroyed during the wait.
    if (particles = explosionParticles.Get(); particles) {
        // A stopped simulation would hold the tank forever; it then waits the plain duration.
        const float speed = particles->main.simulationSpeed > 0.0f ? particles->main.simulationSpeed : 1.0f;
        // A 3 s effect at speed 1.5 keeps the object for 2 s.
        co_await Engine::WaitForSeconds(particles->main.duration / speed);
    }
    Engine::Object::Destroy(gameObject());
}

}  // namespace Keltra::Props
