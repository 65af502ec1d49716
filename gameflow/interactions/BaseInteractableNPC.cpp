/*
 * Supplies the fallback behaviour of a character that can be used and shot at. A use raises the
 * global event and then the object's own signal. Hits and kills only write a log line, leaving
 * health unchanged and both unit signals silent, so a derived class that overrides them has to do
 * that work itself.
 */
#include "gameflow/interactions/BaseInteractableNPC.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/data/ComponentRegistry.h"
#include "gameflow/interactions/InteractableEvents.h"

namespace Keltra::Interactions {

TOLVARAN_COMPONENT(BaseInteractableNPC, "BaseInteractableNPC");

void BaseInteractableNPC::Interact() {
    RaiseInteracting(this);
    OnInteracted.Invoke(this);
}

InteractionRequirements BaseInteractableNPC::GetInteractionRequirements() {
    throw std::logic_error("BaseInteractableNPC::GetInteractionRequirements is not implemented");
}

// The character's own transform stands in when the handle yields nothing, so callers get a point
// to aim at either way.
Engine::Transform* BaseInteractableNPC::GetShootingTarget() const {
    if (Engine::Transform* target = shootingTarget.Get()) return target;
    return transform();
}

void BaseInteractableNPC::ReceiveDamage(int32_t, const std::string&, const std::string&) {
    Engine::EngineLog::Info("Default damage receive. Override this to apply custom damage receive result.");
}

void BaseInteractableNPC::ReceiveHeal(int32_t, const std::string&, const std::string&) {
    throw std::logic_error("BaseInteractableNPC::ReceiveHeal is not implemented");
}

void BaseInteractableNPC::ReceiveArmor(int32_t, const std::string&, const std::string&) {
    throw std::logic_error("BaseInteractableNPC::ReceiveArmor is not implemented");
}

void BaseInteractableNPC::Kill(const std::string&, const std::string&) {
    Engine::EngineLog::Info("Default kill. Override this to apply custom kill result.");
}

}  // namespace Keltra::Interactions
