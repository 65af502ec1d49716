#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "gameflow/game/IInteractable.h"

namespace Keltra::Interactions {

// A spot where a mission's bomb is handled: the use only notifies, the bomb stage places its bomb on
// OnInteracted.
class BombPlacementInteractable : public Engine::Behaviour, public IInteractable {
public:
    static void Reflect(Engine::Reflector<BombPlacementInteractable>&) {}
    const char* TypeName() const override { return "BombPlacementInteractable"; }

    void Interact() override { OnInteracted.Invoke(this); }
    bool CanInteract() override { return true; }
    Engine::GameObject* GetObjectRef() override { return gameObject(); }
    std::string GetInteractableType() override { return "Placer"; }
    std::string GetInteractionText() override { return "Place"; }
    InteractionRequirements GetInteractionRequirements() override { return InteractionRequirements::none; }
};

}  // namespace Keltra::Interactions
