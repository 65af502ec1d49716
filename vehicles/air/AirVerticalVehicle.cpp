/*
 * Sets up the helicopter and carries it through damage, death and removal. Damage and kills meet
 * in StartDeath, which lets one DeathSequence run; that routine shuts the rotors down, tells the
 * kill listeners, sets off the blast and finally destroys the object. Destruction leads to
 * OnDestroy, which hands the player back if the vehicle is still possessed. Health changes are
 * written first and announced through NotifyHealthUpdated afterwards.
 */
#include "vehicles/air/AirVerticalVehicle.h"

#include <exception>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "framework/logs/Log.h"
#include "framework/units/DamageHelper.h"
#include "framework/units/UsefulMath.h"
#include "vehicles/VehicleHandOver.h"

namespace Keltra::Vehicles {

TOLVARAN_COMPONENT(AirVerticalVehicle, "AirVerticalVehicle");

namespace {
// Built on first use, so it does not depend on the order in which static objects are initialised.
const Logs::Log& log() {
    static const Logs::Log instance("AirVerticalVehicle");
    return instance;
}
constexpr const char* kBlastSource = "Explosion";
}  // namespace

// Binds the authored fields only; flight state such as the rotor speed and the possession flag
// stays out. Current health and armor are included, so a helicopter can be authored already
// damaged.
void AirVerticalVehicle::Reflect(Engine::Reflector<AirVerticalVehicle>& r) {
    r.Field("engineLiftForce", &AirVerticalVehicle::engineLiftForce)
        .Field("forwardBackAngle", &AirVerticalVehicle::forwardBackAngle)
        .Field("leftRightAngle", &AirVerticalVehicle::leftRightAngle)
        .Field("rotationSpeed", &AirVerticalVehicle::rotationSpeed)
        .Field("rigidbody", &AirVerticalVehicle::rigidbody)
        .Field("centerOfMassPosition", &AirVerticalVehicle::centerOfMassPosition)
        .Field("rotors", &AirVerticalVehicle::rotors)
        .Field("idleRotorRpm", &AirVerticalVehicle::idleRotorRpm)
        .Field("maxRotorRpm", &AirVerticalVehicle::maxRotorRpm)
        .Field("collisionAudioRef", &AirVerticalVehicle::collisionAudioRef)
        .Field("engineAudio", &AirVerticalVehicle::engineAudio)
        .Field("minAudioPitchShutdown", &AirVerticalVehicle::minAudioPitchShutdown)
        .Field("minAudioPitchRunning", &AirVerticalVehicle::minAudioPitchRunning)
        .Field("maxAudioPitch", &AirVerticalVehicle::maxAudioPitch)
        .Field("cameraRef", &AirVerticalVehicle::cameraRef)
        .Field("exitPoints", &AirVerticalVehicle::exitPoints)
        .Field("currentHealth", &AirVerticalVehicle::currentHealth)
        .Field("maxHealth", &AirVerticalVehicle::maxHealth)
        .Field("currentArmor", &AirVerticalVehicle::currentArmor)
        .Field("maxArmor", &AirVerticalVehicle::maxArmor)
        .Field("healthBarOffset", &AirVerticalVehicle::healthBarOffset)
        .Field("customShootingTarget", &AirVerticalVehicle::customShootingTarget)
        .Field("explosionRadius", &AirVerticalVehicle::explosionRadius)
        .Field("explosionMaxDamage", &AirVerticalVehicle::explosionMaxDamage)
        .Field("explosionParticles", &AirVerticalVehicle::explosionParticles)
        .Field("explosionAudioRef", &AirVerticalVehicle::explosionAudioRef)
        .Field("vehicleName", &AirVerticalVehicle::vehicleName)
        .Field("spawnClearanceRadius", &AirVerticalVehicle::spawnClearanceRadius);
}

void AirVerticalVehicle::Awake() {
    transformRef = transform();
    // An assigned body wins; the lookup on the same object is only a fallback.
    if (!rigidbody) rigidbody = GetComponent<Engine::Rigidbody>();
    if (Engine::Rigidbody* body = rigidbody.Get())
        body->SetCenterOfMass(centerOfMassPosition);
    else
        log().Error("helicopter '" + gameObject()->name + "' has no rigid body", "Awake");
}

void AirVerticalVehicle::OnDestroy() {
    // Listeners hear of the destruction before the hand-back, so they can still find the vehicle
    // possessed.
    OnDestroyed.Invoke(this);
    // Passes the member itself, because the hand-back reads it again after its event.
    VehicleHandOver::HandBackOnDestroy(*this, isPossessed);
    RegisterLiftListeners(false);
}

bool AirVerticalVehicle::CanInteract() {
    return !isPossessed && currentHealth > 0;
}

void AirVerticalVehicle::Interact() {
    if (!CanInteract()) return;
    VehicleHandOver::RequestPossession(this, this);
}

// Throws rather than ignoring the call, unlike EnableAI and DisableAI, which do nothing.
void AirVerticalVehicle::SetNavigationProvider(INavigationProvider*) {
    throw std::logic_error(
        "AirVerticalVehicle::SetNavigationProvider is not implemented: helicopters fly no routes");
}

Engine::Vector3 AirVerticalVehicle::GetVelocity() {
    if (Engine::Rigidbody* body = rigidbody.Get()) return body->velocity();
    return Engine::Vector3::zero();
}

// ---- Health ----

void AirVerticalVehicle::NotifyHealthUpdated() {
    try {
        onHealthUpdated_.Invoke(this);
    } catch (const std::exception& e) {
        log().Exception(e, "OnHealthUpdated");
    } catch (...) {
        log().Error("an OnHealthUpdated handler threw", "OnHealthUpdated");
    }
}

void AirVerticalVehicle::ReceiveDamage(int32_t damageAmount, const std::string& damageInstigator,
                                       const std::string&) {
    if (currentHealth <= 0) return;
    // The results go into locals, so the calculation's inputs and outputs stay separate and both
    // members are updated before listeners run.
    int32_t health = currentHealth, armor = currentArmor;
    Math::UsefulMath::CalculateRemainingHealthArmorAfterDamage(damageAmount, currentHealth, currentArmor,
                                                               health, armor);
    currentHealth = health;
    currentArmor = armor;
    NotifyHealthUpdated();
    // If a listener has already called Kill, StartDeath finds the death under way and returns.
    if (currentHealth <= 0) StartDeath(damageInstigator);
}

// Listeners are notified even when the amount changes nothing.
void AirVerticalVehicle::ReceiveHeal(int32_t healAmount, const std::string&, const std::string&) {
    currentHealth = Math::UsefulMath::CalculateAppliedHealing(healAmount, currentHealth, maxHealth);
    NotifyHealthUpdated();
}

void AirVerticalVehicle::ReceiveArmor(int32_t armorAmount, const std::string&, const std::string&) {
    currentArmor = Math::UsefulMath::CalculateAppliedArmor(armorAmount, currentArmor, maxArmor);
    NotifyHealthUpdated();
}

void AirVerticalVehicle::Kill(const std::string& killInstigator, const std::string&) {
    // Two kill zones' colliders, or a kill after the fatal hit, must not blow it up twice.
    if (isDying_) return;
    // Armor gives no protection here: both values drop to zero before the notification, so
    // listeners already see a unit that is not targetable.
    currentHealth = 0;
    currentArmor = 0;
    NotifyHealthUpdated();
    StartDeath(killInstigator);
}

void AirVerticalVehicle::StartDeath(const std::string& instigator) {
    if (isDying_) return;
    // Set before the routine starts, because its kill listeners may call Kill again while
    // StartRoutine is still running.
    isDying_ = true;
    StartRoutine(DeathSequence(instigator));
}

// `instigator` is taken by value so the routine keeps its own copy; a reference could dangle by
// the time the blast uses it after the first wait.
Engine::Routine AirVerticalVehicle::DeathSequence(std::string instigator) {
    ShutDown();
    if (Engine::AudioSource* audio = explosionAudioRef.Get()) audio->Play();
    if (Engine::ParticleSystem* particles = explosionParticles.Get()) particles->Play();
    onKilled_.Invoke(this);
    co_await Engine::WaitForSeconds(kBlastDelay);
    // The position is read after the delay, so the blast is centred where the helicopter is by
    // then. With the default radius of 15 the share argument is 0.65 * 15 = 9.75.
    DamageHelper::DamageAreaRadius(transform()->position(), explosionRadius, explosionMaxDamage,
                                   kFullBlastShare * explosionRadius, kBlastSource, instigator,
                                   kBlastMaxTargets);
    co_await Engine::WaitForSeconds(kWreckDelay);
    // Comes about 2.05 s after death begins, the sum of both waits, and takes the whole object
    // with it, not just this component.
    Engine::Object::Destroy(gameObject());
}

}  // namespace Keltra::Vehicles
