/*
 * Puts a snack up for sale: the offer depends on the player's balance, and a use takes the money
 * before it heals.
 */
#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "gameflow/game/IInteractable.h"

namespace Keltra::Interactions {

// Sells the player a snack: `cashPrize` "Money" for `healAmount` health.
class SnackMachineInteractable : public Engine::Behaviour, public IInteractable {
public:
    // Serves as both the balance required and the amount taken, so the two cannot drift apart.
    int32_t cashPrize = 0;
    // Passed unchanged to the character's ReceiveHeal.
    int32_t healAmount = 0;

    static void Reflect(Engine::Reflector<SnackMachineInteractable>& r) {
        r.Field("cashPrize", &SnackMachineInteractable::cashPrize)
            .Field("healAmount", &SnackMachineInteractable::healAmount);
    }
    const char* TypeName() const override { return "SnackMachineInteractable"; }

    void Interact() override;
    // Depends on the balance at the moment of the call, so the answer can differ between two
    // calls.
    bool CanInteract() override;
    Engine::GameObject* GetObjectRef() override { return gameObject(); }
    std::string GetInteractableType() override { return "Snacks"; }
    std::string GetInteractionText() override { return "Buy snack"; }
    InteractionRequirements GetInteractionRequirements() override { return InteractionRequirements::none; }
};

}  // namespace Keltra::Interactions
