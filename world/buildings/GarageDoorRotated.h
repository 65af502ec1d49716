#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Signal.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"

namespace Keltra::Buildings {

// A door leaf that swings about one local axis: `Open` turns it by `rotationAngle` degrees at
// `rotationSpeed` degrees per second of game time, `Close` turns it back to shut (identity). A command
// against the running movement reverses it from where the leaf stands; each movement snaps to its end and
// raises `Opened` or `Closed`.
class GarageDoorRotated : public Engine::Behaviour {
public:
    Engine::Handle<Engine::GameObject> doorObject;
    Engine::Vector3 rotationAxis{1, 0, 0};
    float rotationAngle = 92.0f;
    float rotationSpeed = 20.0f;
    float currentAngle = 0.0f;
    bool isOpening = false;
    bool isClosing = false;
    bool isOpen = false;
    bool isClosed = true;

    Engine::Signal<> Opened;
    Engine::Signal<> Closed;

    static void Reflect(Engine::Reflector<GarageDoorRotated>& r) {
        r.Field("doorObject", &GarageDoorRotated::doorObject)
            .Field("rotationAxis", &GarageDoorRotated::rotationAxis)
            .Field("rotationAngle", &GarageDoorRotated::rotationAngle)
            .Field("rotationSpeed", &GarageDoorRotated::rotationSpeed);
    }
    const char* TypeName() const override { return "GarageDoorRotated"; }

    void Open();
    void Close();
    // The leaf's angle from shut: the authored end once a movement is over, else the angle turned so far.
    float LeafAngle() const;
    // "open", "opening", "closing" or "closed".
    const char* StateName() const;

    // A movement cut off by deactivation (its cell streamed out) goes on when the door is back.
    void OnEnable() override;

private:
    void StartMovement();
    Engine::Routine OpenMovement();
    Engine::Routine CloseMovement();
    // Turns the leaf about its own axes by `degrees` along the axis.
    void Turn(float degrees);

    Engine::RoutineId movement_{};
    bool moving_ = false;
};

}  // namespace Keltra::Buildings
