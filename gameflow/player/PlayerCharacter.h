#pragma once
#include <cstdint>
#include <string>

#include "engine/anim/IAnimationEventReceiver.h"
#include "engine/anim/IAnimatorMoveReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "framework/events/EventArgs.h"
#include "framework/units/IUnit.h"
#include "gameflow/game/IControllable.h"

class IBar;

namespace Engine {
class Animator;
class Camera;
class CapsuleCollider;
class Rigidbody;
}  // namespace Engine
namespace Keltra::Vehicles {
class IVehicle;
}

// The player on foot: the component at the root of the character template. As a controllable it walks
// camera-relative on a physics body (or strafes facing its target while aiming), sprints on stamina and jumps
// through the jump animation's events and root motion; as a unit it has health and armor that regenerates
// after a quiet spell. It also uses the medical and armor kits of the inventory, equips the jetpack when
// owned, gets into vehicles (hidden, without a body, as a child of the vehicle) and out at the first free
// exit, and raises "PlayerDied" when its health runs out. Main thread.
class PlayerCharacter : public Engine::Behaviour,
                        public IControllable,
                        public Keltra::Units::IUnit,
                        public Engine::IAnimationEventReceiver,
                        public Engine::IAnimatorMoveReceiver {
public:
    static constexpr const char* kUnitType = "Human.Player";
    static constexpr const char* kHealthBarOffsetError =
        "The PlayerCharacter should never be asked the healthBarOffset - something is wrong";
    // The body a character gets back when it leaves a vehicle.
    static constexpr float kBodyMass = 90.0f;
    static constexpr float kBodyDrag = 0.1f;
    static constexpr int32_t kKitAmount = 50;

    // ---- Authored (template data) ----
    Engine::Handle<Engine::GameObject> characterObject;
    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<Engine::Rigidbody> rigidbody;
    Engine::Handle<Engine::CapsuleCollider> capsuleCollider;
    Engine::Handle<Engine::CapsuleCollider> capsuleTriggerCollider;
    float lookSpeed = 360.0f;  // degrees per second while aiming
    float moveSpeed = 2.0f;    // units per second at full stick
    float sprintSpeed = 3.0f;  // added to moveSpeed while sprinting
    Engine::Handle<Engine::Camera> characterCamera;
    Engine::Handle<Engine::Transform> weaponHolder;
    Engine::Handle<Engine::GameObject> grenadeInHandObject;
    bool autoPosses = false;

    float stamina = 100.0f;
    float maxStamina = 100.0f;
    // Gained per second, and lost per second while sprinting.
    float staminaRegen = 10.0f;

    int32_t health = 100;
    int32_t maxHealth = 100;
    int32_t armor = 0;
    int32_t maxArmor = 100;
    float healthRegen = 1.0f;
    float healthRegenDamageDelay = 5.0f;

    Engine::Handle<Engine::Transform> jetPackHolder;
    Engine::AssetRef jetPackPrefab;
    std::string jetPackToggleUiElementName = "JetPackToggleButton";

    // ---- State ----
    bool isAiming = false;
    bool isSprinting = false;
    bool isJumping = false;
    bool isOnGround = false;
    bool isPossessed = false;
    bool inCombat = false;
    bool jetPackToggleEnabled = false;
    bool jetPackBlocked = false;
    bool jetPackBlockedWasToggleEnabled = false;
    bool isJetPackEquipped = false;
    bool isInVehicle = false;
    // Stick magnitude (at most 1) and this frame's movement axes.
    float input = 0.0f;
    float xMovement = 0.0f;
    float yMovement = 0.0f;
    // World velocity the next fixed steps apply.
    Engine::Vector3 movement;
    Engine::Vector2 animatorInput;
    Engine::Handle<Keltra::Units::IUnit> currentTargetUnit;
    Engine::Handle<Engine::Transform> currentTargetTransform;
    Engine::Handle<Engine::GameObject> spawnedJetPack;
    Engine::Handle<Keltra::Vehicles::IVehicle> currentVehicle;

    const char* TypeName() const override { return "PlayerCharacter"; }
    static void Reflect(Engine::Reflector<PlayerCharacter>& r);

    // ---- IControllable ----
    void Possessed() override;
    void Unpossessed() override;
    void InputUpdate(bool isFixedUpdate) override;
    bool IsVehicle() override { return false; }
    Engine::Camera* GetCamera() override;

    // ---- IUnit ----
    Engine::Signal<Keltra::Units::IUnit*>& OnHealthUpdated() override { return onHealthUpdated_; }
    Engine::Signal<Keltra::Units::IUnit*>& OnKilled() override { return onKilled_; }
    std::string GetUnitType() const override { return kUnitType; }
    bool IsTargetable() const override { return false; }
    Engine::Transform* GetShootingTarget() const override { return transform(); }
    // Never asked of the player: throws std::logic_error.
    Engine::Vector3 GetHealthBarOffset() const override;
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

    // ---- Movement ----
    bool IsOnGround() const { return isOnGround; }
    // Kinematic while a stage moves the character by hand; dynamic again afterwards.
    void FreezeRigidbody();
    void UnFreezeRigidbody();
    // Called by the jump animation's events.
    void Anim_JumpStart() { isJumping = true; }
    void Anim_JumpEnd() { isJumping = false; }
    bool OnAnimationEvent(const std::string& function) override;
    // The jump's root motion drives the body.
    void OnAnimatorMove(Engine::Animator& animator) override;

    // Registers "player.health" and "player.armor" for the console and scripts ("player.position" comes with
    // the player registry); they read the registered character. Called by every character when it is created;
    // registering again is harmless.
    static void RegisterConsoleValues();

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    // Creation to destruction.
    void RegisterCreationListeners(bool add);
    // Possession to release.
    void RegisterPossessionListeners(bool add);

    void FreeMovement();
    void AimingMovement();
    // Camera forward and right flattened on the ground (not normalised), from the character's camera.
    void CameraAxes(Engine::Vector3& forward, Engine::Vector3& right) const;
    void GroundTest();
    void UpdateStamina();
    Engine::Routine AutoPossessRoutine();

    void OnSprintPressed();
    void OnSprintReleased();
    void OnJumpPressed();
    void OnAimingStateChanged(const Keltra::Events::EventArgs<>* args);
    void OnAimingTargetChanged(const Keltra::Events::EventArgs<>* args);
    void OnStaminaBarAdded(const Keltra::Events::EventArgs<>* args);
    void OnStaminaBarRemoved();

    // Health.
    void RaiseHealthUpdated(bool isDamage);
    Engine::Routine DamageCooldownRoutine(float delay);
    Engine::Routine RegenerationRoutine();

    // Kits.
    void OnMedkitUsed();
    void OnArmorkitUsed();
    void UseKit(const char* item, bool health);

    // Jetpack.
    bool OwnsJetPack() const;
    void ShowJetPackToggle();
    void HideJetPackToggle();
    void OnItemPurchased(const Keltra::Events::EventArgs<>* args);
    void OnEquipJetPack();
    void OnUnEquipJetPack();
    void OnMissionStarted();
    void OnBlockJetPack();
    void OnUnBlockJetPack();

    // Vehicles.
    void OnEnteredVehicle(const Keltra::Events::EventArgs<>* args);
    void OnLeaveVehiclePressed();
    void OnLeftVehicle();
    void OnVehicleKilled(Keltra::Units::IUnit* vehicle);
    void WatchVehicle(Keltra::Units::IUnit* vehicle);
    void StopWatchingVehicle();
    void SetCapsulesEnabled(bool enabled);

    Engine::Signal<Keltra::Units::IUnit*> onHealthUpdated_;
    Engine::Signal<Keltra::Units::IUnit*> onKilled_;
    Engine::Transform* characterTransform_ = nullptr;
    Engine::Handle<IBar> staminaBar_;
    Engine::Handle<Keltra::Units::IUnit> watchedVehicleUnit_;
    bool listensToItemPurchased_ = false;
    Engine::RoutineId damageCooldownCoroutine_ = 0;
    Engine::RoutineId regenerationCoroutine_ = 0;
    float regenerationValue_ = 0.0f;
};
