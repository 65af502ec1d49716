#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "combat/weapons/WeaponType.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "framework/pool/ObjectPool.h"

namespace Keltra::Weapons {

class IBullet;

// One weapon the player can hold (fists included): an authored record (content/weapons/NAME.json) that also
// carries the weapon's state while the game runs, one shared object per record for the whole process (see
// WeaponRecords). Spawned, it has a model under the character's weapon holder and a pool of bullets;
// despawned, neither. Its ammunition item in the inventory is the saved truth: item = magazine + reserve +
// rounds fired since the item was last charged, so rebuilding from the item (LoadAmmo) gives back rounds
// fired and not yet reloaded. Main thread only.
class Weapon {
public:
    // Authored.
    std::string name;
    WeaponType type = WeaponType::OneHand;
    Engine::AssetRef prefab;
    Engine::AssetRef bulletPrefab;
    std::string inGameIcon;
    std::string shootSoundName;
    std::string reloadSoundName;
    int32_t damage = 0;
    float fireRate = 60.0f;  // rounds per minute
    int32_t magazineCapacity = 0;
    int32_t defaultAmmo = 0;
    int32_t cost = 0;
    float ammoCostPerBullet = 2.0f;

    // Run time.
    Engine::Handle<Engine::Transform> bulletSpawn;
    Engine::Handle<Engine::Transform> leftHandIKTarget;
    Engine::Handle<Engine::GameObject> spawnedWeapon;
    Engine::Handle<Engine::GameObject> readyBulletObject;
    Engine::Handle<Engine::GameObject> muzzleFlash;
    std::unique_ptr<Pool::ObjectPool<Engine::GameObject>> bulletPool;
    // Real-time seconds of the last shot.
    double lastShotTime = -std::numeric_limits<double>::infinity();
    int32_t ammoInMagazine = 0;
    int32_t allAvailableAmmo = 0;
    std::string ammoName;
    Engine::Vector3 defaultBulletSpawnRotation;
    Engine::Handle<Engine::Transform> target;
    // Rounds fired since the inventory item was last charged.
    int32_t firedSinceCharge = 0;

    static constexpr int32_t kMaxPoolSize = 10000;

    // Virtual so bullets' notifications can tell it is no engine object.
    virtual ~Weapon() = default;

    static void Reflect(Engine::Reflector<Weapon>& r);

    void Init();
    void Spawn(Engine::Transform* weaponHolderTransform);
    void Despawn();
    bool IsSpawned() const;
    void UpdateReadyBulletVisibility();
    void Show();
    void Hide();
    void SetTarget(Engine::Transform* targetTransform);
    bool CanShoot() const;
    bool IsReadyToShoot() const;
    float GetFireRateAsDelayTime() const;
    // True when a shot went off.
    bool Shoot();
    void ShootFlash();
    void OnBulletFinished(IBullet* bullet);
    Engine::Vector3 GetPosition() const;
    bool NeedsReload() const;
    bool CanReload() const;
    void PlayReloadSound();
    void Reload();
    bool IsAmmoLow() const;
    int32_t GetAmmoInClip() const { return ammoInMagazine; }
    int32_t GetAvailableAmmo() const { return allAvailableAmmo; }
    void AddAmmo(int32_t count);
    std::string GetWeaponType() const { return WeaponTypeName(type); }
    void LoadAmmo();

    // The pool's default capacity for this record's bullet: 1 for an instant bullet, else one per second of
    // fire (at least 1).
    int32_t BulletPoolCapacity(bool instantBullet) const;

    // The clock of the fire gate: the engine's real-time seconds (steady windowed, stepped headless). Tests
    // put their own in; null restores the engine's.
    static void SetClock(std::function<double()> clock);
    static double Now();
};

}  // namespace Keltra::Weapons
