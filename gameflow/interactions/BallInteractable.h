/*
 * Presents a ball as something the player can use at any time and without requirements, with the
 * push itself left to Interact.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Rigidbody.h"
#include "gameflow/game/IInteractable.h"

namespace Keltra::Interactions {

// A ball the player can toss upward.
class BallInteractable : public Engine::Behaviour, public IInteractable {
public:
    // Used as the y component of the force, with x and z at 0.
    static constexpr float kThrowForce = 500.0f;

    // May stay empty: a use then pushes nothing.
    Engine::Handle<Engine::Rigidbody> rigidbodyRef;

    static void Reflect(Engine::Reflector<BallInteractable>& r) {
        r.Field("rigidbodyRef", &BallInteractable::rigidbodyRef);
    }
    const char* TypeName() const override { return "BallInteractable"; }

    void Interact() override;
    // There is no cooldown or ground check, so a ball still in the air can be pushed again.
    bool CanInteract() override { return true; }
    Engine::GameObject* GetObjectRef() override { return gameObject(); }
    std::string GetInteractableType() override { return "Ball"; }
    std::string GetInteractionText() override { return "Throw ball up."; }
    InteractionRequirements GetInteractionRequirements() override { return InteractionRequirements::none; }
};

}  // namespace Keltra::Interactions
