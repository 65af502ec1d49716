/*
 * Tracks one occupant at a time by collider id. OnTriggerEnter takes the free zone and, if its
 * object is active, starts Watch; OnTriggerExit frees the zone for that same collider, and Watch
 * frees it when the occupant is destroyed without an exit. All three go through triggerOn and
 * triggeringCollider, so whichever frees the zone first is the one that raises Left.
 */
#include "framework/helpers/TriggerCollider.h"

#include "engine/core/GameObject.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "framework/contracts/IVehicle.h"
#include "framework/contracts/Player.h"

TOLVARAN_COMPONENT(TriggerCollider, "TriggerCollider");

// The registry only knows the character by handle: look for that component on the collider's object and
// above.
bool TriggerCollider::BelongsToPlayerCharacter(const Engine::Collider* other) {
    const Engine::ObjectId character = Player::currentCharacter.Id();
    // With no live character registered nothing matches, so a zone with onlyPlayerCharacter set
    // cannot be taken.
    if (!Player::currentCharacter) return false;
    for (const Engine::Transform* t = other->transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (c->Id() == character) return true;
    return false;
}

bool TriggerCollider::Counts(Engine::Collider* other) const {
    if (onlyPlayerCharacter && !BelongsToPlayerCharacter(other)) return false;
    if (onlyVehicle && !other->GetComponentInParent<Keltra::Vehicles::IVehicle>()) return false;
    return true;
}

void TriggerCollider::OnTriggerEnter(Engine::Collider* other) {
    if (!other || !Counts(other) || triggerOn) return;
    // State is stored before Entered is raised, so a handler that reads the zone finds it taken.
    triggerOn = true;
    triggeringCollider = other;
    if (gameObject()->activeInHierarchy()) StartRoutine(Watch(triggeringCollider));
    Entered.Invoke(other);
}

void TriggerCollider::OnTriggerExit(Engine::Collider* other) {
    if (!triggerOn || !other || triggeringCollider.Id() != other->Id() || !Counts(other)) return;
    triggerOn = false;
    triggeringCollider.Reset();
    Left.Invoke();
}

Engine::Routine TriggerCollider::Watch(Engine::Handle<Engine::Collider> watched) {
    while (true) {
        co_await Engine::NextFrame();
        // Released by a normal exit (and perhaps taken again since): this watch is over.
        if (!triggerOn || triggeringCollider.Id() != watched.Id()) co_return;
        // The handle turns false once the collider is destroyed, while its id still compares equal
        // above.
        if (!watched) {
            triggerOn = false;
            triggeringCollider.Reset();
            Left.Invoke();
            co_return;
        }
    }
}
