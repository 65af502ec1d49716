/*
 * Turns the player character's trigger contacts into range events that carry the interactable.
 * Entry and exit share one filter for the collider, and `inRange_` remembers an announced entry so
 * that OnDestroy knows whether one is still open. Every event goes out through Raise, which fills
 * the shared record first.
 */
#include "world/props/InteractableCollider.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "gameflow/player/PlayerCharacter.h"

namespace Keltra::Props {

TOLVARAN_COMPONENT(InteractableCollider, "InteractableCollider");

Events::EventArgs<Interactions::IInteractable*> InteractableCollider::eventArgs_{nullptr};

namespace {
// The character's own body capsule carries the component; its separate trigger capsule does not, so one
// walk-in counts once.
bool CarriesPlayerCharacter(const Engine::Collider* other) {
    return other && other->GetComponent<PlayerCharacter>() != nullptr;
}
}  // namespace

void InteractableCollider::Start() {
    interactable_ = interactableRef.Get();
}

void InteractableCollider::OnTriggerEnter(Engine::Collider* other) {
    if (!CarriesPlayerCharacter(other)) return;
    Interactions::IInteractable* target = interactable_.Get();
    // Asked only on entry: an object that becomes usable while the player stands inside is not
    // announced until the next entry.
    if (!target || !target->CanInteract()) return;
    inRange_ = true;
    Raise(GameEvent::InteractableInRange);
}

void InteractableCollider::OnTriggerExit(Engine::Collider* other) {
    if (!CarriesPlayerCharacter(other)) return;
    // Exit does not ask CanInteract, so a prompt is withdrawn even if the object became unusable
    // meanwhile.
    inRange_ = false;
    Raise(GameEvent::InteractableOutOfRange);
}

void InteractableCollider::OnDestroy() {
    if (!inRange_) return;
    inRange_ = false;
    Raise(GameEvent::InteractableOutOfRange);
}

void InteractableCollider::Raise(const char* eventName) {
    eventArgs_.value = interactable_.Get();
    Events::EventSystem::CallEvent(eventName, eventArgs_);
}

}  // namespace Keltra::Props
