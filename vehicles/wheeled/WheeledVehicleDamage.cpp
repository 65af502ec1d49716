// The car as a unit: damage through armor, healing and its abort of a death, collision damage, the burning,
// the explosion and the wreck, and the removal of a car the player left far from the camera.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "framework/globalconfig/GlobalConfig.h"
#include "framework/units/DamageHelper.h"
#include "framework/units/UsefulMath.h"
#include "vehicles/wheeled/WheeledVehicle.h"

namespace Keltra::Vehicles {

namespace {
constexpr float kDefaultExplodeTime = 5.0f;
constexpr float kDefaultDestroyTime = 5.0f;
constexpr double kExplosionDamageDelay = 0.05;
// Grows with the radius: an explosionRadius of 10 passes 6.5 to DamageAreaRadius.
constexpr float kFullDamageFraction = 0.65f;
constexpr int32_t kExplosionMaxTargets = 20;
constexpr float kCollisionMinSpeed = 8.0f;
constexpr double kDespawnCheckSeconds = 1.0;

// The id is looked up on the first call and kept in a function-local static, so nothing asks the
// engine during static initialization.
int BaseColorId() {
    static const int id = Engine::MaterialPropertyBlock::PropertyToID("_BaseColor");
    return id;
}
int SpecColorId() {
    static const int id = Engine::MaterialPropertyBlock::PropertyToID("_SpecColor");
    return id;
}
// Read anew for every wait that begins, and the fallback also covers a null entry.
float ConfigSeconds(const char* key, float fallback) {
    auto entry = GlobalConfigs::GlobalConfig::Get<float>(key, fallback);
    return entry ? entry->value : fallback;
}
void SetColors(Engine::MeshRenderer* renderer, const Engine::Color& base, const Engine::Color* specular) {
    if (!renderer) return;
    // Each renderer's own block: a wreck never darkens another car of the same template.
    Engine::MaterialPropertyBlock block;
    // Starting from the block the renderer already has keeps its other properties when the whole
    // block is written back.
    renderer->GetPropertyBlock(block);
    block.SetColor(BaseColorId(), base);
    if (specular) block.SetColor(SpecColorId(), *specular);
    renderer->SetPropertyBlock(block);
}
}  // namespace

void WheeledVehicle::ReceiveDamage(int32_t damageAmount, const std::string& damageInstigator,
                                   const std::string& damageSource) {
    int32_t health = currentHealth;
    int32_t armor = currentArmor;
    Math::UsefulMath::CalculateRemainingHealthArmorAfterDamage(damageAmount, currentHealth, currentArmor,
                                                               health, armor);
    currentHealth = health;
    currentArmor = armor;
    // deathInProgress stays set through the burning and the wreck, so further hits start no second
    // death. The instant test uses the raw damage, before armor, and an integer half: with
    // maxHealth 101 the half is 50, so 51 points of "Explosive" skip the burning.
    if (currentHealth <= 0 && !deathInProgress)
        StartDeath(damageInstigator, damageAmount > maxHealth / 2 && damageSource == "Explosive");
    // An instant death has already fired onKilled_ by this point; in Kill the health listeners
    // come first.
    onHealthUpdated_.Invoke(this);
}

void WheeledVehicle::ReceiveHeal(int32_t healAmount, const std::string&, const std::string&) {
    currentHealth = Math::UsefulMath::CalculateAppliedHealing(healAmount, currentHealth, maxHealth);
    // Repaired while burning, or even as a wreck: the death is called off.
    if (currentHealth > 0 && deathInProgress) AbortDeath();
    onHealthUpdated_.Invoke(this);
}

void WheeledVehicle::ReceiveArmor(int32_t armorAmount, const std::string&, const std::string&) {
    currentArmor = Math::UsefulMath::CalculateAppliedArmor(armorAmount, currentArmor, maxArmor);
    onHealthUpdated_.Invoke(this);
}

// Zeroes health and armor directly, so armor absorbs nothing. A car that is already burning keeps
// its running countdown, because a second sequence is not started.
void WheeledVehicle::Kill(const std::string& killInstigator, const std::string&) {
    currentHealth = 0;
    currentArmor = 0;
    onHealthUpdated_.Invoke(this);
    // A listener may have healed the car meanwhile.
    if (currentHealth > 0) return;
    if (!deathInProgress) StartDeath(killInstigator, true);
}

void WheeledVehicle::StartDeath(const std::string& instigator, bool instant) {
    // The first step runs inside StartRoutine: an instant death has notified OnKilled when this returns.
    deathCoroutine = StartRoutine(DeathSequence(instigator, instant));
}

// The instigator is taken by value because the coroutine outlives its caller: a reference could
// dangle after the first wait. Each co_await is also a point where AbortDeath can stop the
// sequence, and the steps behind it then do not run.
Engine::Routine WheeledVehicle::DeathSequence(std::string instigator, bool instant) {
    deathInProgress = true;
    SetFire(true);
    if (!instant) co_await Engine::WaitForSeconds(ConfigSeconds(kExplodeTimeKey, kDefaultExplodeTime));

    // Set before the listeners run, so one that asks for DamageState gets "exploded" and not
    // "burning".
    exploded = true;
    onKilled_.Invoke(this);
    SetFire(false);
    if (Engine::AudioSource* audio = explosionAudioRef.Get()) audio->Play();
    if (Engine::ParticleSystem* particles = explosionParticles.Get()) particles->Play();
    aiEnabled = false;
    // The order matters: UpdateTorque with 0 releases the brake through StopBraking, so braking
    // has to come after it. Clearing aiEnabled makes the next AiTick end the loop, which would
    // otherwise apply throttle again.
    UpdateTorque(0.0f);
    StartBraking();
    co_await Engine::WaitForSeconds(kExplosionDamageDelay);

    SetDestroyedLook(true);
    DamageHelper::DamageAreaRadius(transform()->position(), explosionRadius, explosionMaxDamage,
                                   kFullDamageFraction * explosionRadius, "CarExplosion", instigator,
                                   kExplosionMaxTargets);
    // Without destroyAfterExplode the wreck stays and the routine ends here, with deathInProgress
    // still set.
    if (!destroyAfterExplode) co_return;
    // A heal during this wait stops the routine, so the car is not destroyed.
    co_await Engine::WaitForSeconds(ConfigSeconds(kDestroyTimeKey, kDefaultDestroyTime));
    Engine::Object::Destroy(gameObject());
}

// Clearing the flag lets later damage start a new death. The routine is stopped at whichever wait
// it has reached: burning, the short delay before the blast, or the wait before removal.
void WheeledVehicle::AbortDeath() {
    deathInProgress = false;
    StopRoutine(deathCoroutine);
    deathCoroutine = 0;
    SetFire(false);
}

void WheeledVehicle::SetFire(bool on) {
    if (Engine::ParticleSystem* particles = fireParticles.Get()) {
        if (on)
            particles->Play();
        else
            particles->Stop();
    }
    if (Engine::AudioSource* audio = fireAudioRef.Get()) {
        if (on)
            audio->Play();
        else
            audio->Stop();
    }
}

// exploded is tested first because deathInProgress is still true for a wreck, which would
// otherwise read as "burning".
std::string WheeledVehicle::DamageState() const {
    if (exploded) return "exploded";
    return deathInProgress ? "burning" : "intact";
}

// Black for a wreck, white base color and the stored baseSpecColor otherwise. Wheels get no
// specular color, so theirs stays untouched in both cases.
void WheeledVehicle::SetDestroyedLook(bool destroyed) {
    const float c = destroyed ? 0.0f : 1.0f;
    const Engine::Color base{c, c, c, 1.0f};
    const Engine::Color specular = destroyed ? Engine::Color{0.0f, 0.0f, 0.0f, 0.0f} : baseSpecColor;
    for (auto& mesh : meshes) SetColors(mesh.Get(), base, &specular);
    for (VehicleWheelController& wheel : wheelControllers) SetColors(wheel.mesh.Get(), base, nullptr);
}

void WheeledVehicle::OnCollisionEnter(const Engine::Collision& collision) {
    const int32_t damage =
        Math::UsefulMath::CalculateAppliedDamageFromCollision(collision, kCollisionMinSpeed, rigidbody.Get());
    // A soft touch changes nothing, so it tells no one.
    if (damage <= 0) return;
    // The hit counts as the player's if a player drives either car. The other one is searched for
    // upward from the collider, which may sit on a child of the vehicle.
    bool byPlayer = driverType == DriverType::Player;
    if (!byPlayer && collision.collider)
        if (IVehicle* other = collision.collider->gameObject()->GetComponentInParent<IVehicle>())
            byPlayer = other->GetDriverType() == DriverType::Player;
    ReceiveDamage(damage, byPlayer ? "Player" : "Other", "Collision");
}

// Stopping the old watch first keeps it to one per car, however often this is called. An inactive
// or disabled car returns before that and starts none.
void WheeledVehicle::StartDespawnWatch() {
    if (!gameObject()->activeInHierarchy() || !enabled()) return;
    StopDespawnWatch();
    despawnLoop_ = StartRoutine(DespawnWhenFar());
}

void WheeledVehicle::StopDespawnWatch() {
    if (despawnLoop_) StopRoutine(despawnLoop_);
    despawnLoop_ = 0;
}

// Waits before it looks, so a car just left gets at least one second before it can be removed.
Engine::Routine WheeledVehicle::DespawnWhenFar() {
    while (!isPossessed) {
        co_await Engine::WaitForSeconds(kDespawnCheckSeconds);
        // Checked again after the wait, since the player may have got back in or something else
        // may have destroyed the car meanwhile.
        if (isPossessed || gameObject()->IsDestroyPending()) co_return;
        Engine::Camera* camera = FirstCamera();
        // No camera counts as far away, so the car is removed then too.
        if (!camera || Engine::Vector3::Distance(camera->transform()->position(), transform()->position()) >
                           kDespawnDistance) {
            Engine::Object::Destroy(gameObject());
            co_return;
        }
    }
}

}  // namespace Keltra::Vehicles
