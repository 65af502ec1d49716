#pragma once
#include "engine/core/Signal.h"

namespace Engine {
class Camera;
}

// Anything the player can possess: the character on foot, a car, the helicopter. Exactly one controllable has
// the player's input at a time; PossessingManager hands it over and InputSystem feeds it.
//
// Implementers are components (so a Handle<IControllable> can watch them) and raise their own notifications:
//
//     void Car::Possessed() { /* listen to input events, show the car controls */ OnPossessed.Invoke(this); }
//
// Declared in the global namespace: the framework's argument records forward-declare it there.
class IControllable {
public:
    virtual ~IControllable() = default;

    // Raised by the implementer when it is possessed and when it is released.
    Engine::Signal<IControllable*> OnPossessed;
    Engine::Signal<IControllable*> OnUnPossessed;

    // The controllable now receives input: register its input listeners, show its controls.
    virtual void Possessed() = 0;
    // Undo what Possessed did.
    virtual void Unpossessed() = 0;
    // Called by the input system each frame (false) and each fixed physics step (true) while possessed.
    virtual void InputUpdate(bool isFixedUpdate) = 0;
    // True for cars and the helicopter (which are also Keltra::Vehicles::IVehicle).
    virtual bool IsVehicle() = 0;
    // The camera that shows this controllable. Its scene object is switched on while possessed and carries
    // the audio listener. Null when it has none (possession then gives up).
    virtual Engine::Camera* GetCamera() = 0;
};
