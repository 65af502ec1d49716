#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

class IControllable;

namespace Keltra::Props {

// Marks the object that holds the player's controllable: if the object is destroyed while it still holds
// one (a vehicle blown up or streamed out with the player inside), possession is told to let go of it and
// the controllable is released.
class CurrentlyPossessedObject : public Engine::Behaviour {
public:
    const char* TypeName() const override { return "CurrentlyPossessedObject"; }
    static void Reflect(Engine::Reflector<CurrentlyPossessedObject>&) {}

    void SetInfo(IControllable* controllable);
    // Forgets the controllable and removes this component.
    void Remove();

    IControllable* controllable() const { return controllable_.Get(); }

    void OnDestroy() override;

private:
    Engine::Handle<IControllable> controllable_;
};

}  // namespace Keltra::Props
