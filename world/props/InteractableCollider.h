#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "framework/events/EventArgs.h"
#include "gameflow/game/IInteractable.h"

namespace Keltra::Props {

// The reach of an interactable: a trigger volume that tells the HUD when the player character walks into it
// ("InteractableInRange", only while the object `CanInteract`) and out of it ("InteractableOutOfRange"),
// and takes the prompt away when the trigger is destroyed with the player still inside.
class InteractableCollider : public Engine::Behaviour {
public:
    // The interactable this trigger serves (a component on the object the path names).
    Engine::Handle<Interactions::IInteractable> interactableRef;

    const char* TypeName() const override { return "InteractableCollider"; }
    static void Reflect(Engine::Reflector<InteractableCollider>& r) {
        r.Field("interactableRef", &InteractableCollider::interactableRef);
    }

    void Start() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;
    void OnDestroy() override;

    Interactions::IInteractable* interactable() const { return interactable_.Get(); }
    bool inRange() const { return inRange_; }

private:
    void Raise(const char* eventName);

    // One record for every trigger: its value is set right before each raise.
    static Events::EventArgs<Interactions::IInteractable*> eventArgs_;

    Engine::Handle<Interactions::IInteractable> interactable_;
    bool inRange_ = false;
};

}  // namespace Keltra::Props
