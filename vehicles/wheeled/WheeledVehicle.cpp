/*
 * Brings a car to life, watches it while it is driven and takes it out of the world again. Awake
 * gathers what the wheels and the template's body say, and Start then launches the loop that turns
 * physics on and off. Fixed steps measure a driven car and destroy it if its speed runs away.
 * OnDestroy undoes the registrations and hands possession back. Entering the car and its
 * possession at start are both passed on as requests and not carried out here.
 */
#include "vehicles/wheeled/WheeledVehicle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/Listener.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/logs/Log.h"
#include "gameflow/player/PlayerCharacter.h"
#include "vehicles/VehicleHandOver.h"

namespace Keltra::Vehicles {

TOLVARAN_COMPONENT(WheeledVehicle, "WheeledVehicle");

using Events::EventSystem;
using Events::Listener;

namespace {
const Logs::Log& log() {
    static const Logs::Log instance("WheeledVehicle");
    return instance;
}
}  // namespace

// The strings are the names the authored data uses, so a member can be renamed freely but its
// string must stay in step with the data.
void WheeledVehicle::Reflect(Engine::Reflector<WheeledVehicle>& r) {
    r.Field("vehicleName", &WheeledVehicle::vehicleName)
        .Field("autoPossess", &WheeledVehicle::autoPossess)
        .Field("clearanceRadius", &WheeledVehicle::clearanceRadius)
        .Field("wheels", &WheeledVehicle::wheels)
        .Field("centerOfMassPosition", &WheeledVehicle::centerOfMassPosition)
        .Field("engineAudio", &WheeledVehicle::engineAudio)
        .Field("minAudioPitch", &WheeledVehicle::minAudioPitch)
        .Field("maxAudioPitch", &WheeledVehicle::maxAudioPitch)
        .Field("minAudioPitchSpeed", &WheeledVehicle::minAudioPitchSpeed)
        .Field("maxAudioPitchSpeed", &WheeledVehicle::maxAudioPitchSpeed)
        .Field("maxTurnAngle", &WheeledVehicle::maxTurnAngle)
        .Field("maxSpeed", &WheeledVehicle::maxSpeed)
        .Field("wheelBase", &WheeledVehicle::wheelBase)
        .Field("cameraRef", &WheeledVehicle::cameraRef)
        .Field("exitPoints", &WheeledVehicle::exitPoints)
        .Field("debugPhysicsOn", &WheeledVehicle::debugPhysicsOn)
        .Field("triggerColliders", &WheeledVehicle::triggerColliders)
        .Field("currentHealth", &WheeledVehicle::currentHealth)
        .Field("maxHealth", &WheeledVehicle::maxHealth)
        .Field("currentArmor", &WheeledVehicle::currentArmor)
        .Field("maxArmor", &WheeledVehicle::maxArmor)
        .Field("healthBarOffset", &WheeledVehicle::healthBarOffset)
        .Field("customShootingTarget", &WheeledVehicle::customShootingTarget)
        .Field("targetReachedRadius", &WheeledVehicle::targetReachedRadius)
        .Field("obstacleLayers", &WheeledVehicle::obstacleLayers)
        .Field("obstacleDetectionBoxMaxSize", &WheeledVehicle::obstacleDetectionBoxMaxSize)
        .Field("obstacleDetectionBoxMinSizeMultiplier",
               &WheeledVehicle::obstacleDetectionBoxMinSizeMultiplier)
        .Field("obstacleDetectionOffset", &WheeledVehicle::obstacleDetectionOffset)
        .Field("detectionSizeReduction", &WheeledVehicle::detectionSizeReduction)
        .Field("accelerationModifier", &WheeledVehicle::accelerationModifier)
        .Field("turnModifier", &WheeledVehicle::turnModifier)
        .Field("positionUpdateOffset", &WheeledVehicle::positionUpdateOffset)
        .Field("distanceToKeepOffGround", &WheeledVehicle::distanceToKeepOffGround)
        .Field("meshes", &WheeledVehicle::meshes)
        .Field("baseSpecColor", &WheeledVehicle::baseSpecColor)
        .Field("explosionRadius", &WheeledVehicle::explosionRadius)
        .Field("explosionMaxDamage", &WheeledVehicle::explosionMaxDamage)
        .Field("destroyAfterExplode", &WheeledVehicle::destroyAfterExplode)
        .Field("fireParticles", &WheeledVehicle::fireParticles)
        .Field("fireAudioRef", &WheeledVehicle::fireAudioRef)
        .Field("explosionParticles", &WheeledVehicle::explosionParticles)
        .Field("explosionAudioRef", &WheeledVehicle::explosionAudioRef);
}

void WheeledVehicle::Awake() {
    physicsMovementDistance =
        GlobalConfigs::GlobalConfig::Get<float>(kPhysicsMovementDistanceKey, kDefaultPhysicsMovementDistance);
    vehicleTransform = transform();
    // Rebuilt from empty, so controllers and authored wheels match one to one and in the same
    // order.
    wheelControllers.clear();
    wheelControllers.reserve(wheels.size());
    totalMotorTorque = 0.0f;
    for (const Wheel& wheel : wheels) {
        // Building a controller switches its collider off, so after this loop no wheel is
        // simulated until physics is turned on.
        wheelControllers.emplace_back(wheel);
        // The sum is the torque of all wheels at full throttle: four wheels at the default 1000
        // give 4000.
        totalMotorTorque += wheel.motorTorque;
        // The widest wheel can raise the authored limit but never lower it: a limit of 0 with
        // wheels at 30, 30, 0 and 0 becomes 30, while a limit of 40 stays 40.
        if (wheel.steeringAngle > maxTurnAngle) maxTurnAngle = wheel.steeringAngle;
    }
    // The values are copied out because this body is removed later, and they are still needed when
    // the car has none.
    if (auto* body = GetComponent<Engine::Rigidbody>()) {
        mass = body->mass();
        drag = body->drag();
        angularDrag = body->angularDrag();
        // Seen, but not simulated, until the first mode pass takes it away.
        body->SetIsKinematic(true);
        templateBody_ = body;
    }
    // The far-car motion divides by both.
    if (mass <= 0.0f || maxTurnAngle == 0.0f)
        log().Error("car '" + gameObject()->name + "' needs a body mass above 0 and a steering wheel",
                    "Awake");
    // Paired with the call in OnDestroy; the two must stay balanced.
    RegisterPauseListeners(true);
}

void WheeledVehicle::Start() {
    // Cars given AI before their first frame (traffic) face their first goal before the first mode pass.
    if (aiEnabled) {
        AiStart();
        // AiStart can destroy the car when its provider has no way onward. The return keeps the
        // mode loop, the brake and the possession request off a car that is on its way out.
        if (gameObject()->IsDestroyPending()) return;
    }
    StartRoutine(PhysicsModeLoop());
    // Every car that gets this far starts with its brake on, so a parked one does not begin by
    // rolling.
    StartBraking();
    // Asked for last, after the mode loop has been started and the brake set.
    if (autoPossess)
        EventSystem::CallEvent(GameEvent::PossessControllable,
                               PossessControllableEventArgs(this, false, false));
}

void WheeledVehicle::FixedUpdate() {
    // A car without physics has no body to measure, and one that nobody drives is left alone, so
    // neither the speed limit nor the measurement applies to it.
    if (!physicsEnabled || !(isPossessed || aiEnabled)) return;
    Engine::Rigidbody* body = rigidbody.Get();
    if (!body) return;
    // Uses the full velocity in any direction, falling included. Exactly 600 is still allowed.
    if (body->velocity().magnitude() > kOverspeed) {
        OverspeedDestroy();
        // Leaves before MeasureStep, so a car just marked for destruction is not measured again.
        return;
    }
    MeasureStep();
}

// Only the player's own car takes the character with it; one driven by AI is simply destroyed. The
// kill has to come before the destruction.
void WheeledVehicle::OverspeedDestroy() {
    // The driver dies the way a blown-up car kills them, so the death routine and the respawn run; the
    // character would otherwise vanish with the car and leave nothing possessed.
    if (isPossessed)
        if (PlayerCharacter* driver = Player::currentCharacter.Get()) driver->Kill("Other", "Other");
    Engine::Object::Destroy(gameObject());
}

// Subscribers hear of the destruction first, before possession is handed back and the cancellation
// source is cancelled. The hand-over gets `isPossessed` as it stands after they have run, so a
// subscriber that changes it changes what is handed back.
void WheeledVehicle::OnDestroy() {
    OnDestroyed.Invoke(this);
    VehicleHandOver::HandBackOnDestroy(*this, isPossessed);
    cancellationSource.Cancel();
    RegisterPauseListeners(false);
}

// A car at 0 health or below cannot be entered, and neither can one already possessed.
bool WheeledVehicle::CanInteract() {
    return !isPossessed && currentHealth > 0;
}

void WheeledVehicle::Interact() {
    // Checked again here, as the car may have been taken or wrecked since the caller last asked.
    if (!CanInteract()) return;
    VehicleHandOver::RequestPossession(this, this);
}

// The authored target wins while it still exists; once its handle is empty, aim falls back to the
// car's own transform.
Engine::Transform* WheeledVehicle::GetShootingTarget() const {
    if (Engine::Transform* target = customShootingTarget.Get()) return target;
    return transform();
}

// One list serves both adding and removing, so an event added here is also removed on destruction.
// Each listener is built from the same object and method both times, which is what identifies it
// for removal.
void WheeledVehicle::RegisterPauseListeners(bool add) {
    const auto change = [add](const char* name, const Listener& listener) {
        if (add)
            EventSystem::RegisterEventListener(name, listener);
        else
            EventSystem::UnRegisterEventListener(name, listener);
    };
    change(GameEvent::TimePaused, Listener::Of(this, &WheeledVehicle::OnTimePaused));
    change(GameEvent::TimeResumed, Listener::Of(this, &WheeledVehicle::OnTimeResumed));
}

}  // namespace Keltra::Vehicles
