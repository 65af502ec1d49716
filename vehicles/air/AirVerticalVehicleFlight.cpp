// The helicopter in the air: possession, the rotor routines, the per-step lift, yaw and tilt, the engine
// sound, player input with the camera swing, and crashes.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collision.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/Listener.h"
#include "framework/units/UsefulMath.h"
#include "gameflow/input/InputSystem.h"
#include "vehicles/VehicleHandOver.h"
#include "vehicles/air/AirVerticalVehicle.h"

namespace Keltra::Vehicles {

using Events::EventSystem;
using Events::Listener;
using Input::InputSystem;
using Math::UsefulMath;

namespace {
// Every crash in this code is reported under this name, whatever the other body was and whoever
// drove it.
constexpr const char* kCrashInstigator = "Player";
constexpr const char* kCrashSource = "Collision";
}  // namespace

// ---- Possession ----

void AirVerticalVehicle::Possessed() {
    // The flag goes up before OnPossessed is sent, so its listeners already see the vehicle as
    // possessed, though the rotors have not been asked to start yet.
    isPossessed = true;
    OnPossessed.Invoke(this);
    // Whatever placed it (a map cell) must not take the flight with it when it streams out.
    if (transform()->parent()) transform()->SetParent(nullptr, true);
    // Does nothing if the rotors are already starting or running. A shutdown still in progress is
    // broken off, and the spin-up goes on from the speed the rotors have left.
    StartUp();
    // The x angle is replaced by zero in the announcement, so the receiver gets the heading and
    // the roll without the nose-down or nose-up tilt.
    const Engine::Vector3 euler = transform()->eulerAngles();
    VehicleHandOver::AnnouncePossessed(this, {0.0f, euler.y, euler.z});
    RegisterLiftListeners(true);
}

void AirVerticalVehicle::Unpossessed() {
    isPossessed = false;
    // An object that is inactive in the hierarchy skips the spin-down, but its lift listeners are
    // still removed below.
    if (gameObject()->activeInHierarchy()) ShutDown();
    RegisterLiftListeners(false);
    OnUnPossessed.Invoke(this);
}

void AirVerticalVehicle::InputUpdate(bool isFixedUpdate) {
    // Acts on the fixed pass alone, which matches the fixed step handed to the camera swing and
    // the rate at which FixedUpdate reads movementAxis.
    if (!isFixedUpdate) return;
    movementAxis = {InputSystem::xAxisMovement, InputSystem::yAxisMovement};
    if (Engine::Rigidbody* body = rigidbody.Get())
        VehicleHandOver::SwingCamera(transform()->forward(), body->velocity().magnitude(),
                                     Engine::Time::fixedDeltaTime());
}

void AirVerticalVehicle::OnLiftUpPressed() {
    // The axis keeps the latest event rather than the set of held buttons: up gives 1, down gives
    // -1, and a release of either gives 0.
    liftAxis = 1.0f;
}
void AirVerticalVehicle::OnLiftUpReleased() {
    liftAxis = 0.0f;
}
void AirVerticalVehicle::OnLiftDownPressed() {
    liftAxis = -1.0f;
}
void AirVerticalVehicle::OnLiftDownReleased() {
    liftAxis = 0.0f;
}

void AirVerticalVehicle::RegisterLiftListeners(bool add) {
    // Makes repeated calls harmless: the four handlers go in once and are taken out only if they
    // were in, even when Unpossessed comes without a Possessed before it.
    if (add == listensToLift_) return;
    listensToLift_ = add;
    const auto change = [add](const char* name, const Listener& listener) {
        if (add)
            EventSystem::RegisterEventListener(name, listener);
        else
            EventSystem::UnRegisterEventListener(name, listener);
    };
    change(GameEvent::LiftUpPressed, Listener::Of(this, &AirVerticalVehicle::OnLiftUpPressed));
    change(GameEvent::LiftUpReleased, Listener::Of(this, &AirVerticalVehicle::OnLiftUpReleased));
    change(GameEvent::LiftDownPressed, Listener::Of(this, &AirVerticalVehicle::OnLiftDownPressed));
    change(GameEvent::LiftDownReleased, Listener::Of(this, &AirVerticalVehicle::OnLiftDownReleased));
}

// ---- Rotors ----

void AirVerticalVehicle::StartUp() {
    if (isStarting || isRunning) return;
    // The raised run number retires the previous routine without stopping it by hand. If a
    // shutdown runs as number 4, this starts number 5, and the old loop ends at its next check
    // because 4 no longer matches rotorRun_.
    StartRoutine(StartUpRoutine(++rotorRun_));
}

void AirVerticalVehicle::ShutDown() {
    // A spin-up can be broken off as well as a full run. During a shutdown both flags are already
    // false, so a second call does not start another routine.
    if (!isRunning && !isStarting) return;
    StartRoutine(ShutDownRoutine(++rotorRun_));
}

// Adds a share of idleRotorRpm per second, so the climb from standstill to idle takes 1 /
// kSpinRatePerIdle seconds whatever the idle speed is.
Engine::Routine AirVerticalVehicle::StartUpRoutine(uint32_t run) {
    isStarting = true;
    isShuttingDown = false;
    SetEngineAudioEnabled(true);
    while (isStarting && run == rotorRun_) {
        // Tested before the first addition, so rotors still at or above idle after a short
        // shutdown count as running without another wait. The last addition may overshoot idle
        // slightly; FixedUpdate then eases the speed to its target.
        if (currentRotorRpm >= idleRotorRpm) {
            isStarting = false;
            isRunning = true;
            co_return;
        }
        currentRotorRpm += Engine::Time::deltaTime() * idleRotorRpm * kSpinRatePerIdle;
        UpdateSound();
        co_await Engine::NextFrame();
    }
}

Engine::Routine AirVerticalVehicle::ShutDownRoutine(uint32_t run) {
    // Cleared at once, so FixedUpdate stops lifting and steering while Update still turns the
    // slowing rotors through isShuttingDown.
    isRunning = false;
    isStarting = false;
    isShuttingDown = true;
    while (isShuttingDown && run == rotorRun_) {
        if (currentRotorRpm <= 0.0f) {
            SetEngineAudioEnabled(false);
            // The last subtraction can land below zero, and a negative speed would turn the rotors
            // backwards.
            currentRotorRpm = 0.0f;
            isShuttingDown = false;
            co_return;
        }
        currentRotorRpm -= Engine::Time::deltaTime() * idleRotorRpm * kSpinRatePerIdle;
        UpdateSound();
        co_await Engine::NextFrame();
    }
}

const char* AirVerticalVehicle::RotorState() const {
    if (isRunning) return "running";
    if (isStarting) return "starting";
    if (isShuttingDown) return "shutting";
    return "stopped";
}

void AirVerticalVehicle::Update() {
    if (!isRunning && !isStarting && !isShuttingDown) return;
    const float degrees = Engine::Time::deltaTime() * currentRotorRpm * kRpmToDegreesPerSecond;
    for (auto& rotor : rotors)
        if (Engine::Transform* t = rotor.Get())
            t->Rotate(Engine::Vector3::up(), degrees, Engine::Space::Self);
}

// ---- Flight ----

void AirVerticalVehicle::FixedUpdate() {
    // Lift, yaw and tilt belong to the running state alone; during spin-up and spin-down the body
    // is left to the physics engine.
    if (!isRunning) return;
    Engine::Rigidbody* body = rigidbody.Get();
    if (!body) return;
    const float step = Engine::Time::fixedDeltaTime();
    Engine::Transform* t = transform();
    const float mass = body->mass();
    const Engine::Vector3 up = t->up();
    // Both terms contain the mass, so the acceleration is kGravity + engineLiftForce * liftAxis
    // for a vehicle of any weight. The force follows the vehicle's own up axis: tilting turns part
    // of it into sideways motion, and at 30 degrees about 87 percent still points upward.
    body->AddForce(up * (mass * kGravity) + up * (mass * engineLiftForce * liftAxis));
    // The spin is set, not accelerated: without steering it stops turning at once.
    body->AddTorque(Engine::Vector3::up() * (rotationSpeed * movementAxis.x) - body->angularVelocity(),
                    Engine::ForceMode::VelocityChange);
    // The yaw is read back from the current rotation, so the tilt does not work against the turn
    // set above. A sideways input of 0.5 asks for a roll of minus half leftRightAngle.
    targetRotation = {forwardBackAngle * movementAxis.y, t->localEulerAngles().y,
                      -leftRightAngle * movementAxis.x};
    // The step serves as the blend fraction: at 0.02 s each call closes 2 percent of the remaining
    // angle, which makes about 64 percent after one second and never overshoots.
    t->SetLocalRotation(
        Engine::Quaternion::Slerp(t->localRotation(), Engine::Quaternion::Euler(targetRotation), step));
    // Descending (-1) is clamped to 0, so the rotors stay at idle instead of dropping below it.
    const float targetRpm = idleRotorRpm + maxRotorRpm * Engine::Mathf::Clamp(liftAxis, 0.0f, 1.0f);
    currentRotorRpm += (targetRpm - currentRotorRpm) * Engine::Mathf::Clamp(step, 0.0f, 1.0f);
    UpdateSound();
}

// ---- Engine sound ----

float AirVerticalVehicle::TargetPitch() const {
    // The low end of the range depends on the state. Changing to running at idle speed moves the
    // target pitch in one jump, which UpdateSound then smooths out.
    return UsefulMath::Remap(currentRotorRpm, isRunning ? idleRotorRpm : 0.0f, maxRotorRpm,
                             isRunning ? minAudioPitchRunning : minAudioPitchShutdown, maxAudioPitch);
}

float AirVerticalVehicle::TargetVolume(float pitch) const {
    // A running engine is never aimed below half volume: a pitch midway between its limits gives
    // 0.75. Outside that state the volume follows the rotor speed down to silence at 0.
    if (isRunning) return UsefulMath::Remap(pitch, minAudioPitchRunning, maxAudioPitch, 0.5f, 1.0f);
    return UsefulMath::Remap(currentRotorRpm, 0.0f, maxRotorRpm, 0.0f, 1.0f);
}

void AirVerticalVehicle::UpdateSound() {
    Engine::AudioSource* audio = engineAudio.Get();
    if (!audio) return;
    // Needed first, because the running volume is derived from the target pitch and not from the
    // pitch being played.
    const float pitch = TargetPitch();
    const float volume = TargetVolume(pitch);
    const float fraction = Engine::Mathf::Clamp(Engine::Time::fixedDeltaTime(), 0.0f, 1.0f);
    audio->volume += (volume - audio->volume) * fraction;
    audio->pitch += (pitch - audio->pitch) * fraction;
}

void AirVerticalVehicle::SetEngineAudioEnabled(bool enabled) {
    if (Engine::AudioSource* audio = engineAudio.Get()) audio->SetEnabled(enabled);
}

// ---- Crashes ----

void AirVerticalVehicle::OnCollisionEnter(const Engine::Collision& collision) {
    const float speed = collision.relativeVelocity.magnitude();
    // The threshold looks at the impact speed alone, before the masses are weighed, so a slow push
    // by a very heavy body does nothing.
    if (speed < kCrashSpeed) return;
    if (Engine::AudioSource* audio = collisionAudioRef.Get()) audio->Play();
    const Engine::Rigidbody* own = rigidbody.Get();
    // Heavier bodies hurt more: at speed 20, a body of half this vehicle's mass does 10 damage. A
    // share of 1 applies when the other side has no rigidbody, as with plain scenery, or when this
    // vehicle has no usable mass, which also avoids dividing by zero.
    const float share =
        own && collision.rigidbody && own->mass() > 0.0f ? collision.rigidbody->mass() / own->mass() : 1.0f;
    // Truncated, and kept within the integer range however heavy the other body.
    const float damage = Engine::Mathf::Min(speed * share, 2.0e9f);
    ReceiveDamage(static_cast<int32_t>(damage), kCrashInstigator, kCrashSource);
}

}  // namespace Keltra::Vehicles
