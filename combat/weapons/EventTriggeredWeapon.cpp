/*
 * Fires pooled bullets at a steady rate while a start event has been received and no stop event
 * has followed. The two events only flip a flag; Update does the timing, loads a bullet at the
 * spawn transform and launches it. The launched bullet reports back through its Finished signal,
 * which returns it to the pool. Awake has to build the pool first, since without one nothing can
 * be loaded.
 */
#include "combat/weapons/EventTriggeredWeapon.h"

#include "combat/weapons/IBullet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "framework/events/EventSystem.h"

namespace Keltra::Weapons {

using Events::EventSystem;
using Events::Listener;

TOLVARAN_COMPONENT(EventTriggeredWeapon, "EventTriggeredWeapon");

void EventTriggeredWeapon::Awake() {
    Pool::ObjectPool<Engine::GameObject>::Actions actions;
    // The key is copied here, so changing bulletPrefab after Awake doesn't change what the pool
    // creates. An empty key or unknown template yields null, which MakeBulletReady treats as
    // nothing to load.
    actions.create = [key = bulletPrefab.key]() -> Engine::GameObject* {
        auto t = key.empty() ? nullptr : Engine::Templates::Get(key);
        return t ? Engine::Instantiate(*t) : nullptr;
    };
    actions.onGet = [](Engine::GameObject* go) { go->SetActive(true); };
    actions.onRelease = [](Engine::GameObject* go) { go->SetActive(false); };
    actions.onDestroy = [](Engine::GameObject* go) { Destroy(go); };
    bulletPool_ = std::make_unique<Pool::ObjectPool<Engine::GameObject>>(std::move(actions), true,
                                                                         kDefaultPoolCapacity, kMaxPoolSize);
}

void EventTriggeredWeapon::OnEnable() {
    if (!startFiringEvent.empty())
        EventSystem::RegisterEventListener(startFiringEvent,
                                           Listener::Of(this, &EventTriggeredWeapon::OnStartFiring));
    if (!stopFiringEvent.empty())
        EventSystem::RegisterEventListener(stopFiringEvent,
                                           Listener::Of(this, &EventTriggeredWeapon::OnStopFiring));
    listening_ = true;
}

// Listeners are removed under the current event names, so these must not change while the weapon
// is enabled.
void EventTriggeredWeapon::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    if (!startFiringEvent.empty())
        EventSystem::UnRegisterEventListener(startFiringEvent,
                                             Listener::Of(this, &EventTriggeredWeapon::OnStartFiring));
    if (!stopFiringEvent.empty())
        EventSystem::UnRegisterEventListener(stopFiringEvent,
                                             Listener::Of(this, &EventTriggeredWeapon::OnStopFiring));
}

void EventTriggeredWeapon::OnDestroy() {
    // Bullets still out come back after this and find no pool: they are destroyed then.
    bulletPool_.reset();
}

void EventTriggeredWeapon::OnStartFiring() {
    isFiring_ = true;
}

void EventTriggeredWeapon::OnStopFiring() {
    isFiring_ = false;
}

void EventTriggeredWeapon::Update() {
    timeSinceLastShot_ += Engine::Time::deltaTime();
    // At 180 bullets per minute the interval is 60 / 180 = 0.33 s. The timer also runs while not
    // firing, so the first shot after a long pause comes at once.
    if (timeSinceLastShot_ < 60.0f / fireRate) return;
    if (haveBulletSpawnedReady && !bulletReady_) MakeBulletReady();
    if (!isFiring_) return;
    if (!bulletReady_) MakeBulletReady();
    if (bulletReady_) FireReadyBullet();
}

// On failure bulletReady_ stays false and the timer is untouched, so Update tries again next
// frame.
void EventTriggeredWeapon::MakeBulletReady() {
    Engine::Transform* spawn = bulletSpawnTransform.Get();
    Engine::GameObject* object = spawn && bulletPool_ ? bulletPool_->Get() : nullptr;
    if (!object) return;
    object->transform()->SetPositionAndRotation(spawn->position(), spawn->rotation());
    object->transform()->SetParent(spawn, true);
    spawnedReadyBullet_ = object;
    spawnedBulletRef_ = object->GetComponent<IBullet>();
    // The pool reuses the object, so the bullet must not destroy itself when it finishes.
    if (spawnedBulletRef_) spawnedBulletRef_->SetAutoDestroy(false);
    bulletReady_ = true;
}

void EventTriggeredWeapon::FireReadyBullet() {
    timeSinceLastShot_ = 0.0f;
    bulletReady_ = false;
    Engine::GameObject* object = spawnedReadyBullet_.Get();
    // The raw bullet pointer is used only while the handle still finds its object; otherwise it
    // could dangle.
    IBullet* bullet = object ? spawnedBulletRef_ : nullptr;
    // Cleared before Fire, because an instant bullet finishes inside that call and is already back
    // in the pool when it returns.
    spawnedReadyBullet_.Reset();
    spawnedBulletRef_ = nullptr;
    if (!object) return;
    object->transform()->SetParent(nullptr, true);
    if (bullet) {
        bullet->Finished().Connect(this, &EventTriggeredWeapon::OnBulletFinished);
        bullet->Fire();
    } else if (bulletPool_) {
        bulletPool_->Release(object);
    }
    if (audioSource && shotSound) audioSource->PlayOneShot(shotSound);
}

void EventTriggeredWeapon::OnBulletFinished(IBullet* bullet) {
    // The next launch connects again, so a reused bullet must not keep this connection.
    bullet->Finished().Disconnect(this, &EventTriggeredWeapon::OnBulletFinished);
    Engine::GameObject* object = bullet->GetGameObject();
    if (!Engine::Object::IsAlive(object)) return;
    if (bulletPool_ && bulletPool_->Owns(object))
        bulletPool_->Release(object);
    else
        Destroy(object);
}

}  // namespace Keltra::Weapons
