/*
 * Runs one throw per activation. OnEnable restores the body, mesh and effect and starts the fuse,
 * which arms the collider and later calls Explode unless a collision did so first. Explode deals
 * the area damage and starts ResetRoutine, which switches the object off until the next throw.
 */
#include "world/props/Grenade.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "framework/units/DamageHelper.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(Grenade, "Grenade");

void Grenade::OnEnable() {
    if (Engine::Rigidbody* body = rigidbody.Get()) body->SetIsKinematic(false);
    if (Engine::MeshRenderer* renderer = grenadeRenderer.Get()) renderer->SetEnabled(true);
    if (Engine::GameObject* effect = explosion.Get()) effect->SetActive(false);
    StartRoutine(FuseRoutine());
}

Engine::Routine Grenade::FuseRoutine() {
    Engine::Collider* collider = grenadeCollider.Get();
    if (collider) collider->SetEnabled(false);
    co_await Engine::WaitForSeconds(kArmDelay);
    if (Engine::Collider* armed = grenadeCollider.Get()) armed->SetEnabled(true);
    // The fuse counts from arming: with the default 4 s, the blast comes about 4.1 s after
    // activation.
    co_await Engine::WaitForSeconds(explodeTime);
    if (!exploded_) Explode();
}

void Grenade::OnCollisionEnter(const Engine::Collision&) {
    Explode();
}

void Grenade::Explode() {
    // The collider stays enabled after the blast, so further contacts while the effect plays end
    // here.
    if (exploded_) return;
    exploded_ = true;
    if (Engine::MeshRenderer* renderer = grenadeRenderer.Get()) renderer->SetEnabled(false);
    if (Engine::GameObject* effect = explosion.Get()) effect->SetActive(true);
    DamageHelper::DamageAreaRadius(transform()->position(), damageRadius, maxDamage, maxDamageRadius,
                                   kDamageSource, kInstigator, kMaxTargets);
    StartRoutine(ResetRoutine());
}

Engine::Routine Grenade::ResetRoutine() {
    co_await Engine::WaitForSeconds(kEffectTime);
    if (Engine::Rigidbody* body = rigidbody.Get()) body->SetIsKinematic(true);
    // OnEnable does not clear this flag; left set, it would make the next throw's Explode return
    // at once.
    exploded_ = false;
    if (Engine::GameObject* effect = explosion.Get()) effect->SetActive(false);
    gameObject()->SetActive(false);
}

}  // namespace Keltra::Props
