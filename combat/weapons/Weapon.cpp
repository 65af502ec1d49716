/*
 * Runs a weapon carried by a character, from its model and bullet pool to its shots and
 * ammunition. Spawn creates the model and pool, Shoot draws a bullet from that pool and
 * OnBulletFinished puts it back, and Despawn drops both. Ammunition is split into magazine and
 * reserve, with an inventory item behind them that is charged for spent rounds only on reload.
 * Init must run before the ammunition methods, since it builds the item name they use.
 */
#include "combat/weapons/Weapon.h"

#include <algorithm>
#include <cmath>

#include "combat/weapons/IBullet.h"
#include "combat/weapons/WeaponOnCharacter.h"
#include "combat/weapons/WeaponRecords.h"
#include "engine/core/Time.h"
#include "engine/data/Template.h"
#include "framework/events/EventArgs.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/logs/Log.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "gameflow/sound/SoundManager.h"

namespace Keltra::Weapons {

using Equipment::EquipmentManager;

namespace {

const Logs::Log& log() {
    static const Logs::Log instance("Weapon");
    return instance;
}

// Held in a function-local static, so it is constructed on first use, whichever file asks first.
std::function<double()>& Clock() {
    static std::function<double()> clock;
    return clock;
}

}  // namespace

void Weapon::Reflect(Engine::Reflector<Weapon>& r) {
    r.Field("name", &Weapon::name)
        .Field("prefab", &Weapon::prefab)
        .Field("bulletPrefab", &Weapon::bulletPrefab)
        .Field("inGameIcon", &Weapon::inGameIcon)
        .Field("shootSoundName", &Weapon::shootSoundName)
        .Field("reloadSoundName", &Weapon::reloadSoundName)
        .Field("damage", &Weapon::damage)
        .Field("fireRate", &Weapon::fireRate)
        .Field("magazineCapacity", &Weapon::magazineCapacity)
        .Field("defaultAmmo", &Weapon::defaultAmmo)
        .Field("cost", &Weapon::cost)
        .Field("ammoCostPerBullet", &Weapon::ammoCostPerBullet);
}

// An empty function brings back the engine's own clock.
void Weapon::SetClock(std::function<double()> clock) {
    Clock() = std::move(clock);
}

double Weapon::Now() {
    return Clock() ? Clock()() : Engine::Time::realtimeSinceStartupAsDouble();
}

void Weapon::Init() {
    ammoInMagazine = 0;
    allAvailableAmmo = 0;
    firedSinceCharge = 0;
    ammoName = "Ammo_" + name;
}

// An instant bullet is back in the pool before Fire returns, so one object is enough. Otherwise
// the capacity is one second's worth of shots: 600 per minute gives 10, and 30 gives 0, raised to
// 1.
int32_t Weapon::BulletPoolCapacity(bool instantBullet) const {
    if (instantBullet) return 1;
    return std::max(1, static_cast<int32_t>(fireRate / 60.0f));
}

void Weapon::Spawn(Engine::Transform* weaponHolderTransform) {
    if (prefab.empty()) return;
    // A model that went with its holder (the character died, a scene loaded) leaves a pool behind.
    Despawn();
    auto model = Engine::Templates::Get(prefab.key);
    if (!model) return;
    spawnedWeapon = Engine::Instantiate(*model, weaponHolderTransform);
    Engine::GameObject* instance = spawnedWeapon.Get();
    auto* parts = instance ? instance->GetComponent<WeaponOnCharacter>() : nullptr;
    const WeaponRecords::BulletInfo bullet = WeaponRecords::InspectBullet(bulletPrefab.key);
    // The model already exists here, so the failure path has to go through Despawn to remove it
    // again.
    if (!parts || !bullet.hasBullet) {
        log().Error("Weapon " + name + " cannot be spawned: its model or its bullet is incomplete", "Spawn");
        Despawn();
        return;
    }
    leftHandIKTarget = parts->leftHandIKTarget;
    bulletSpawn = parts->aimDummy;
    readyBulletObject = parts->readyBullet;
    muzzleFlash = parts->muzzleFlash;
    // Kept because Shoot turns the spawn point towards the target; without a target it is turned
    // back to this rotation.
    if (Engine::Transform* spawn = bulletSpawn.Get()) defaultBulletSpawnRotation = spawn->localEulerAngles();

    Pool::ObjectPool<Engine::GameObject>::Actions actions;
    actions.create = [key = bulletPrefab.key]() -> Engine::GameObject* {
        auto t = Engine::Templates::Get(key);
        return t ? Engine::Instantiate(*t) : nullptr;
    };
    actions.onGet = [](Engine::GameObject* go) { go->SetActive(true); };
    actions.onRelease = [](Engine::GameObject* go) { go->SetActive(false); };
    actions.onDestroy = [](Engine::GameObject* go) { Engine::Object::Destroy(go); };
    bulletPool = std::make_unique<Pool::ObjectPool<Engine::GameObject>>(
        std::move(actions), true, BulletPoolCapacity(bullet.instant), kMaxPoolSize);
    UpdateReadyBulletVisibility();
}

void Weapon::Despawn() {
    if (Engine::GameObject* model = spawnedWeapon.Get()) Engine::Object::Destroy(model);
    bulletPool.reset();
    // The model is destroyed at the end of the frame; until then the weapon already counts as despawned.
    spawnedWeapon.Reset();
    bulletSpawn.Reset();
    leftHandIKTarget.Reset();
    readyBulletObject.Reset();
    muzzleFlash.Reset();
}

// The handle alone isn't enough: a model destroyed along with its holder can still be found until
// the frame ends, so a pending destroy counts as gone.
bool Weapon::IsSpawned() const {
    const Engine::GameObject* model = spawnedWeapon.Get();
    return model && !model->IsDestroyPending() && bulletPool;
}

void Weapon::UpdateReadyBulletVisibility() {
    if (Engine::GameObject* ready = readyBulletObject.Get()) ready->SetActive(ammoInMagazine > 0);
}

void Weapon::Show() {
    if (Engine::GameObject* model = spawnedWeapon.Get()) model->SetActive(true);
}

void Weapon::Hide() {
    if (Engine::GameObject* model = spawnedWeapon.Get()) model->SetActive(false);
}

// Clearing the target restores the muzzle's rotation at once, without waiting for the next shot.
void Weapon::SetTarget(Engine::Transform* targetTransform) {
    target = targetTransform;
    if (!targetTransform)
        if (Engine::Transform* spawn = bulletSpawn.Get())
            spawn->SetLocalEulerAngles(defaultBulletSpawnRotation);
}

bool Weapon::CanShoot() const {
    return type == WeaponType::OneHand || type == WeaponType::TwoHand;
}

// The delay must be exceeded, not just reached: at 600 shots per minute more than 0.1 s has to
// pass.
bool Weapon::IsReadyToShoot() const {
    return ammoInMagazine > 0 && IsSpawned() && Now() - lastShotTime > GetFireRateAsDelayTime();
}

float Weapon::GetFireRateAsDelayTime() const {
    return 60.0f / fireRate;
}

// Returns false without spending a round if the weapon isn't ready or has no spawn point. The
// readiness test applies only to one-handed and two-handed types.
bool Weapon::Shoot() {
    if (CanShoot() && !IsReadyToShoot()) return false;
    Engine::Transform* spawn = bulletSpawn.Get();
    if (!spawn) return false;
    ShootFlash();
    ammoInMagazine -= 1;
    ++firedSinceCharge;
    UpdateReadyBulletVisibility();
    lastShotTime = Now();
    if (Engine::GameObject* flash = muzzleFlash.Get())
        Sound::SoundManager::PlaySoundAtPosition(shootSoundName, flash->transform()->position());
    // Aimed before the bullet is placed, because the bullet copies the spawn point's rotation.
    if (Engine::Transform* aim = target.Get())
        spawn->LookAt(aim->position());
    else
        spawn->SetLocalEulerAngles(defaultBulletSpawnRotation);

    Engine::GameObject* bulletObject = bulletPool ? bulletPool->Get() : nullptr;
    if (bulletObject) {
        bulletObject->transform()->SetPositionAndRotation(spawn->position(), spawn->rotation());
        if (auto* bullet = bulletObject->GetComponent<IBullet>()) {
            bullet->SetDamage(damage);
            bullet->SetInstigator("Player");
            bullet->SetAutoDestroy(false);
            // Connected before Fire, since an instant bullet raises Finished inside that call.
            bullet->Finished().Connect(this, &Weapon::OnBulletFinished);
            bullet->Fire();
        }
    }
    static Events::EventArgs<Weapon*> args(nullptr);
    // The same argument object serves every shot of every weapon, so a listener that needs the
    // weapon later must copy the value.
    args.value = this;
    Events::EventSystem::CallEvent(GameEvent::WeaponFired, args);
    return true;
}

void Weapon::ShootFlash() {
    if (Engine::GameObject* flash = muzzleFlash.Get())
        flash->SetActive(true);
    else
        log().Warning("Weapon " + name + " has no muzzle flash game object!", "ShootFlash");
}

void Weapon::OnBulletFinished(IBullet* bullet) {
    // The bullet will be reused and Shoot connects it each time, so the old connection has to go.
    bullet->Finished().Disconnect(this, &Weapon::OnBulletFinished);
    Engine::GameObject* object = bullet->GetGameObject();
    if (!Engine::Object::IsAlive(object)) return;
    // A bullet of an earlier spawn (still flying when its weapon was put away) has no pool to go back to.
    if (bulletPool && bulletPool->Owns(object))
        bulletPool->Release(object);
    else
        Engine::Object::Destroy(object);
}

Engine::Vector3 Weapon::GetPosition() const {
    const Engine::GameObject* model = spawnedWeapon.Get();
    return model ? model->transform()->position() : Engine::Vector3::zero();
}

bool Weapon::NeedsReload() const {
    return ammoInMagazine == 0;
}

// Needs both room in the magazine and rounds in reserve; NeedsReload looks only at whether the
// magazine is empty.
bool Weapon::CanReload() const {
    return magazineCapacity - ammoInMagazine > 0 && allAvailableAmmo > 0;
}

void Weapon::PlayReloadSound() {
    const Engine::GameObject* flash = muzzleFlash.Get();
    Sound::SoundManager::PlaySoundAtPosition(reloadSoundName,
                                             flash ? flash->transform()->position() : GetPosition());
}

// Moves as many rounds as fit and are left. With a capacity of 30, 10 in the magazine and 50 in
// reserve, 20 move, leaving 30 and 30. If those 20 had been fired from an item count of 80, the
// charge brings it to 60, which again equals magazine plus reserve.
void Weapon::Reload() {
    int32_t k = magazineCapacity - ammoInMagazine;
    if (k >= 0) {
        k = std::min(k, allAvailableAmmo);
        if (k > 0) {
            ammoInMagazine += k;
            allAvailableAmmo -= k;
            // The item is charged with what was spent, not with what moved: the rounds in the magazine were
            // never taken out of it.
            if (firedSinceCharge > 0) EquipmentManager::RemoveItem(ammoName, firedSinceCharge);
            firedSinceCharge = 0;
        }
    }
    UpdateReadyBulletVisibility();
}

// Counts the reserve alone: with a capacity of 30, ammunition is low from 60 rounds down, however
// full the magazine is.
bool Weapon::IsAmmoLow() const {
    return allAvailableAmmo <= 2 * magazineCapacity;
}

// New rounds go to the reserve and the item alike, so the two stay in step; the magazine gets them
// only through Reload.
void Weapon::AddAmmo(int32_t count) {
    allAvailableAmmo += count;
    EquipmentManager::AddItem(ammoName, count);
    Events::EventSystem::CallEvent(GameEvent::AmmoUpdated);
}

// Overwrites both counts from the item: 80 rounds with a capacity of 30 become 30 and 50, and 20
// rounds become 20 and 0.
void Weapon::LoadAmmo() {
    const int32_t n = EquipmentManager::GetItemCount(ammoName);
    ammoInMagazine = std::min(magazineCapacity, n);
    allAvailableAmmo = n > magazineCapacity ? n - magazineCapacity : 0;
    firedSinceCharge = 0;
}

}  // namespace Keltra::Weapons
