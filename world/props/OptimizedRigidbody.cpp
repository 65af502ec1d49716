/*
 * Gives the object a rigidbody only while something has set it in motion. OnTriggerEnter asks
 * StartsEpisode whether the contact is strong enough, then enables the extra triggers, obtains a
 * body and starts SettleRoutine. That routine polls until the motion is over and undoes all of it,
 * leaving only `forceReachedOnce` to carry over to the next contact.
 */
#include "world/props/OptimizedRigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "gameflow/player/PlayerCharacter.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(OptimizedRigidbody, "OptimizedRigidbody");

bool OptimizedRigidbody::StartsEpisode(Engine::Collider* other) const {
    if (!other || episodeRunning()) return false;
    if (!reactToPlayerCharacter && other->GetComponentInParent<PlayerCharacter>()) return false;
    Engine::Rigidbody* body = other->attachedRigidbody();
    if (!body) return false;
    const float speed = body->velocity().magnitude();
    if (speed < kMinimumSpeed) return false;
    // Speed times mass must exceed the requirement: 5 * 10 = 50 passes a limit of 49 but not one
    // of 50. After the first success only the minimum speed counts.
    return forceReachedOnce || speed * body->mass() > requiredForce;
}

void OptimizedRigidbody::OnTriggerEnter(Engine::Collider* other) {
    if (!StartsEpisode(other)) return;
    // Once knocked loose, later nudges need no force.
    if (requiredForce > 0) forceReachedOnce = true;
    startingCollider = other;
    SetTriggersEnabled(true);
    if (!spawnedRigidbody) {
        // A body already on the object is adopted with its own mass and settings, and is destroyed
        // at the end of the episode like an added one.
        Engine::Rigidbody* body = GetComponent<Engine::Rigidbody>();
        if (!body) {
            body = gameObject()->AddComponent<Engine::Rigidbody>();
            body->SetMass(objectMass);
            body->SetFreezeRotation(freezeRigidbodyRotation);
        }
        spawnedRigidbody = body;
    }
    StartRoutine(SettleRoutine());
}

void OptimizedRigidbody::SetTriggersEnabled(bool enabled) {
    for (const auto& trigger : triggerColliders)
        if (Engine::Collider* c = trigger.Get()) c->SetEnabled(enabled);
}

Engine::Routine OptimizedRigidbody::SettleRoutine() {
    float waited = 0.0f;
    while (true) {
        co_await Engine::WaitForSeconds(kSettleCheckInterval);
        waited += kSettleCheckInterval;
        Engine::Rigidbody* body = spawnedRigidbody.Get();
        Engine::Collider* starter = startingCollider.Get();
        if (!body || !starter) break;
        const bool moving = body->velocity().magnitude() >= kMinimumSpeed ||
                            body->angularVelocity().magnitude() >= kMinimumSpeed;
        if (!moving) break;
        // Until the maximum wait is over, only rest or a lost body or starter ends the episode.
        // After that, a still moving body is also removed, but only once the starter is far enough
        // away.
        if (waited < maxRigidbodyDeleteWaitTime) continue;
        if (Engine::Vector3::Distance(starter->transform()->position(), transform()->position()) >
            kStarterDistance)
            break;
    }
    SetTriggersEnabled(false);
    if (Engine::Rigidbody* body = spawnedRigidbody.Get()) Engine::Object::Destroy(body);
    // With the handle emptied, the next episode obtains a body anew.
    spawnedRigidbody.Reset();
    startingCollider.Reset();
}

}  // namespace Keltra::Props
