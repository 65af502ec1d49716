/*
 * Sets a walker up, takes it through damage to a single death, hides it from nearby shots and
 * removes it with its map cell. Awake copies the settings of the authored body, gives that body up
 * and starts the mode loop; Start then picks a target and starts the AI. ReceiveDamage and Kill
 * both end in Die, which stops the walker before it announces the death. The shared thread is
 * currentState: once it is Dead, damage, shots and collisions are ignored, and a delayed routine
 * checks for cancellation before it touches the walker again.
 */
#include "vehicles/pedestrians/Pedestrian.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collision.h"
#include "framework/contracts/IVehicle.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/Listener.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/logs/Log.h"
#include "framework/units/UsefulMath.h"
#include "vehicles/pedestrians/WeaponPositionLookup.h"
#include "world/map/MapManager.h"

namespace Keltra::Pedestrians {

TOLVARAN_COMPONENT(Pedestrian, "Pedestrian");
TOLVARAN_STATIC_RESET(&Pedestrian::ResetForTesting);

using Events::EventSystem;
using Events::Listener;
using Math::UsefulMath;

namespace {
const Logs::Log& log() {
    static const Logs::Log instance("Pedestrian");
    return instance;
}
using CellArgs = Events::EventArgs<Engine::Vector2Int>;
}  // namespace

void Pedestrian::Reflect(Engine::Reflector<Pedestrian>& r) {
    r.Field("targetReachedRadius", &Pedestrian::targetReachedRadius)
        .Field("obstacleLayers", &Pedestrian::obstacleLayers)
        .Field("obstacleDetectionBoxMaxSize", &Pedestrian::obstacleDetectionBoxMaxSize)
        .Field("obstacleDetectionOffset", &Pedestrian::obstacleDetectionOffset)
        .Field("refreshRate", &Pedestrian::refreshRate)
        .Field("animator", &Pedestrian::animator)
        .Field("collider", &Pedestrian::collider)
        .Field("hidingTime", &Pedestrian::hidingTime)
        .Field("cleanupAfterDeathDelay", &Pedestrian::cleanupAfterDeathDelay)
        .Field("acceleration", &Pedestrian::acceleration)
        .Field("maxSpeed", &Pedestrian::maxSpeed)
        .Field("rotationSpeed", &Pedestrian::rotationSpeed)
        .Field("shotReactionDistance", &Pedestrian::shotReactionDistance)
        .Field("distanceToKeepOffGround", &Pedestrian::distanceToKeepOffGround)
        .Field("health", &Pedestrian::health)
        .Field("maxHealth", &Pedestrian::maxHealth)
        .Field("healthBarOffset", &Pedestrian::healthBarOffset)
        .Field("shootingTarget", &Pedestrian::shootingTarget);
}

// The death record and the walker list are static and would otherwise carry over from one test to
// the next.
void Pedestrian::ResetForTesting() {
    killedArgs_.unitType.clear();
    killedArgs_.instigator.clear();
    killedArgs_.position = Engine::Vector3();
    all_.clear();
}

const std::vector<Engine::Handle<Pedestrian>>& Pedestrian::All() {
    // Destroyed walkers are not taken out when they go but here, on the next request. The caller
    // gets the live list itself, so creating a walker or calling All() again while looping over it
    // can invalidate the iteration.
    std::erase_if(all_, [](const Engine::Handle<Pedestrian>& p) { return !p.Get(); });
    return all_;
}

// Walkers already marked for destruction still resolve until the frame ends, so they are left out
// by hand.
int Pedestrian::AliveCount() {
    int count = 0;
    for (const auto& handle : All())
        if (Pedestrian* p = handle.Get(); p && !p->gameObject()->IsDestroyPending()) ++count;
    return count;
}

void Pedestrian::Awake() {
    physicsMovementDistance =
        GlobalConfigs::GlobalConfig::Get<float>(kPhysicsMovementDistanceKey, kDefaultPhysicsMovementDistance);
    all_.emplace_back(this);
    currentState = PedestrianState::Walk;
    pedestrianTransform = transform();
    if (Engine::Rigidbody* body = GetComponent<Engine::Rigidbody>()) {
        // The three values are kept because the body they come from is about to go. A walker
        // without a body keeps a mass of 0 and is reported below.
        mass = body->mass();
        drag = body->drag();
        angularDrag = body->angularDrag();
        // Gone at the end of the frame; the mode loop's first pass below still sees it. Until then it holds
        // still, so a walker created near the camera stands where it was put.
        body->SetIsKinematic(true);
        Engine::Object::Destroy(body);
    }
    // Both walking modes divide by the mass, and the turn input maps the angle over ±rotationSpeed.
    if (mass <= 0.0f || rotationSpeed <= 0.0f)
        log().Error("walker '" + gameObject()->name + "' needs a body mass and a rotationSpeed above 0",
                    "Awake");
    StartRoutine(PhysicsModeLoop());
}

void Pedestrian::OnEnable() {
    RegisterListeners(true);
}

void Pedestrian::OnDisable() {
    RegisterListeners(false);
}

void Pedestrian::Start() {
    if (navigationProviderSet && navigationProvider) {
        // Without a first goal the AI is not started at all.
        if (!NewGoal()) return;
        FaceGoal();
    } else {
        // With no provider the target begins at distance zero from the walker instead of at
        // whatever the field held before.
        targetPosition = transform()->position();
    }
    StartAI();
}

void Pedestrian::OnDestroy() {
    // Sent first, while the walker is still whole, so a listener such as the manager can still use
    // the pointer. Setting Dead below is bookkeeping only: a walker removed this way sends no
    // HumanKilled.
    Destroying.Invoke(this);
    currentState = PedestrianState::Dead;
    aiEnabled = false;
    // Routines still waiting out a delay look at this when they resume and leave without touching
    // the walker.
    cancellationSource.Cancel();
}

void Pedestrian::RegisterListeners(bool add) {
    const auto change = [add](const char* name, const Listener& listener) {
        if (add)
            EventSystem::RegisterEventListener(name, listener);
        else
            EventSystem::UnRegisterEventListener(name, listener);
    };
    change(GameEvent::WeaponFired, Listener::Of(this, &Pedestrian::OnWeaponFired));
    change(GameEvent::FragmentUnloading, Listener::Of(this, &Pedestrian::OnFragmentUnloading));
}

void Pedestrian::SetNavigationProvider(std::shared_ptr<INavigationProvider> provider) {
    navigationProvider = std::move(provider);
    // Derived from the pointer so that the two agree; passing null clears both.
    navigationProviderSet = navigationProvider != nullptr;
}

Engine::Transform* Pedestrian::GetShootingTarget() const {
    if (Engine::Transform* target = shootingTarget.Get()) return target;
    return transform();
}

// ---- Damage and death ----

void Pedestrian::ReceiveDamage(int32_t damageAmount, const std::string& damageInstigator,
                               const std::string& damageSource) {
    if (currentState == PedestrianState::Dead) return;
    int32_t newHealth = health;
    int32_t newArmor = 0;
    // Walkers have no armor, so 0 goes in and the armor result is dropped.
    UsefulMath::CalculateRemainingHealthArmorAfterDamage(damageAmount, health, 0, newHealth, newArmor);
    health = newHealth;
    // Also sent for the hit that kills, so a health display gets the final value before OnKilled
    // goes out.
    onHealthUpdated_.Invoke(this);
    if (health > 0) return;
    // Goes out before Die, so these listeners still find the state from before the death, while
    // those of HumanKilled find Dead.
    onKilled_.Invoke(this);
    Die(damageInstigator, damageSource);
}

void Pedestrian::ReceiveHeal(int32_t healAmount, const std::string&, const std::string&) {
    // The helper's result is taken as the new health, not as an amount to add, and is capped at
    // maxHealth.
    health = std::min(maxHealth, UsefulMath::CalculateAppliedHealing(healAmount, health, maxHealth));
    onHealthUpdated_.Invoke(this);
}

void Pedestrian::Kill(const std::string& killInstigator, const std::string& damageSource) {
    // One death, one announcement: the police, the drops and the statistics count every "HumanKilled".
    if (currentState == PedestrianState::Dead) return;
    health = 0;
    onHealthUpdated_.Invoke(this);
    onKilled_.Invoke(this);
    Die(killInstigator, damageSource);
}

void Pedestrian::Die(const std::string& instigator, const std::string& damageSource) {
    // Comes before the announcement, so that whoever hears HumanKilled finds the walker dead, its
    // AI off and its body on the way out.
    StartDeathRoutine(damageSource);
    // The record is shared by all walkers and overwritten at the next death, so a listener must
    // copy what it wants to keep. Its unitType is "Pedestrian", whereas GetUnitType returns
    // "Human"; the two cannot be compared.
    killedArgs_.unitType = "Pedestrian";
    killedArgs_.instigator = instigator;
    killedArgs_.position = transform()->position();
    EventSystem::CallEvent(GameEvent::HumanKilled, killedArgs_);
}

void Pedestrian::StartDeathRoutine(const std::string& damageSource) {
    currentState = PedestrianState::Dead;
    aiEnabled = false;
    // Only the exact text "Bullet" picks one of the three shot animations, 0 to 2. Any other
    // cause, a collision included, plays the explosion death.
    if (damageSource == "Bullet")
        PlayState("Death_" + std::to_string(Engine::Random::Range(0, 3)));
    else
        PlayState("Death_Explosion");
    // Keeps the corpse from being hit or blocking others during the clean-up delay.
    if (Engine::Collider* body = collider.Get()) body->SetEnabled(false);
    if (Engine::Rigidbody* body = CurrentBody()) {
        // The corpse stays where it fell, also during the frame before the body goes.
        body->SetIsKinematic(true);
        Engine::Object::Destroy(body);
    }
    rigidbody.Reset();
    physicsEnabled = false;
    StartRoutine(CleanupRoutine());
}

Engine::Routine Pedestrian::CleanupRoutine() {
    co_await Engine::WaitForSeconds(cleanupAfterDeathDelay);
    // The walker may have been destroyed during the delay, for instance because its cell unloaded.
    if (!Cancelled()) Engine::Object::Destroy(gameObject());
}

void Pedestrian::OnCollisionEnter(const Engine::Collision& collision) {
    // Collisions hurt only in physics mode; a kinematic walker ignores them.
    if (!physicsEnabled || currentState == PedestrianState::Dead) return;
    std::string instigator = "Other";
    // The collider struck may sit on a child of the vehicle, so the search goes up through the
    // parents. A vehicle not driven by "Player" is reported as "Driver", and anything that is no
    // vehicle as "Other".
    if (collision.collider)
        if (auto* vehicle = collision.collider->GetComponentInParent<Vehicles::IVehicle>())
            instigator = vehicle->GetDriverType() == "Player" ? "Player" : "Driver";
    // A helper result of 6 becomes 30 damage, close to a third of the default health. Zero is
    // dropped below, so a light touch does not notify the health listeners.
    const int32_t damage =
        kCollisionDamageMultiplier *
        UsefulMath::CalculateAppliedDamageFromCollision(collision, kCollisionMinVelocity, rigidbody.Get());
    if (damage > 0) ReceiveDamage(damage, instigator, "Collision");
}

// ---- Hiding and cells ----

void Pedestrian::OnWeaponFired(const Events::EventArgs<>* args) {
    Engine::Vector3 weaponPosition;
    if (!WeaponPositionLookup::Find(args, weaponPosition)) return;
    // A shot exactly at shotReactionDistance is already too far, so with the default of 0 no shot
    // is close enough.
    if (Engine::Vector3::Distance(weaponPosition, transform()->position()) >= shotReactionDistance) return;
    // Further shots while hiding neither restart the animation nor lengthen the stay, and only one
    // hiding routine runs at a time.
    if (currentState == PedestrianState::Hide || currentState == PedestrianState::Dead) return;
    PlayState("Hide");
    currentState = PedestrianState::Hide;
    StartRoutine(HidingRoutine());
}

Engine::Routine Pedestrian::HidingRoutine() {
    co_await Engine::WaitForSeconds(hidingTime);
    // Without the Dead check, a walker killed while hiding would get up and walk when the time ran
    // out.
    if (Cancelled() || currentState == PedestrianState::Dead) co_return;
    currentState = PedestrianState::Walk;
    PlayState("Movement");
}

void Pedestrian::OnFragmentUnloading(const Events::EventArgs<>* args) {
    const auto* cell = Events::ArgsAs<CellArgs>(args);
    if (!cell) return;
    // Compares the cell the walker stands in now, not the one it was created in, so a walker that
    // crossed a border goes with its new cell.
    if (MapManager::PositionToMapFragment(transform()->position()) == cell->value)
        Engine::Object::Destroy(gameObject());
}

void Pedestrian::PlayState(const std::string& state) {
    if (Engine::Animator* body = animator.Get()) body->Play(state);
}

void Pedestrian::SetAnimatorEnabled(bool value) {
    if (Engine::Animator* body = animator.Get()) body->SetEnabled(value);
}

}  // namespace Keltra::Pedestrians
