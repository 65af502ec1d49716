// Physics near the camera, none far from it: the once-a-second mode loop and the switch between the two.
#include "engine/core/FrameProfiler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "vehicles/wheeled/WheeledVehicle.h"

namespace Keltra::Vehicles {

namespace {
constexpr double kModeCheckSeconds = 1.0;
}  // namespace

// Returns null without a render system or when every camera draws into a texture. Callers differ
// on that: DespawnWhenFar removes the car, while KinematicMovement keeps its last refreshRate.
Engine::Camera* WheeledVehicle::FirstCamera() {
    Engine::RenderSystem* render = Engine::RenderSystem::Find();
    if (!render) return nullptr;
    // Off-screen cameras (the armory's preview) never count as the player's view.
    for (Engine::Camera* camera : render->cameras())
        if (camera && !camera->targetTexture) return camera;
    return nullptr;
}

Engine::Routine WheeledVehicle::PhysicsModeLoop() {
    // The token is checked once per round, so after a cancel the loop ends when its current wait
    // is over.
    const Engine::CancellationToken token = cancellationSource.Token();
    while (!token.IsCancellationRequested()) {
        UpdatePhysicsMode();
        // This first pass has seen the template's body; from now on a body only comes with physics.
        if (Engine::Rigidbody* body = templateBody_.Get()) {
            // Resetting the reference makes this a one-time step. The body survives if rigidbody
            // refers to it.
            templateBody_.Reset();
            if (body != rigidbody.Get()) Engine::Object::Destroy(body);
        }
        // Game time: a pause holds the loop.
        co_await Engine::WaitForSeconds(kModeCheckSeconds);
    }
}

void WheeledVehicle::UpdatePhysicsMode() {
    TOLVARAN_PROFILE_SCOPE("ai.carMode");
    // Without a camera the previous transform stays tracked, so a brief gap does not switch the
    // mode by itself.
    if (Engine::Camera* camera = FirstCamera()) refreshRateTrackedTransform = camera->transform();
    const float limit =
        physicsMovementDistance ? physicsMovementDistance->value : kDefaultPhysicsMovementDistance;
    const Engine::Vector3 position = transform()->position();
    bool on = false;
    // With nothing to track, the distance is measured from the world origin, and debugPhysicsOn
    // can force physics on.
    if (Engine::Transform* tracked = refreshRateTrackedTransform.Get())
        on = Engine::Vector3::Distance(tracked->position(), position) < limit;
    else
        on = position.magnitude() < limit || debugPhysicsOn;
    // Called on every pass; both methods return at once when the car is already in the wanted
    // mode.
    if (on)
        EnablePhysicsMode();
    else
        DisablePhysicsMode();
}

// A body marked for destruction counts as absent, so EnablePhysicsMode can add a new one while the
// old one is still attached.
Engine::Rigidbody* WheeledVehicle::PresentBody() const {
    Engine::Rigidbody* body = GetComponent<Engine::Rigidbody>();
    return body && !body->IsDestroyPending() ? body : nullptr;
}

void WheeledVehicle::EnablePhysicsMode() {
    if (PresentBody()) return;
    TOLVARAN_PROFILE_COUNT("modeSwitches", 1);
    Engine::Rigidbody* body = gameObject()->AddComponent<Engine::Rigidbody>();
    // Each switch creates a fresh body, so its settings must be applied again every time.
    body->SetMass(mass);
    body->SetDrag(drag);
    body->SetAngularDrag(angularDrag);
    body->SetCenterOfMass(centerOfMassPosition);
    rigidbody = body;
    for (VehicleWheelController& wheel : wheelControllers) {
        // The wheels are told directly: the car's own StartBraking and StopBraking return early
        // when isBraking already matches.
        wheel.EnablePhysics();
        // The wheels kept whatever brake they had when physics went off; the request made since counts.
        if (isBraking)
            wheel.StartBraking();
        else
            wheel.StopBraking();
    }
    SetEngineAudioEnabled(true);
    // This also ends KinematicMovement, which tests the flag after each wait.
    physicsEnabled = true;
}

void WheeledVehicle::DisablePhysicsMode() {
    Engine::Rigidbody* body = PresentBody();
    if (!body) return;
    TOLVARAN_PROFILE_COUNT("modeSwitches", 1);
    // Must be cleared before KinematicMovement starts below, since its first test runs inside
    // StartRoutine and would end it at once.
    physicsEnabled = false;
    for (VehicleWheelController& wheel : wheelControllers) wheel.DisablePhysics();
    Engine::Object::Destroy(body);
    rigidbody.Reset();
    SetEngineAudioEnabled(false);
    // An earlier loop may still be in its wait. Finding physicsEnabled false again, it would go on
    // and move the car a second time alongside the new loop.
    if (kinematicLoop_) StopRoutine(kinematicLoop_);
    kinematicLoop_ = StartRoutine(KinematicMovement());
}

void WheeledVehicle::SetEngineAudioEnabled(bool enabled) {
    if (Engine::AudioSource* audio = engineAudio.Get()) audio->SetEnabled(enabled);
}

// Without a body the velocity follows from the signed speed: at -5 it points backward along the
// car with length 5.
Engine::Vector3 WheeledVehicle::GetVelocity() {
    if (physicsEnabled)
        if (Engine::Rigidbody* body = rigidbody.Get()) return body->velocity();
    return transform()->forward() * currentSpeed;
}

// References that no longer lead to a collider are skipped, here and in DeactivateTriggers.
void WheeledVehicle::ActivateTriggers() {
    for (auto& trigger : triggerColliders)
        if (Engine::Collider* collider = trigger.Get()) collider->SetEnabled(true);
}

void WheeledVehicle::DeactivateTriggers() {
    for (auto& trigger : triggerColliders)
        if (Engine::Collider* collider = trigger.Get()) collider->SetEnabled(false);
}

}  // namespace Keltra::Vehicles
