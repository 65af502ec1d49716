#pragma once
#include "engine/data/Reflect.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"

namespace Keltra::Vehicles {

// One wheel of a car as its template authors it: the visible mesh, the physical wheel and what the wheel
// does at full throttle, full brake and full turn.
struct Wheel {
    Engine::Handle<Engine::MeshRenderer> mesh;
    Engine::Handle<Engine::WheelCollider> wheelCollider;
    float motorTorque = 1000.0f;
    float brakingTorque = 300.0f;
    // Degrees at full turn; 0 for a wheel that does not steer.
    float steeringAngle = 0.0f;

    static void Reflect(Engine::Reflector<Wheel>& r) {
        r.Field("mesh", &Wheel::mesh)
            .Field("wheelCollider", &Wheel::wheelCollider)
            .Field("motorTorque", &Wheel::motorTorque)
            .Field("brakingTorque", &Wheel::brakingTorque)
            .Field("steeringAngle", &Wheel::steeringAngle);
    }
};

}  // namespace Keltra::Vehicles
