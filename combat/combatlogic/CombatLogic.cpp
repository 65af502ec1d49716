/*
 * Turns the player's input events into weapon animations, and carries out the shot, reload or
 * grenade throw when the animation calls back through OnAnimationEvent. Raising and lowering the
 * gun goes through AimingEnabled, which also starts and stops the routine that looks for targets.
 * The static flags isReloading and isJumping make AimingEnabled ignore requests, so code that sets
 * one must change the aim first. reloadingWeapon_ and grenadeThrowPending_ remember what was
 * started, so a late or repeated animation event finds nothing to finish.
 */
#include "combat/combatlogic/CombatLogic.h"

#include <algorithm>

#include "combat/weapons/Weapon.h"
#include "combat/weapons/WeaponManager.h"
#include "engine/anim/Animator.h"
#include "engine/anim/RigBuilder.h"
#include "engine/anim/TwoBoneIKConstraint.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/logs/CommandConsole.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "framework/pool/PoolManager.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "gameflow/game/Player.h"
#include "gameflow/player/PlayerCharacter.h"
#include "gameflow/player/PlayerCombatLink.h"

namespace Keltra::Combat {

TOLVARAN_COMPONENT(CombatLogic, "CombatLogic");
TOLVARAN_STATIC_RESET(&CombatLogic::ResetForTesting);

using Engine::Vector3;
using Equipment::EquipmentManager;
using Events::ArgsAs;
using Events::EventArgs;
using Events::EventSystem;
using Events::Listener;
using Units::IUnit;
using Weapons::Weapon;
using Weapons::WeaponManager;

// Static, so one value serves all instances and outlives a character; OnDestroy and
// ResetForTesting therefore clear both.
bool CombatLogic::isReloading = false;
bool CombatLogic::isJumping = false;

namespace {

// Fixed parameter names are hashed once here. The per-weapon names are built from the weapon type
// at run time and passed as strings.
const int kFistsWeaponId = Engine::Animator::StringToHash("FistsWeapon");
const int kThrowGrenadeId = Engine::Animator::StringToHash("ThrowGrenade");
const int kFireRateMultiplierId = Engine::Animator::StringToHash("FireRateMultiplier");

// Used as the weapon type when nothing is held, so the names built from it, such as "FistsWeapon",
// still form a full parameter.
constexpr const char* kFistsTypeName = "Fists";

// The roster's shared record behind a "WeaponChanged" payload, so it can be kept across frames.
std::shared_ptr<Weapon> Shared(Weapon* weapon) {
    // A null payload means empty hands. Otherwise the roster's record counts only if it is the
    // very object in the payload; a different record under the same name gives null, and the
    // caller then behaves as if unarmed.
    if (!weapon) return nullptr;
    std::shared_ptr<Weapon> current = WeaponManager::GetCurrentWeapon();
    if (current.get() == weapon) return current;
    std::shared_ptr<Weapon> listed = WeaponManager::GetWeapon(weapon->name);
    return listed.get() == weapon ? listed : nullptr;
}

CombatLogic* RegisteredCombat() {
    PlayerCharacter* character = Player::currentCharacter.Get();
    return character ? character->GetComponent<CombatLogic>() : nullptr;
}

}  // namespace

void CombatLogic::Reflect(Engine::Reflector<CombatLogic>& r) {
    r.Field("autoAimDelay", &CombatLogic::autoAimDelay)
        .Field("autoAimRange", &CombatLogic::autoAimRange)
        .Field("maxAimRange", &CombatLogic::maxAimRange)
        .Field("autoAimWidth", &CombatLogic::autoAimWidth)
        .Field("grenadeThrowCooldown", &CombatLogic::grenadeThrowCooldown)
        .Field("rigBuilder", &CombatLogic::rigBuilder)
        .Field("leftHandIK", &CombatLogic::leftHandIK)
        .Field("oneHandShotAnimationDefaultRPM", &CombatLogic::oneHandShotAnimationDefaultRPM)
        .Field("twoHandShotAnimationDefaultRPM", &CombatLogic::twoHandShotAnimationDefaultRPM)
        .Field("aimingLayer", &CombatLogic::aimingLayer)
        .Field("animator", &CombatLogic::animator);
}

void CombatLogic::ResetForTesting() {
    isReloading = false;
    isJumping = false;
}

// The callbacks capture nothing and find the player's current character at each read, so they do
// not hold on to the instance that registered them and still answer after it is destroyed.
void CombatLogic::RegisterConsoleValues() {
    using Commands::CommandConsole;
    CommandConsole::RegisterValue("combat.aiming", [] {
        CombatLogic* c = RegisteredCombat();
        return std::string(c && c->isAiming ? "yes" : "no");
    });
    CommandConsole::RegisterValue("combat.target", [] {
        CombatLogic* c = RegisteredCombat();
        IUnit* unit = c ? c->currentTargetUnit.Get() : nullptr;
        // A null unit casts to null, so having no target and having a target that is not a
        // component both print "none".
        auto* component = dynamic_cast<Engine::Component*>(unit);
        return component ? component->gameObject()->name : std::string("none");
    });
    CommandConsole::RegisterValue("combat.reloading",
                                  [] { return std::string(CombatLogic::IsReloading() ? "yes" : "no"); });
}

// ---------------------------------------------------------------------------------------------------------------
// Life cycle

void CombatLogic::Awake() {
    character_ = GetComponent<PlayerCharacter>();
    if (character_) character_->OnUnPossessed.Connect(this, &CombatLogic::OnUnPossessed);
    // Sized once so that the target search allocates nothing per pass. The search passes the same
    // constant as its capacity, so the two must stay equal.
    overlapBuffer_.resize(kAutoAimBufferSize);
    PlayerCombatLink::isReloading = &CombatLogic::IsReloading;
    RegisterListeners(true);
    RegisterConsoleValues();
}

// OnDisable leaves isAiming as it was, so this lowers a gun that was up when the component was
// switched off. If the gun is already down the call returns early and no event is raised.
void CombatLogic::OnEnable() {
    AimingEnabled(false);
}

void CombatLogic::OnDisable() {
    // Deactivation stops our routines; a component switched off on its own stops them here.
    StopAllRoutines();
    // The ids refer to routines that have just been stopped; clearing them keeps a later
    // AimingEnabled(false) or shoot release from using stale ones.
    autoAimRoutine_ = 0;
    shootingLoops_.clear();
    CancelReload();
}

void CombatLogic::OnDestroy() {
    RegisterListeners(false);
    // A character killed mid-reload or mid-jump must not leave the next one unable to aim.
    isReloading = false;
    isJumping = false;
    reloadingWeapon_.reset();
    // Raised directly rather than through AimingEnabled, so listeners are told that aiming is over
    // whatever state the gun was in.
    EventSystem::CallEvent(GameEvent::AimingStateChanged, AimingStateChangedEventArgs(false));
}

// One list serves both directions, so a listener added here is also removed when the component is
// destroyed.
void CombatLogic::RegisterListeners(bool add) {
    auto reg = [add](const char* name, const Listener& l) {
        if (add)
            EventSystem::RegisterEventListener(name, l);
        else
            EventSystem::UnRegisterEventListener(name, l);
    };
    reg(GameEvent::ShootPressed, Listener::Of(this, &CombatLogic::OnShootPressed));
    reg(GameEvent::ShootReleased, Listener::Of(this, &CombatLogic::OnShootReleased));
    reg(GameEvent::AimWeapon, Listener::Of(this, &CombatLogic::OnAimWeapon));
    reg(GameEvent::ReloadPressed, Listener::Of(this, &CombatLogic::OnReloadPressed));
    reg(GameEvent::SprintPressed, Listener::Of(this, &CombatLogic::OnSprintPressed));
    reg(OtherGameEvents::MissionStarted, Listener::Of(this, &CombatLogic::OnMissionStarted));
    reg(GameEvent::WeaponChanged, Listener::Of(this, &CombatLogic::OnWeaponChanged));
    reg(GameEvent::ThrowGrenade, Listener::Of(this, &CombatLogic::OnThrowGrenade));
    reg(GameEvent::ClickOnScreen, Listener::Of(this, &CombatLogic::OnClickOnScreen));
}

// ---------------------------------------------------------------------------------------------------------------
// Aim state

std::string CombatLogic::WeaponTypeName() const {
    return currentWeapon ? currentWeapon->GetWeaponType() : std::string(kFistsTypeName);
}

void CombatLogic::SetLeftHandWeight(float weight) {
    if (auto* ik = leftHandIK.Get()) ik->weight = weight;
}

void CombatLogic::ShowWeaponModel() {
    if (!currentWeapon) return;
    if (isAiming)
        currentWeapon->Show();
    else
        currentWeapon->Hide();
}

// The one place where isAiming changes. A request made during a reload or jump is dropped, not
// queued, so callers that set those flags must call this beforehand. Asking for the present state
// does nothing and raises no event.
void CombatLogic::AimingEnabled(bool isEnabled) {
    if (isEnabled == isAiming || isReloading || isJumping) return;
    SetLeftHandWeight(isEnabled ? 1.0f : 0.0f);
    // Set before the routine starts and before ShowWeaponModel and the event, all of which may
    // lead to code that reads the new state.
    isAiming = isEnabled;
    if (isEnabled) {
        // A pass at once may already lower the gun again (a weapon that cannot shoot), which stops the
        // routine.
        autoAimRoutine_ = StartRoutine(AutoAimRoutine());
    } else if (autoAimRoutine_) {
        StopRoutine(autoAimRoutine_);
        autoAimRoutine_ = 0;
    }
    const std::string type = WeaponTypeName();
    currentAnimationParameter = type + "Weapon";
    if (auto* a = animator.Get()) {
        // Clears a shot that was requested but not yet played, so it cannot go off after the gun
        // has been moved.
        a->ResetTrigger(type + "Shoot");
        a->SetBool(currentAnimationParameter, isEnabled);
        // Must follow the line above it. With no weapon both lines write "FistsWeapon": on
        // lowering, the first sets it false and this one sets it true, so the idle pose wins.
        a->SetBool(kFistsWeaponId, !isEnabled);
    }
    ShowWeaponModel();
    EventSystem::CallEvent(GameEvent::AimingStateChanged, AimingStateChangedEventArgs(isAiming));
}

// Announces a target only when it changes, but with autoAim raises the gun even for the same one.
// Raising comes last, so the first auto-aim pass already sees the new target.
void CombatLogic::TargetAcquired(IUnit* targetUnit, bool autoAim) {
    if (targetUnit != currentTargetUnit.Get()) {
        currentTargetUnit = targetUnit;
        currentTargetTransform = targetUnit ? targetUnit->GetShootingTarget() : nullptr;
        if (currentWeapon) currentWeapon->SetTarget(currentTargetTransform.Get());
        EventSystem::CallEvent(GameEvent::AimingTargetChanged, EventArgs<IUnit*>(targetUnit));
    }
    if (autoAim) AimingEnabled(true);
}

void CombatLogic::TargetLost() {
    // With no target there is nothing to announce, so a tap on empty ground or a weapon change
    // does not raise a needless event.
    if (!currentTargetUnit && !currentTargetTransform) return;
    isTargetFixed = false;
    currentTargetUnit.Reset();
    currentTargetTransform.Reset();
    if (currentWeapon) currentWeapon->SetTarget(nullptr);
    EventSystem::CallEvent(GameEvent::AimingTargetChanged, EventArgs<IUnit*>(nullptr));
}

// ---------------------------------------------------------------------------------------------------------------
// Auto-aim

Engine::Routine CombatLogic::AutoAimRoutine() {
    // Has no exit of its own: it runs until AimingEnabled(false) or OnDisable stops it. Its delay
    // is in real time, while ShootingLoop waits in game time.
    while (true) {
        AutoAimPass();
        co_await Engine::WaitForSecondsRealtime(autoAimDelay);
    }
}

// Drops a bad target first, then searches, so a replacement can be found in the same pass. The
// weapon check sits between the two: a target is still dropped when the weapon cannot shoot, but
// no new one is sought.
void CombatLogic::AutoAimPass() {
    const Vector3 own = transform()->position();
    IUnit* target = currentTargetUnit.Get();
    Engine::Transform* shootingTarget = currentTargetTransform.Get();
    // A unit destroyed under us reads as no unit; its stale transform goes with it.
    if ((currentTargetTransform && !target) || (target && !target->IsTargetable()) ||
        (shootingTarget && Vector3::Distance(shootingTarget->position(), own) > maxAimRange))
        TargetLost();
    if (!currentWeapon || !currentWeapon->CanShoot()) return;
    IUnit* candidate = FindTargetUnitInRange();
    // The current unit is read again because TargetLost may have cleared it. A nearer candidate
    // replaces a target that is still good, unless the player fixed that one by tapping. The gun
    // is already up, hence false.
    if (candidate && candidate != currentTargetUnit.Get() && !isTargetFixed) TargetAcquired(candidate, false);
}

IUnit* CombatLogic::FindTargetUnitInRange() {
    const Engine::Transform* t = transform();
    const Vector3 own = t->position();
    // The centre lies one autoAimRange ahead and the half depth is the same, so the box starts at
    // the character and reaches twice the range. With a range of 10 it covers 0 to 20 ahead, and
    // autoAimWidth to each side.
    const Vector3 centre = own + t->forward() * autoAimRange;
    const Vector3 halfExtents(autoAimWidth, kAutoAimHalfHeight, autoAimRange);
    const int count = Engine::Physics::OverlapBoxNonAlloc(centre, halfExtents, overlapBuffer_.data(),
                                                          kAutoAimBufferSize, t->rotation(), aimingLayer.mask,
                                                          Engine::QueryTriggerInteraction::Ignore);
    IUnit* nearestEnemy = nullptr;
    float nearestEnemyDistance = 0.0f;
    IUnit* nearestOther = nullptr;
    float nearestOtherDistance = 0.0f;
    for (int i = 0; i < count; ++i) {
        Engine::Collider* collider = overlapBuffer_[i];
        IUnit* unit = collider ? collider->GetComponentInParent<IUnit>() : nullptr;
        // The dead stay in the box until they are cleared away; locking on to one would drop it the next pass
        // and take it again, and never see a live enemy behind it.
        if (!unit || !unit->IsTargetable()) continue;
        // Measured to the collider, not to the shooting target that maxAimRange is checked
        // against. A unit with several colliders is met several times, and its nearest one counts.
        const float distance = Vector3::Distance(own, collider->transform()->position());
        // A substring match, so a longer type name that contains the enemy type also counts as an
        // enemy.
        if (unit->GetUnitType().find(kEnemyUnitType) != std::string::npos) {
            // The null test makes the starting distance of 0 harmless, and the strict comparison
            // keeps the first of two equally near units.
            if (!nearestEnemy || distance < nearestEnemyDistance) {
                nearestEnemy = unit;
                nearestEnemyDistance = distance;
            }
        } else if (distance < autoAimRange && (!nearestOther || distance < nearestOtherDistance)) {
            nearestOther = unit;
            nearestOtherDistance = distance;
        }
    }
    // An enemy wins over a nearer unit of another kind. With a range of 10, an enemy at 15 is
    // chosen over another unit at 3; without the enemy the one at 3 is taken, while another unit
    // at 12 would be refused.
    return nearestEnemy ? nearestEnemy : nearestOther;
}

// ---------------------------------------------------------------------------------------------------------------
// Input

void CombatLogic::OnShootPressed() {
    // Recorded even when the weapon cannot shoot, because OnClickOnScreen uses it to ignore the
    // click made by the shoot button itself.
    shootHeld_ = true;
    if (!currentWeapon || !currentWeapon->CanShoot()) return;
    // With the gun down, a press only raises it; the loop starts on a press made while aiming.
    if (isAiming)
        shootingLoops_.push_back(StartRoutine(ShootingLoop()));
    else
        AimingEnabled(true);
}

void CombatLogic::OnShootReleased() {
    shootHeld_ = false;
    StopShootingLoops();
}

void CombatLogic::StopShootingLoops() {
    for (Engine::RoutineId id : shootingLoops_) StopRoutine(id);
    shootingLoops_.clear();
}

// A loop that ended by itself leaves its id in the list until release, so the list's size would
// count too many.
int CombatLogic::runningShootingLoops() const {
    return static_cast<int>(std::count_if(shootingLoops_.begin(), shootingLoops_.end(),
                                          [this](Engine::RoutineId id) { return IsRoutineRunning(id); }));
}

bool CombatLogic::autoAimRunning() const {
    return autoAimRoutine_ && IsRoutineRunning(autoAimRoutine_);
}

void CombatLogic::OnAimWeapon() {
    if (currentWeapon && currentWeapon->CanShoot() && !isAiming) AimingEnabled(true);
}

void CombatLogic::OnReloadPressed() {
    PlayReloadAnimation();
}

void CombatLogic::OnSprintPressed() {
    if (!isReloading) AimingEnabled(false);
}

void CombatLogic::OnMissionStarted() {
    AimingEnabled(false);
}

// isReloading is shared, so a reload left open by a character the player no longer controls would
// block aiming for the next one.
void CombatLogic::OnUnPossessed(IControllable*) {
    CancelReload();
}

void CombatLogic::OnClickOnScreen(const Events::EventArgs<>* args) {
    auto* click = ArgsAs<ClickedOnScreenEventArgs>(args);
    if (!click || !currentWeapon) return;
    // The shoot button's own click (the mouse on a desktop) is no tap on the view; a touch on the HUD's shoot
    // button is kept out by the tap picker itself.
    if (shootHeld_) return;
    Engine::GameObject* tapped = click->clickedObject;
    // A tap on something about to be destroyed is ignored altogether: it neither picks a target
    // nor drops the present one.
    if (tapped && tapped->IsDestroyPending()) return;
    IUnit* unit = tapped ? tapped->GetComponentInParent<IUnit>() : nullptr;
    Engine::Transform* shootingTarget = unit ? unit->GetShootingTarget() : nullptr;
    if (unit && currentWeapon->CanShoot() && unit->IsTargetable() && shootingTarget &&
        Vector3::Distance(shootingTarget->position(), transform()->position()) < maxAimRange) {
        // Fixed before the gun comes up: the auto-aim pass that raising starts would otherwise swap the
        // tapped unit for the nearest one in the box at once.
        isTargetFixed = true;
        TargetAcquired(unit, true);
        return;
    }
    // Reached by a tap on scenery or on a unit that is untargetable or out of range. The target is
    // dropped even if a reload or jump makes AimingEnabled refuse to lower the gun.
    TargetLost();
    AimingEnabled(false);
    // Needed besides TargetLost, which returns before touching this flag when there is no target.
    isTargetFixed = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Shooting and reloading

bool CombatLogic::NeedsReload() const {
    // CanShoot is asked first, so a weapon that cannot shoot does not send ShootingLoop into a
    // reload.
    return currentWeapon && currentWeapon->CanShoot() && currentWeapon->NeedsReload();
}

bool CombatLogic::CanFire() const {
    return isAiming && currentWeapon && currentWeapon->IsReadyToShoot();
}

// Repeats while the shoot button is held and is stopped from outside on release. It only sets the
// animation trigger; the shot itself is made by Anim_Shoot.
Engine::Routine CombatLogic::ShootingLoop() {
    while (true) {
        // Read afresh on each pass, so a weapon changed while the button is held is picked up and
        // the raw pointer is not used after a wait.
        Weapon* weapon = currentWeapon.get();
        if (!weapon) co_return;
        if (NeedsReload()) {
            // Called on every frame of the reload, but PlayReloadAnimation ignores repeats while
            // isReloading is set. Once the weapon no longer needs reloading, firing resumes
            // without a new press.
            PlayReloadAnimation();
            co_await Engine::NextFrame();
            continue;
        }
        if (CanFire()) {
            if (auto* a = animator.Get()) a->SetTrigger(WeaponTypeName() + "Shoot");
        } else if (isAiming && weapon->CanShoot() && weapon->IsSpawned() && weapon->GetAmmoInClip() > 0) {
            // Only the fire gate is shut: the last shot left the animation a frame or two after its trigger,
            // so waiting a whole period again would halve the rate. Try again next frame.
            co_await Engine::NextFrame();
            continue;
        } else if (weapon->CanShoot() && !isAiming) {
            AimingEnabled(true);
        }
        co_await Engine::WaitForSeconds(weapon->GetFireRateAsDelayTime());
    }
}

void CombatLogic::PlayReloadAnimation() {
    if (!currentWeapon || !currentWeapon->CanReload() || isReloading) return;
    // Must come before isReloading is set, or AimingEnabled would refuse. It also puts the left
    // hand's weight at 1, which is why the next line clears it afterwards.
    if (!isAiming) AimingEnabled(true);
    SetLeftHandWeight(0.0f);
    isReloading = true;
    // Held separately from currentWeapon, so that after a weapon change CancelReload can still
    // build the old weapon's trigger name.
    reloadingWeapon_ = currentWeapon;
    if (auto* a = animator.Get()) a->SetTrigger(WeaponTypeName() + "Reload");
    currentWeapon->PlayReloadSound();
}

// Abandons a reload without filling the weapon or raising ReloadFinished. It does nothing when
// none is running, so disabling, losing control and changing weapon can all call it.
void CombatLogic::CancelReload() {
    if (!reloadingWeapon_) return;
    const std::string type = reloadingWeapon_->GetWeaponType();
    reloadingWeapon_.reset();
    isReloading = false;
    if (auto* a = animator.Get()) a->ResetTrigger(type + "Reload");
    // The reload took the left hand off the gun; it goes back only if the gun is still up.
    SetLeftHandWeight(isAiming ? 1.0f : 0.0f);
}

void CombatLogic::Anim_Shoot() {
    // The weapon may have been taken away between the trigger and this event, hence the test.
    if (currentWeapon) currentWeapon->Shoot();
}

void CombatLogic::Anim_ReloadFinish() {
    // Only the reload we started: a finishing frame left over from a cancelled one changes nothing.
    if (!reloadingWeapon_) return;
    // Moved into a local, so the weapon stays alive through Reload while reloadingWeapon_ is
    // already empty. A CancelReload arriving meanwhile then does nothing.
    const std::shared_ptr<Weapon> weapon = std::move(reloadingWeapon_);
    reloadingWeapon_.reset();
    // The queued call may run after the character is gone; the handle then gives null, where a
    // captured this would dangle.
    Engine::Handle<CombatLogic> self(this);
    MainThreads::MainThreadQueue::Enqueue([self] {
        if (CombatLogic* c = self.Get())
            if (auto* ik = c->leftHandIK.Get()) ik->weight = 1.0f;
    });
    weapon->Reload();
    // Cleared after the weapon is filled but before the event, so a listener can already change
    // the aim.
    isReloading = false;
    EventSystem::CallEvent(GameEvent::ReloadFinished);
}

// ---------------------------------------------------------------------------------------------------------------
// Weapons

void CombatLogic::OnWeaponChanged(const Events::EventArgs<>* args) {
    auto* changed = ArgsAs<EventArgs<Weapon*>>(args);
    // Missing arguments change nothing, unlike a payload holding null, which means the hands are
    // now empty.
    if (!changed) return;
    // The old weapon's reload animation is gone with it.
    CancelReload();
    currentWeapon = Shared(changed->value);
    Weapon* w = currentWeapon.get();
    if (w) {
        if (auto* ik = leftHandIK.Get()) {
            // Set before Build, so the rig is rebuilt with the new weapon's grip as the left
            // hand's target.
            ik->target = w->leftHandIKTarget;
            if (auto* rig = rigBuilder.Get()) rig->Build();
        }
        const float rpm = w->type == Weapons::WeaponType::OneHand ? oneHandShotAnimationDefaultRPM
                                                                  : twoHandShotAnimationDefaultRPM;
        // Scales the shot animation to the weapon's rate: a fireRate of 600 against a default of
        // 300 gives 2, so the clip has to play at double speed to keep up.
        if (auto* a = animator.Get()) a->SetFloat(kFireRateMultiplierId, w->fireRate / rpm);
    }
    if (isAiming) {
        const std::string parameter = WeaponTypeName() + "Weapon";
        if (parameter == currentAnimationParameter) return;
        if (auto* a = animator.Get()) {
            // The old type's flag is cleared before the new one is set, so two weapon poses are
            // not left on together.
            if (!currentAnimationParameter.empty()) a->SetBool(currentAnimationParameter, false);
            a->SetBool(parameter, true);
        }
        currentAnimationParameter = parameter;
        // Empty hands end up here too. CancelReload has already run above, so an unfinished reload
        // cannot block the lowering.
        if (!w || !w->CanShoot()) {
            TargetLost();
            AimingEnabled(false);
        }
    }
    ShowWeaponModel();
}

// ---------------------------------------------------------------------------------------------------------------
// Grenades

bool CombatLogic::CanThrowGrenade() const {
    // With a cooldown of 2 and a throw at time 10, the next is allowed only once the time is past
    // 12, not at 12 exactly.
    return EquipmentManager::HasItem(kGrenadeItem) &&
           Engine::Time::timeAsDouble() > lastGrenadeThrowTime + grenadeThrowCooldown;
}

void CombatLogic::OnThrowGrenade() {
    if (!CanThrowGrenade()) return;
    // The cooldown runs from the request, not from the moment the grenade leaves the hand.
    lastGrenadeThrowTime = Engine::Time::timeAsDouble();
    grenadeThrowPending_ = true;
    if (auto* a = animator.Get()) a->SetTrigger(kThrowGrenadeId);
    // Switched off so the hand constraints do not pull against the throwing arm;
    // Anim_GrenadeThrown switches the rig on again.
    if (auto* rig = rigBuilder.Get()) rig->SetEnabled(false);
    if (character_)
        if (Engine::GameObject* hand = character_->grenadeInHandObject.Get()) hand->SetActive(true);
}

// Tries the player's current camera, then the character's own, and finally the way the character
// faces, so a throw has a direction even without a camera.
Vector3 CombatLogic::CameraForward() const {
    if (Engine::Camera* camera = Player::currentCamera.Get()) return camera->transform()->forward();
    if (character_)
        if (Engine::Camera* camera = character_->characterCamera.Get()) return camera->transform()->forward();
    return transform()->forward();
}

void CombatLogic::Anim_GrenadeThrown() {
    // Only a throw we started lets a grenade go.
    if (!grenadeThrowPending_) return;
    grenadeThrowPending_ = false;
    Engine::GameObject* hand = character_ ? character_->grenadeInHandObject.Get() : nullptr;
    if (hand) hand->SetActive(false);
    // Done before the pool is asked, so an empty pool still restores the rig and hides the hand's
    // grenade, and costs the player no item.
    if (auto* rig = rigBuilder.Get()) rig->SetEnabled(true);
    Engine::GameObject* grenade = PoolManager::GetPooledObject(kGrenadePool);
    if (!grenade) return;
    const Engine::Transform* from = hand ? hand->transform() : transform();
    grenade->transform()->SetPositionAndRotation(from->position(), from->rotation());
    // Without a target the throw has full strength. With one it grows with distance up to that
    // limit: at 50 per unit and a limit of 600, a target 5 away gives 250, and one 20 away gives
    // 600 instead of 1000.
    float force = kMaxGrenadeForce;
    if (Engine::Transform* target = currentTargetTransform.Get())
        force =
            std::min(kGrenadeForcePerUnit * Vector3::Distance(transform()->position(), target->position()),
                     kMaxGrenadeForce);
    // Activated only once placed, so it does not appear where it was last used, and before the
    // force is applied to its body.
    grenade->SetActive(true);
    lastGrenade_ = grenade;
    // The lift is a share of the same force, so strength does not alter the angle. A level camera,
    // a force of 400 and a lift of 0.5 give 400 forward and 200 up.
    lastGrenadeForce_ = CameraForward() * force + Vector3(0.0f, kGrenadeLift * force, 0.0f);
    // A force over one physics step, not an impulse: the grenade's mass decides how far it flies.
    if (auto* body = grenade->GetComponent<Engine::Rigidbody>())
        body->AddForce(lastGrenadeForce_, Engine::ForceMode::Force);
    EquipmentManager::RemoveItem(kGrenadeItem, 1);
    EventSystem::CallEvent(GameEvent::GrenadeThrown);
}

// ---------------------------------------------------------------------------------------------------------------
// Jumps and animation events

void CombatLogic::Anim_JumpStart() {
    Engine::Handle<CombatLogic> self(this);
    MainThreads::MainThreadQueue::Enqueue([self] {
        CombatLogic* c = self.Get();
        if (!c) return;
        // Lowered before isJumping is set, because AimingEnabled refuses during a jump. The gun is
        // not raised again when the jump ends.
        c->AimingEnabled(false);
        isJumping = true;
    });
}

void CombatLogic::Anim_JumpEnd() {
    isJumping = false;
}

// The names must match the events in the animation clips exactly. An unknown name returns false,
// which tells the caller it was not handled here.
bool CombatLogic::OnAnimationEvent(const std::string& function) {
    if (function == "Anim_Shoot")
        Anim_Shoot();
    else if (function == "Anim_ReloadFinish")
        Anim_ReloadFinish();
    else if (function == "Anim_GrenadeThrown")
        Anim_GrenadeThrown();
    else if (function == "Anim_JumpStart")
        Anim_JumpStart();
    else if (function == "Anim_JumpEnd")
        Anim_JumpEnd();
    else
        return false;
    return true;
}

}  // namespace Keltra::Combat
