#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ai/AiBehaviour.h"
#include "engine/ai/AiBehaviourController.h"
#include "engine/ai/AiCharacterController.h"
#include "engine/ai/AiDamageReceiver.h"
#include "engine/ai/AiLayerMask.h"
#include "engine/ai/AiShooter.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"
#include "framework/events/EventArgs.h"
#include "framework/events/GameEventArgs.h"
#include "framework/units/IUnit.h"

namespace Engine {
struct Collision;
}

namespace Keltra::Enemies {

// An armed hostile character as a unit of the game: its own health and armor above the AI body, the moment
// it turns on the player (at once, or woken by the player's shots, kills, vehicle changes and damage), its
// shot as a ray from the AI weapon's muzzle, contact damage from what runs into it, and "HumanKilled" on
// death. The AI body only falls when the enemy's own health is gone: it is handed the killing record then.
class Enemy : public Engine::Behaviour, public Units::IUnit {
public:
    static constexpr int32_t kContactDamageMultiplier = 6;
    static constexpr float kContactMinVelocity = 6.0f;
    // The shot has no range of its own; this is where "unlimited" ends.
    static constexpr float kShotLength = 10000.0f;
    static constexpr int kShotBufferSize = 8;

    // ---- Authored ----
    std::string enemyType = "Enemy";
    Engine::Handle<Engine::GameObject> enemyIndicator;
    int32_t damage = 0;
    bool aggressiveFromStart = true;
    std::shared_ptr<const Engine::AiBehaviour> targetAggressiveBehaviour;
    float reactionDistance = 40.0f;
    Engine::AiLayerMask shootingLayer;
    Engine::Handle<Engine::AiDamageReceiver> receiver;
    Engine::Handle<Engine::AiCharacterController> controller;
    Engine::Handle<Engine::AiShooter> shooter;
    Engine::Handle<Engine::AiBehaviourController> behaviourController;
    Engine::Handle<Engine::Transform> shootingTarget;
    std::string unitType = "Human.Enemy";
    int32_t health = 100;
    int32_t maxHealth = 100;
    int32_t armor = 100;
    int32_t maxArmor = 100;
    Engine::Vector3 healthBarOffset;

    // ---- Run-time ----
    bool awakened = false;

    const char* TypeName() const override { return "Enemy"; }
    static void Reflect(Engine::Reflector<Enemy>& r);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

    // ---- IUnit ----
    Engine::Signal<Units::IUnit*>& OnHealthUpdated() override { return onHealthUpdated_; }
    Engine::Signal<Units::IUnit*>& OnKilled() override { return onKilled_; }
    std::string GetUnitType() const override { return unitType; }
    bool IsTargetable() const override { return health > 0; }
    Engine::Transform* GetShootingTarget() const override;
    Engine::Vector3 GetHealthBarOffset() const override { return healthBarOffset; }
    int32_t GetHealth() const override { return health; }
    int32_t GetMaxHealth() const override { return maxHealth; }
    int32_t GetArmor() const override { return armor; }
    int32_t GetMaxArmor() const override { return maxArmor; }
    void ReceiveDamage(int32_t damageAmount, const std::string& damageInstigator,
                       const std::string& damageSource) override;
    void ReceiveHeal(int32_t healAmount, const std::string& healInstigator,
                     const std::string& healSource) override;
    void ReceiveArmor(int32_t armorAmount, const std::string& armorInstigator,
                      const std::string& armorSource) override;
    void Kill(const std::string& killInstigator, const std::string& damageSource) override;

    // Wakes a passive enemy once into its aggressive behaviour, then aims the AI at `target`.
    void SetAiTarget(Engine::Transform* target);
    // The enemy's shot, called by the AI shooter at every round.
    void ShootRaycast();

    // "NAME health=H armor=A awakened=yes|no target=OBJECT|none state=STATE".
    std::string Info() const;
    // The one record every enemy's death fills and sends.
    static const UnitKilledEventArgs& KilledArgs() { return killedArgs_; }

private:
    void RegisterListeners(bool add);
    void OnEnteredVehicle(const Events::EventArgs<>* args);
    void OnLeftVehicle(const Events::EventArgs<>* args);
    void OnHumanKilled(const Events::EventArgs<>* args);
    void OnWeaponFired(const Events::EventArgs<>* args);
    void AnnounceDeath(const std::string& instigator);
    // The player's vehicle when the player sits in one, else the character; null without either.
    static Engine::Transform* PlayerTarget();
    static Engine::Transform* PlayerCharacterTransform();

    bool listening_ = false;
    bool spawnAnnounced_ = false;
    Engine::Signal<Units::IUnit*> onHealthUpdated_;
    Engine::Signal<Units::IUnit*> onKilled_;
    static UnitKilledEventArgs killedArgs_;
};

}  // namespace Keltra::Enemies
