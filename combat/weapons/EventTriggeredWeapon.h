#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "framework/pool/ObjectPool.h"

namespace Keltra::Weapons {

class IBullet;

// A weapon standing in the scene (a turret, a range's target gun): it fires on its own at `fireRate` between
// its start and stop events. Its bullets keep the damage and instigator their template gives them.
class EventTriggeredWeapon : public Engine::Behaviour {
public:
    std::string startFiringEvent;
    std::string stopFiringEvent;
    Engine::Handle<Engine::Transform> bulletSpawnTransform;
    Engine::AssetRef bulletPrefab;
    Engine::Handle<Engine::AudioSource> audioSource;
    std::shared_ptr<Engine::AudioClip> shotSound;
    float fireRate = 180.0f;  // bullets per minute
    // Keep a loaded bullet at the muzzle between shots.
    bool haveBulletSpawnedReady = false;

    static constexpr int kDefaultPoolCapacity = 15;
    static constexpr int kMaxPoolSize = 10000;

    const char* TypeName() const override { return "EventTriggeredWeapon"; }
    static void Reflect(Engine::Reflector<EventTriggeredWeapon>& r) {
        r.Field("startFiringEvent", &EventTriggeredWeapon::startFiringEvent)
            .Field("stopFiringEvent", &EventTriggeredWeapon::stopFiringEvent)
            .Field("bulletSpawnTransform", &EventTriggeredWeapon::bulletSpawnTransform)
            .Field("bulletPrefab", &EventTriggeredWeapon::bulletPrefab)
            .Field("audioSource", &EventTriggeredWeapon::audioSource)
            .Field("shotSound", &EventTriggeredWeapon::shotSound)
            .Field("fireRate", &EventTriggeredWeapon::fireRate)
            .Field("haveBulletSpawnedReady", &EventTriggeredWeapon::haveBulletSpawnedReady);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    bool isFiring() const { return isFiring_; }
    bool bulletReady() const { return bulletReady_; }
    float timeSinceLastShot() const { return timeSinceLastShot_; }
    const Pool::ObjectPool<Engine::GameObject>* pool() const { return bulletPool_.get(); }

private:
    void OnStartFiring();
    void OnStopFiring();
    void MakeBulletReady();
    void FireReadyBullet();
    void OnBulletFinished(IBullet* bullet);

    std::unique_ptr<Pool::ObjectPool<Engine::GameObject>> bulletPool_;
    Engine::Handle<Engine::GameObject> spawnedReadyBullet_;
    IBullet* spawnedBulletRef_ = nullptr;
    bool bulletReady_ = false;
    bool isFiring_ = false;
    bool listening_ = false;
    float timeSinceLastShot_ = 0.0f;
};

}  // namespace Keltra::Weapons
