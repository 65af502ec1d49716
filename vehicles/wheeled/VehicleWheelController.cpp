/*
 * Turns the car's axis values into torque, brake and steering on one wheel collider and copies the
 * collider's pose to the mesh. Settings are copied from the authored wheel at construction.
 * Handles are resolved on each call, so a wheel whose collider or mesh is gone is skipped quietly.
 */
#include "vehicles/wheeled/VehicleWheelController.h"

namespace Keltra::Vehicles {

VehicleWheelController::VehicleWheelController(const Wheel& wheel)
    : mesh(wheel.mesh),
      physicalWheel(wheel.wheelCollider),
      motorTorque(wheel.motorTorque),
      brakingTorque(wheel.brakingTorque),
      steeringAngle(wheel.steeringAngle) {
    // Without a mesh the transform handle stays empty; Update then does nothing, but the collider
    // can still be driven.
    if (auto* renderer = mesh.Get()) meshTransform = renderer->transform();
    DisablePhysics();
}

void VehicleWheelController::Update() {
    Engine::WheelCollider* wheel = physicalWheel.Get();
    Engine::Transform* target = meshTransform.Get();
    if (!wheel || !target) return;
    Engine::Vector3 position;
    Engine::Quaternion rotation;
    wheel->GetWorldPose(position, rotation);
    target->SetPositionAndRotation(position, rotation);
}

void VehicleWheelController::EnablePhysics() {
    if (auto* wheel = physicalWheel.Get()) wheel->SetEnabled(true);
}

void VehicleWheelController::DisablePhysics() {
    if (auto* wheel = physicalWheel.Get()) wheel->SetEnabled(false);
}

void VehicleWheelController::StartBraking() {
    // The brake is all or nothing: full authored torque here, 0 in StopBraking. The motor torque
    // is left as it is.
    if (auto* wheel = physicalWheel.Get()) wheel->brakeTorque = brakingTorque;
}

void VehicleWheelController::StopBraking() {
    if (auto* wheel = physicalWheel.Get()) wheel->brakeTorque = 0.0f;
}

void VehicleWheelController::UpdateTorque(float axisValue) {
    // With 1000 authored, an axis value of -0.5 gives -500. The value is not clamped here.
    if (auto* wheel = physicalWheel.Get()) wheel->motorTorque = motorTorque * axisValue;
}

void VehicleWheelController::UpdateTurnAngle(float axisValue) {
    // A wheel authored with 0 degrees stays straight for every axis value, so the car can send the
    // same turn to all its wheels.
    if (auto* wheel = physicalWheel.Get()) wheel->steerAngle = steeringAngle * axisValue;
}

}  // namespace Keltra::Vehicles
