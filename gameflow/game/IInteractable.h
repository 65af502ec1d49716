#pragma once
#include <string>

#include "engine/core/Signal.h"
#include "gameflow/game/InteractionRequirements.h"

namespace Engine {
class GameObject;
}

namespace Keltra::Interactions {

// An object the player can use when standing next to it: a car door, a mission start point, a snack
// machine. The interaction zone asks CanInteract when the player enters its range, the UI shows the text and
// calls Interact on "InteractPressed". Implementers are components.
class IInteractable {
public:
    virtual ~IInteractable() = default;

    // Raised by the object after a use, with itself.
    Engine::Signal<IInteractable*> OnInteracted;

    virtual void Interact() = 0;
    virtual bool CanInteract() = 0;
    // The object's own scene object (the UI compares it when the player leaves the range).
    virtual Engine::GameObject* GetObjectRef() = 0;
    // A kind name; the interact button chooses its look by it ("Snacks", "Mission", ...).
    virtual std::string GetInteractableType() = 0;
    // The text shown on the interact button.
    virtual std::string GetInteractionText() = 0;
    virtual InteractionRequirements GetInteractionRequirements() = 0;
};

}  // namespace Keltra::Interactions
