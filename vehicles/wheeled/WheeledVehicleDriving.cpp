// Throttle, brake and steering for the player and the AI; the per-step speed measurement, wheel meshes and
// engine sound; the engine sound across a game pause.
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "framework/units/UsefulMath.h"
#include "vehicles/wheeled/WheeledVehicle.h"

namespace Keltra::Vehicles {

namespace {
// Below this the car counts as standing, so a throttle against the roll does not brake.
constexpr float kRollingSpeed = 0.02f;
constexpr float kMinAudioVolume = 0.4f;
constexpr float kMaxAudioVolume = 1.0f;
}  // namespace

void WheeledVehicle::UpdateTorque(float axisValue) {
    currentTorqueAxisValue = axisValue;
    for (VehicleWheelController& wheel : wheelControllers) wheel.UpdateTorque(axisValue);
    // Throttle against the roll brakes as well, so a change of direction does not skid on.
    if ((axisValue > 0.0f && currentSpeed < -kRollingSpeed) ||
        (axisValue < 0.0f && currentSpeed > kRollingSpeed))
        StartBraking();
    else
        StopBraking();
}

void WheeledVehicle::UpdateTurn(float axisValue) {
    currentTurnAxisValue = axisValue;
    for (VehicleWheelController& wheel : wheelControllers) wheel.UpdateTurnAngle(axisValue);
}

void WheeledVehicle::StartBraking() {
    if (isBraking) return;
    isBraking = true;
    // Without physics the request waits for the wheels to come back.
    if (!physicsEnabled) return;
    for (VehicleWheelController& wheel : wheelControllers) wheel.StartBraking();
}

void WheeledVehicle::StopBraking() {
    if (!isBraking) return;
    isBraking = false;
    if (!physicsEnabled) return;
    for (VehicleWheelController& wheel : wheelControllers) wheel.StopBraking();
}

void WheeledVehicle::MeasureStep() {
    Engine::Rigidbody* body = rigidbody.Get();
    if (!body) return;
    const Engine::Vector3 velocity = body->velocity();
    const float speed = velocity.magnitude();
    // Vector3::Angle reads 0 when either vector is zero, so a standing car measures +0.
    currentSpeed = Engine::Vector3::Angle(transform()->forward(), velocity) > 90.0f ? -speed : speed;
    for (VehicleWheelController& wheel : wheelControllers) wheel.Update();
    UpdateEngineAudio(Engine::Time::fixedDeltaTime());
}

void WheeledVehicle::UpdateEngineAudio(float step) {
    Engine::AudioSource* audio = engineAudio.Get();
    if (!audio) return;
    using Math::UsefulMath;
    const float pitch =
        UsefulMath::Remap(currentSpeed, minAudioPitchSpeed, maxAudioPitchSpeed, minAudioPitch, maxAudioPitch);
    const float volume =
        UsefulMath::Remap(pitch, minAudioPitch, maxAudioPitch, kMinAudioVolume, kMaxAudioVolume);
    const float t = Engine::Mathf::Clamp(step, 0.0f, 1.0f);
    audio->volume += (volume - audio->volume) * t;
    audio->pitch += (pitch - audio->pitch) * t;
}

void WheeledVehicle::OnTimePaused() {
    Engine::AudioSource* audio = engineAudio.Get();
    if (!audio || !audio->enabled()) return;
    audio->SetEnabled(false);
    engineAudioPaused = true;
}

void WheeledVehicle::OnTimeResumed() {
    if (!engineAudioPaused) return;
    engineAudioPaused = false;
    if (Engine::AudioSource* audio = engineAudio.Get()) audio->SetEnabled(true);
}

}  // namespace Keltra::Vehicles
