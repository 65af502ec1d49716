#pragma once
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "vehicles/wheeled/Wheel.h"

namespace Keltra::Vehicles {

// Drives one wheel collider for its car and keeps the wheel's mesh on it. The collider stays off until the
// car turns physics on; while off it keeps the torque, brake and steer it was given.
class VehicleWheelController {
public:
    explicit VehicleWheelController(const Wheel& wheel);

    // The mesh follows the collider's pose.
    void Update();
    void EnablePhysics();
    void DisablePhysics();
    void StartBraking();
    void StopBraking();
    // Axis values in [-1, 1]: negative torque drives backwards, a negative turn steers left.
    void UpdateTorque(float axisValue);
    void UpdateTurnAngle(float axisValue);

    Engine::Handle<Engine::MeshRenderer> mesh;
    Engine::Handle<Engine::Transform> meshTransform;
    Engine::Handle<Engine::WheelCollider> physicalWheel;
    float motorTorque;
    float brakingTorque;
    float steeringAngle;
};

}  // namespace Keltra::Vehicles
