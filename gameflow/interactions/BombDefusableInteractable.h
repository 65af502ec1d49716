#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "gameflow/game/IInteractable.h"

namespace Keltra::Interactions {

// A spot where a mission's bomb is handled: the use only notifies, the bomb stage defuses its bomb on
// OnInteracted.
class BombDefusableInteractable : public Engine::Behaviour, public IInteractable {
public:
    static void Reflect(Engine::Reflector<BombDefusableInteractable>&) {}
    const char* TypeName() const override { return "BombDefusableInteractable"; }

    void Interact() override { OnInteracted.Invoke(this); }
    bool CanInteract() override { return true; }
    Engine::GameObject* GetObjectRef() override { return gameObject(); }
    std::string GetInteractableType() override { return "DefusableBomb"; }
    std::string GetInteractionText() override { return "Defuse"; }
    InteractionRequirements GetInteractionRequirements() override { return InteractionRequirements::none; }
};

}  // namespace Keltra::Interactions
