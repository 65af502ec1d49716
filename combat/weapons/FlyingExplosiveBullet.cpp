/*
 * Moves a fired rocket forward each frame and turns a hit or a timeout into an explosion routine.
 * The fired and exploded flags gate Update, and the routine clears both at its end so the same
 * object can be launched again.
 */
#include "combat/weapons/FlyingExplosiveBullet.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Physics.h"
#include "framework/units/DamageHelper.h"

namespace Keltra::Weapons {

TOLVARAN_COMPONENT(FlyingExplosiveBullet, "FlyingExplosiveBullet");

void FlyingExplosiveBullet::Update() {
    if (!fired || exploded) return;
    totalFlyTime += Engine::Time::deltaTime();
    // With the default speed of 10 and limit of 5 s, the rocket gets about 50 units far.
    if (totalFlyTime >= maxFlyTime) {
        StartRoutine(Explode());
        return;
    }
    const float step = flySpeed * Engine::Time::deltaTime();
    // The rocket's one hit is all it needs to know.
    static Engine::RaycastHit hitBuffer[1];
    // The ray is just as long as this frame's step, so a fast rocket can't skip through a thin
    // collider. On a hit it explodes where it stands, short of the collider.
    if (Engine::Physics::RaycastNonAlloc(transform()->position(), transform()->forward(), hitBuffer, 1, step,
                                         Engine::Physics::DefaultRaycastLayers) > 0) {
        StartRoutine(Explode());
        return;
    }
    transform()->SetPosition(transform()->position() + transform()->forward() * step);
}

Engine::Routine FlyingExplosiveBullet::Explode() {
    exploded = true;
    if (Engine::MeshRenderer* mesh = bulletMesh.Get()) mesh->SetEnabled(false);
    Engine::ParticleSystem* particles = explosionParticles.Get();
    if (particles) particles->Play();
    if (Engine::AudioSource* audio = explosionAudio.Get()) audio->Play();
    DamageHelper::DamageAreaRadius(transform()->position(), damageRadius, damage, maxDamageRadius,
                                   "Explosive", damageInstigator, kMaxTargets);
    if (particles) co_await Engine::WaitForSeconds(particles->main.duration);
    if (autoDestroy) Destroy(gameObject());
    totalFlyTime = 0.0f;
    // Looked up again through the handle, since the mesh may have gone during the wait.
    if (Engine::MeshRenderer* mesh = bulletMesh.Get()) mesh->SetEnabled(true);
    exploded = false;
    fired = false;
    // Raised last: a listener may pool or relaunch the rocket at once, so its state must already
    // be reset.
    finished_.Invoke(this);
}

}  // namespace Keltra::Weapons
