#pragma once
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "combat/weapons/ShootingLayers.h"
#include "engine/anim/IAnimationEventReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "engine/math/Vector3.h"
#include "framework/events/EventArgs.h"
#include "framework/units/IUnit.h"

namespace Engine {
class Animator;
class RigBuilder;
class TwoBoneIKConstraint;
}  // namespace Engine
class IControllable;
class PlayerCharacter;

namespace Keltra::Weapons {
class Weapon;
}

namespace Keltra::Combat {

// The player's hands in a fight, on the character beside PlayerCharacter: input events become aiming,
// auto-aim, tap targeting, the shooting loop, reloads and grenade throws. It only asks the character's
// animator for a shot, a reload or a throw; the animations call back at their marked frames (Anim_Shoot,
// Anim_ReloadFinish, Anim_GrenadeThrown) and those callbacks do the work. The selected weapon arrives through
// "WeaponChanged". The reload and jump flags are static because the character's sprint and jump handlers read
// them. Main thread.
class CombatLogic : public Engine::Behaviour, public Engine::IAnimationEventReceiver {
public:
    static constexpr const char* kGrenadeItem = "Grenade";
    static constexpr const char* kGrenadePool = "grenade";
    static constexpr const char* kEnemyUnitType = "Enemy";
    static constexpr float kMaxGrenadeForce = 650.0f;
    static constexpr float kGrenadeForcePerUnit = 25.0f;
    static constexpr float kGrenadeLift = 0.4f;
    // Half the auto-aim box's height.
    static constexpr float kAutoAimHalfHeight = 5.0f;
    static constexpr int kAutoAimBufferSize = 64;

    // ---- Authored ----
    float autoAimDelay = 0.25f;  // real seconds between auto-aim passes
    float autoAimRange = 15.0f;
    float maxAimRange = 100.0f;
    float autoAimWidth = 4.0f;
    float grenadeThrowCooldown = 0.3f;  // game seconds between throws
    Engine::Handle<Engine::RigBuilder> rigBuilder;
    Engine::Handle<Engine::TwoBoneIKConstraint> leftHandIK;
    float oneHandShotAnimationDefaultRPM = 60.0f;
    float twoHandShotAnimationDefaultRPM = 120.0f;
    Weapons::ShootingLayers aimingLayer;
    Engine::Handle<Engine::Animator> animator;

    // ---- State ----
    Engine::Handle<Units::IUnit> currentTargetUnit;
    Engine::Handle<Engine::Transform> currentTargetTransform;
    std::shared_ptr<Weapons::Weapon> currentWeapon;
    // The aim-pose bool last set ("OneHandWeapon", ...), empty before the first.
    std::string currentAnimationParameter;
    bool isAiming = false;
    bool isTargetFixed = false;
    double lastGrenadeThrowTime = -std::numeric_limits<double>::infinity();

    static bool isReloading;
    static bool isJumping;

    const char* TypeName() const override { return "CombatLogic"; }
    static void Reflect(Engine::Reflector<CombatLogic>& r);

    static bool IsReloading() { return isReloading; }

    void AimingEnabled(bool isEnabled);
    void TargetAcquired(Units::IUnit* targetUnit, bool autoAim);
    void TargetLost();
    Units::IUnit* FindTargetUnitInRange();
    void PlayReloadAnimation();
    bool CanThrowGrenade() const;
    bool NeedsReload() const;
    bool CanFire() const;

    // Animation events.
    bool OnAnimationEvent(const std::string& function) override;
    void Anim_Shoot();
    void Anim_ReloadFinish();
    void Anim_GrenadeThrown();
    void Anim_JumpStart();
    void Anim_JumpEnd();

    // The force the last grenade was pushed with (zero before the first).
    Engine::Vector3 lastGrenadeForce() const { return lastGrenadeForce_; }
    Engine::GameObject* lastGrenade() const { return lastGrenade_.Get(); }
    int runningShootingLoops() const;
    bool autoAimRunning() const;

    // "combat.aiming", "combat.target", "combat.reloading", read from the registered character.
    static void RegisterConsoleValues();
    static void ResetForTesting();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void RegisterListeners(bool add);
    void OnShootPressed();
    void OnShootReleased();
    void OnAimWeapon();
    void OnReloadPressed();
    void OnSprintPressed();
    void OnMissionStarted();
    void OnWeaponChanged(const Events::EventArgs<>* args);
    void OnThrowGrenade();
    void OnClickOnScreen(const Events::EventArgs<>* args);
    void OnUnPossessed(IControllable* controllable);

    Engine::Routine AutoAimRoutine();
    Engine::Routine ShootingLoop();
    void AutoAimPass();
    void StopShootingLoops();
    // A reload whose finishing frame will not come: the flag is cleared and the hand goes back on the gun.
    void CancelReload();
    void SetLeftHandWeight(float weight);
    void ShowWeaponModel();
    std::string WeaponTypeName() const;
    Engine::Vector3 CameraForward() const;

    PlayerCharacter* character_ = nullptr;
    Engine::RoutineId autoAimRoutine_ = 0;
    std::vector<Engine::RoutineId> shootingLoops_;
    // The weapon whose reload is running, so its finishing frame reloads that one and no other.
    std::shared_ptr<Weapons::Weapon> reloadingWeapon_;
    bool grenadeThrowPending_ = false;
    // Shoot is held: a click that is the shoot button's own press is no tap on the view.
    bool shootHeld_ = false;
    Engine::Vector3 lastGrenadeForce_;
    Engine::Handle<Engine::GameObject> lastGrenade_;
    std::vector<Engine::Collider*> overlapBuffer_;
};

}  // namespace Keltra::Combat
