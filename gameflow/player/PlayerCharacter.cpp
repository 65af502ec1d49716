/*
 * Runs the player's character on foot: movement, stamina, health, kits, the jetpack and getting in
 * and out of vehicles. Control arrives as events, through one set of listeners held from Awake to
 * OnDestroy and a second held only while the character is possessed. InputUpdate turns the stick
 * into the shared movement vector, and FixedUpdate later applies it to the rigidbody. The flags
 * isJumping, isJetPackEquipped and isInVehicle decide which of these paths may act, so they have
 * to be set before the events that announce a change.
 */
#include "gameflow/player/PlayerCharacter.h"

#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Template.h"
#include "engine/math/Mathf.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "framework/units/UsefulMath.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "gameflow/game/IBar.h"
#include "gameflow/game/IVehicle.h"
#include "gameflow/game/Player.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/player/PlayerCombatLink.h"

using Engine::Mathf;
using Engine::Quaternion;
using Engine::Vector2;
using Engine::Vector3;
using Keltra::Equipment::EquipmentManager;
using Keltra::Events::ArgsAs;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::Input::InputSystem;
using Keltra::Units::IUnit;
using Keltra::Vehicles::IVehicle;

TOLVARAN_COMPONENT(PlayerCharacter, "PlayerCharacter");

namespace {

const Keltra::Logs::Log& log() {
    static const Keltra::Logs::Log instance("PlayerCharacter");
    return instance;
}

// Animator parameter ids, hashed once per process.
const int kForwardId = Engine::Animator::StringToHash("Forward");
const int kJumpId = Engine::Animator::StringToHash("Jump");
const int kSprintId = Engine::Animator::StringToHash("Sprint");
const int kForwardGunId = Engine::Animator::StringToHash("ForwardGun");
const int kSideGunId = Engine::Animator::StringToHash("SideGun");

constexpr const char* kJetPackItem = "JetPack";
constexpr const char* kMedKitItem = "MedKit";
constexpr const char* kArmorKitItem = "ArmorKit";
// An exit offset that marks "no exit here".
constexpr Vector3 kNoExitOffset{0.0f, -1.0f, 0.0f};
// Half length and radius add up to 1, so the tested capsule reaches 1 above and 1 below its
// centre, a standing space 2 high and 1 wide.
constexpr float kExitCheckHalfLength = 0.5f;
constexpr float kExitCheckRadius = 0.5f;
// The ground ray starts just above the bottom of the capsule and reaches this far below it.
constexpr float kGroundRayStart = 0.97f;
constexpr float kGroundRayLength = 0.1f;
// Full sideways stick turns the view this many degrees per second.
constexpr float kSideTurnRate = 30.0f;

// The result is not brought back to length 1: a view pitched 60 degrees down leaves a flat forward
// of length 0.5. Callers that need a pure direction normalize it themselves.
Vector3 Flat(Vector3 v) {
    return Vector3::ProjectOnPlane(v, Vector3::up());
}

}  // namespace

// Only the fields listed here are known to the reflector. Running state such as movement,
// isJumping or the routine handles is left out and starts from the defaults of the class.
void PlayerCharacter::Reflect(Engine::Reflector<PlayerCharacter>& r) {
    r.Field("characterObject", &PlayerCharacter::characterObject);
    r.Field("animator", &PlayerCharacter::animator);
    r.Field("rigidbody", &PlayerCharacter::rigidbody);
    r.Field("capsuleCollider", &PlayerCharacter::capsuleCollider);
    r.Field("capsuleTriggerCollider", &PlayerCharacter::capsuleTriggerCollider);
    r.Field("lookSpeed", &PlayerCharacter::lookSpeed);
    r.Field("moveSpeed", &PlayerCharacter::moveSpeed);
    r.Field("sprintSpeed", &PlayerCharacter::sprintSpeed);
    r.Field("characterCamera", &PlayerCharacter::characterCamera);
    r.Field("weaponHolder", &PlayerCharacter::weaponHolder);
    r.Field("grenadeInHandObject", &PlayerCharacter::grenadeInHandObject);
    r.Field("autoPosses", &PlayerCharacter::autoPosses);
    r.Field("stamina", &PlayerCharacter::stamina);
    r.Field("maxStamina", &PlayerCharacter::maxStamina);
    r.Field("staminaRegen", &PlayerCharacter::staminaRegen);
    r.Field("health", &PlayerCharacter::health);
    r.Field("maxHealth", &PlayerCharacter::maxHealth);
    r.Field("armor", &PlayerCharacter::armor);
    r.Field("maxArmor", &PlayerCharacter::maxArmor);
    r.Field("healthRegen", &PlayerCharacter::healthRegen);
    r.Field("healthRegenDamageDelay", &PlayerCharacter::healthRegenDamageDelay);
    r.Field("jetPackHolder", &PlayerCharacter::jetPackHolder);
    r.Field("jetPackPrefab", &PlayerCharacter::jetPackPrefab);
    r.Field("jetPackToggleUiElementName", &PlayerCharacter::jetPackToggleUiElementName);
}

void PlayerCharacter::RegisterConsoleValues() {
    using Keltra::Commands::CommandConsole;
    // The character is looked up when the value is read rather than captured here, so the console
    // follows a respawn to the next character and holds no pointer to one that is gone.
    CommandConsole::RegisterValue("player.health", [] {
        PlayerCharacter* c = Player::currentCharacter.Get();
        return c ? std::to_string(c->health) : std::string("(none)");
    });
    CommandConsole::RegisterValue("player.armor", [] {
        PlayerCharacter* c = Player::currentCharacter.Get();
        return c ? std::to_string(c->armor) : std::string("(none)");
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Life cycle and possession

void PlayerCharacter::Awake() {
    characterTransform_ = transform();
    // These listeners stay on without possession because a character sitting in a car must still
    // hear that it should get out.
    RegisterCreationListeners(true);
    RegisterConsoleValues();
}

void PlayerCharacter::Start() {
    if (autoPosses) StartRoutine(AutoPossessRoutine());
}

Engine::Routine PlayerCharacter::AutoPossessRoutine() {
    // Possession waits for the frame after Start, and the possess request goes out before
    // PlayerSpawned.
    co_await Engine::NextFrame();
    EventSystem::CallEvent(GameEvent::PossessControllable, PossessControllableEventArgs(this, false, false));
    EventSystem::CallEvent(GameEvent::PlayerSpawned, EventArgs<PlayerCharacter*>(this));
}

void PlayerCharacter::OnDestroy() {
    RegisterCreationListeners(false);
    if (isPossessed && !Engine::Application::isQuitting()) {
        EventSystem::CallEvent(GameEvent::UnPossessControllable,
                               PossessControllableEventArgs(this, false, false));
        // The event normally leads to Unpossessed through whoever handles possession. If nobody
        // did so, the flag is still set and the character cleans up by itself; Unpossessed returns
        // at once when it has already run.
        if (isPossessed) Unpossessed();
    }
    // The car may outlive us; its kill notification must not reach a character that is gone.
    StopWatchingVehicle();
    // A newer character may already have registered itself; only our own registration is ours to clear.
    if (!Player::currentCharacter || Player::currentCharacter.Get() == this) {
        Player::CharacterUnSet();
        Player::currentCharacter.Reset();
    }
}

// Adding and removing share one list, so the two cannot drift apart. Removal builds each listener
// anew from the same object and method, which is how the registered one is found again.
// UnEquipJetPack belongs in this set because Unpossessed raises it after the possession listeners
// are off.
void PlayerCharacter::RegisterCreationListeners(bool add) {
    auto reg = [add](const char* name, const Listener& l) {
        if (add)
            EventSystem::RegisterEventListener(name, l);
        else
            EventSystem::UnRegisterEventListener(name, l);
    };
    reg(GameEvent::EnteredVehicle, Listener::Of(this, &PlayerCharacter::OnEnteredVehicle));
    reg(GameEvent::LeaveVehiclePressed, Listener::Of(this, &PlayerCharacter::OnLeaveVehiclePressed));
    reg(GameEvent::LeftVehicle, Listener::Of(this, &PlayerCharacter::OnLeftVehicle));
    reg(GameEvent::EquipJetPack, Listener::Of(this, &PlayerCharacter::OnEquipJetPack));
    reg(GameEvent::UnEquipJetPack, Listener::Of(this, &PlayerCharacter::OnUnEquipJetPack));
    reg(OtherGameEvents::MissionStarted, Listener::Of(this, &PlayerCharacter::OnMissionStarted));
    reg(GameEvent::StaminaBarAdded, Listener::Of(this, &PlayerCharacter::OnStaminaBarAdded));
    reg(GameEvent::StaminaBarRemoved, Listener::Of(this, &PlayerCharacter::OnStaminaBarRemoved));
}

// The second set, on between Possessed and Unpossessed, so that a character without control
// ignores the player's buttons. SprintReleased is not only a button: UpdateStamina raises it too
// when stamina runs out, and relies on the listener here to end the sprint.
void PlayerCharacter::RegisterPossessionListeners(bool add) {
    auto reg = [add](const char* name, const Listener& l) {
        if (add)
            EventSystem::RegisterEventListener(name, l);
        else
            EventSystem::UnRegisterEventListener(name, l);
    };
    reg(GameEvent::SprintPressed, Listener::Of(this, &PlayerCharacter::OnSprintPressed));
    reg(GameEvent::SprintReleased, Listener::Of(this, &PlayerCharacter::OnSprintReleased));
    reg(GameEvent::JumpPressed, Listener::Of(this, &PlayerCharacter::OnJumpPressed));
    reg(GameEvent::AimingStateChanged, Listener::Of(this, &PlayerCharacter::OnAimingStateChanged));
    reg(GameEvent::AimingTargetChanged, Listener::Of(this, &PlayerCharacter::OnAimingTargetChanged));
    reg(GameEvent::MedkitUsed, Listener::Of(this, &PlayerCharacter::OnMedkitUsed));
    reg(GameEvent::ArmorkitUsed, Listener::Of(this, &PlayerCharacter::OnArmorkitUsed));
    reg(GameEvent::BlockJetPack, Listener::Of(this, &PlayerCharacter::OnBlockJetPack));
    reg(GameEvent::UnBlockJetPack, Listener::Of(this, &PlayerCharacter::OnUnBlockJetPack));
}

void PlayerCharacter::Possessed() {
    // Set first, so that handlers of OnPossessed already see the character as possessed. Likewise
    // the current camera and character are stored before CharacterSet is called.
    isPossessed = true;
    OnPossessed.Invoke(this);
    RegisterPossessionListeners(true);
    Player::currentCamera = characterCamera;
    Player::currentCharacter = this;
    Player::CharacterSet();
    PlayerCombatLink::InitWeapons(weaponHolder.Get());
    if (OwnsJetPack()) {
        // A mission's block outlasts a trip in a car: the toggle comes back only when the block ends.
        if (jetPackBlocked)
            jetPackBlockedWasToggleEnabled = true;
        else
            ShowJetPackToggle();
    } else {
        // Purchases matter only to a character that does not own a jetpack yet. The flag records
        // that this extra listener is on, because ownership may have changed by the time
        // Unpossessed has to remove it.
        EventSystem::RegisterEventListener(GameEvent::ItemPurchased,
                                           Listener::Of(this, &PlayerCharacter::OnItemPurchased));
        listensToItemPurchased_ = true;
    }
}

void PlayerCharacter::Unpossessed() {
    // Makes a second call harmless, which OnDestroy counts on. Without it the listeners would be
    // removed twice and OnUnPossessed would be told twice.
    if (!isPossessed) return;
    isPossessed = false;
    isSprinting = false;
    // A jump cut short by losing input (a car, a cut scene) must not leave the character stuck in it.
    isJumping = false;
    PlayerCombatLink::SetSelectedFists();
    RegisterPossessionListeners(false);
    if (listensToItemPurchased_) {
        EventSystem::UnRegisterEventListener(GameEvent::ItemPurchased,
                                             Listener::Of(this, &PlayerCharacter::OnItemPurchased));
        listensToItemPurchased_ = false;
    }
    if (jetPackToggleEnabled) HideJetPackToggle();
    // Raised as an event rather than called directly, so other listeners hear of it as well; our
    // own handler is in the creation set and still on at this point.
    if (isJetPackEquipped) EventSystem::CallEvent(GameEvent::UnEquipJetPack);
    OnUnPossessed.Invoke(this);
}

Engine::Camera* PlayerCharacter::GetCamera() {
    return characterCamera.Get();
}

// ---------------------------------------------------------------------------------------------------------------
// Movement

void PlayerCharacter::InputUpdate(bool isFixedUpdate) {
    // Input is read once per frame, not in the physics pass. During a jump movement keeps its last
    // value, but FixedUpdate returns early then and does not use it. Aiming and flying share one
    // mode, in which the character can face one way and move another; otherwise it turns to where
    // it walks.
    if (isFixedUpdate || isJumping) return;
    if (isAiming || (isJetPackEquipped && !isOnGround))
        AimingMovement();
    else
        FreeMovement();
}

void PlayerCharacter::CameraAxes(Vector3& forward, Vector3& right) const {
    Engine::Camera* camera = characterCamera.Get();
    // Without a camera the character's own axes stand in, so the stick still works relative to
    // where the body faces.
    const Engine::Transform* view = camera ? camera->transform() : characterTransform_;
    forward = Flat(view->forward());
    right = Flat(view->right());
}

void PlayerCharacter::FreeMovement() {
    yMovement = InputSystem::yAxisMovement;
    xMovement = InputSystem::xAxisMovement;
    // A diagonal stick at (1, 1) has length 1.41 and is cut to 1, so diagonals are no faster. A
    // light push of (0.3, 0.4) gives 0.5, which is both the animator's value and the share of
    // moveSpeed used below.
    input = Mathf::Min(Vector2(xMovement, yMovement).magnitude(), 1.0f);
    if (auto* a = animator.Get()) a->SetFloat(kForwardId, input);
    // A sprint carries on with the stick at rest, so only a standing character that is not
    // sprinting stops here. In that case the facing stays as it was.
    if (input == 0.0f && !isSprinting) {
        movement = Vector3::zero();
        return;
    }
    Vector3 cameraForward, cameraRight;
    CameraAxes(cameraForward, cameraRight);
    const Vector3 yTarget = cameraForward * yMovement;
    const Vector3 xTarget = cameraRight * xMovement;
    const Vector3 direction =
        (isSprinting && input == 0.0f) ? cameraForward : (xTarget + yTarget).normalized();
    // Sprinting ignores how far the stick is pushed. With moveSpeed 4 and sprintSpeed 3, a
    // half-pushed stick walks at 2 and sprints at 7.
    const float speed = isSprinting ? moveSpeed + sprintSpeed : moveSpeed * input;
    movement = direction * speed;
    // A zero movement has no facing; turning to the identity would snap the character round.
    if (movement.sqrMagnitude() > 0.0f) characterTransform_->SetRotation(Quaternion::LookRotation(movement));
    // Walking sideways slowly swings the view along: a stick half to the side turns it 15 degrees
    // per second. The frame time keeps that rate the same at any frame rate.
    InputSystem::AddControllRotation(0.0f, xMovement * kSideTurnRate * Engine::Time::deltaTime());
}

void PlayerCharacter::AimingMovement() {
    yMovement = InputSystem::yAxisMovement;
    xMovement = InputSystem::xAxisMovement;
    Vector3 cameraForward, cameraRight;
    CameraAxes(cameraForward, cameraRight);
    const Vector3 direction = (cameraRight * xMovement + cameraForward * yMovement).normalized();
    // The direction is normalized, so a light push moves at the full moveSpeed here, unlike in
    // FreeMovement, and sprintSpeed is not added. With the stick at rest the direction, and so the
    // movement, is zero.
    movement = direction * moveSpeed;

    const float angle =
        Vector3::SignedAngle(cameraForward, Flat(characterTransform_->forward()), Vector3::up()) *
        Mathf::Deg2Rad;
    const float forward = yMovement * Mathf::Cos(angle) + xMovement * Mathf::Sin(angle);
    const float side = xMovement * Mathf::Cos(angle) + yMovement * Mathf::Sin(angle);
    animatorInput = Vector2(forward, side).normalized();
    if (auto* a = animator.Get()) {
        // In the air the walking blends are held at zero so that the legs do not step. Forward is
        // cleared as well, because FreeMovement may have left its last value there;
        // OnUnEquipJetPack puts it back.
        const bool flying = isJetPackEquipped && !isOnGround;
        a->SetFloat(kForwardGunId, flying ? 0.0f : animatorInput.x);
        a->SetFloat(kSideGunId, flying ? 0.0f : animatorInput.y);
        if (isJetPackEquipped) a->SetFloat(kForwardId, 0.0f);
    }

    Engine::Transform* target = currentTargetTransform.Get();
    // With a living target the character faces it, otherwise it faces along the view. The height
    // difference is dropped first, so a target on a roof does not tip the body back.
    const Vector3 lookDirection = Flat(
        (currentTargetUnit && target) ? target->position() - characterTransform_->position() : cameraForward);
    const Quaternion targetRotation = Quaternion::LookRotation(lookDirection);
    // lookSpeed is in degrees per second: at 360 and a frame of 0.02 seconds the body turns at
    // most 7.2 degrees, and it stops exactly at the target rotation instead of passing it.
    const Quaternion lookAt = Quaternion::RotateTowards(characterTransform_->rotation(), targetRotation,
                                                        lookSpeed * Engine::Time::deltaTime());
    characterTransform_->SetRotation(lookAt);
}

void PlayerCharacter::GroundTest() {
    Engine::CapsuleCollider* capsule = capsuleCollider.Get();
    if (!capsule) {
        isOnGround = false;
        return;
    }
    const Engine::Transform* t = capsule->transform();
    const Vector3 centre = t->TransformPoint(capsule->center());
    // Worked in world units, so a scaled character keeps its feet. For height 2 and scale 1 the
    // half is 1, the ray starts 0.97 below the centre, which is 0.03 above the bottom, and ends
    // 0.07 below it. The ray's length does not grow with the scale.
    const float halfHeight = capsule->height() * 0.5f * t->lossyScale().y;
    const Vector3 origin = centre - Vector3::up() * (kGroundRayStart * halfHeight);
    // The ray starts inside our own capsule; our own colliders are never the ground.
    isOnGround = Engine::Physics::Raycast(origin, Vector3::down(), kGroundRayLength,
                                          Engine::Physics::DefaultRaycastLayers,
                                          Engine::QueryTriggerInteraction::Ignore, gameObject());
}

void PlayerCharacter::FixedUpdate() {
    // Tested before anything returns, so isOnGround stays fresh during jumps and flight as well;
    // OnJumpPressed and InputUpdate both depend on it.
    GroundTest();
    // During a jump the animation drives the body through OnAnimatorMove. Writing movement here as
    // well would overwrite its velocity.
    if (isJumping) return;
    Engine::Animator* a = animator.Get();
    if (isJetPackEquipped && !isOnGround) {
        if (a) a->applyRootMotion = false;
        return;
    }
    if (a) a->applyRootMotion = true;
    Engine::Rigidbody* body = rigidbody.Get();
    // There is no body while the character sits in a vehicle: OnEnteredVehicle destroys it and
    // OnLeftVehicle makes a new one.
    if (!body) return;
    if (body->isKinematic()) {
        // A kinematic body is not moved by its velocity, so the step is worked out here: speed 4
        // over a step of 0.02 seconds moves it by 0.08.
        body->MovePosition(body->position() + movement * Engine::Time::fixedDeltaTime());
        return;
    }
    // A dynamic body covers the step's distance through its velocity rather than a jump to the new place: the
    // solver then stops it at walls instead of pushing it out of them after the fact. Gravity keeps its say.
    const Vector3 velocity = body->velocity();
    body->SetVelocity({movement.x, velocity.y, movement.z});
}

void PlayerCharacter::OnAnimatorMove(Engine::Animator& source) {
    const Vector3 delta = source.deltaPosition();
    Engine::Rigidbody* body = rigidbody.Get();
    if (body && !body->isKinematic()) {
        // As velocity, so the body still collides on its way up and lands where the ground really is.
        body->SetVelocity(delta / Engine::Time::deltaTime());
        return;
    }
    characterTransform_->SetPosition(characterTransform_->position() + delta);
}

bool PlayerCharacter::OnAnimationEvent(const std::string& function) {
    if (function == "Anim_JumpStart") {
        Anim_JumpStart();
        return true;
    }
    if (function == "Anim_JumpEnd") {
        Anim_JumpEnd();
        return true;
    }
    // False tells the caller that the event is neither of the two jump events. The names are
    // compared as text, so they must match those in the animation clip exactly.
    return false;
}

void PlayerCharacter::FreezeRigidbody() {
    // A kinematic body also changes how the character moves: FixedUpdate then uses MovePosition
    // and OnAnimatorMove shifts the transform directly, until UnFreezeRigidbody turns it back.
    if (auto* body = rigidbody.Get()) body->SetIsKinematic(true);
}

void PlayerCharacter::UnFreezeRigidbody() {
    if (auto* body = rigidbody.Get()) body->SetIsKinematic(false);
}

void PlayerCharacter::Update() {
    UpdateStamina();
}

void PlayerCharacter::UpdateStamina() {
    // Nothing changes at full stamina, so the bar is left alone. The test is not for equality
    // because the last step can pass the maximum: 99.9 plus 0.3 gives 100.2, and updates then
    // stop.
    if (stamina >= maxStamina && !isSprinting) return;
    const float change = Engine::Time::deltaTime() * staminaRegen;
    // staminaRegen is the rate both ways: at 10 per second, two seconds of sprint cost 20 and take
    // two seconds to win back.
    stamina += isSprinting ? -change : change;
    if (IBar* bar = staminaBar_.Get()) bar->SetBarValue(stamina);
    // An event, not a direct call, so that everything listening for the end of a sprint hears it,
    // just as when the button is let go.
    if (isSprinting && stamina <= 0.0f) EventSystem::CallEvent(GameEvent::SprintReleased);
}

void PlayerCharacter::OnSprintPressed() {
    if (PlayerCombatLink::IsReloading()) return;
    isSprinting = true;
    if (auto* a = animator.Get()) a->SetBool(kSprintId, true);
}

void PlayerCharacter::OnSprintReleased() {
    isSprinting = false;
    if (auto* a = animator.Get()) a->SetBool(kSprintId, false);
}

void PlayerCharacter::OnJumpPressed() {
    if (PlayerCombatLink::IsReloading() || !isOnGround) return;
    // This only asks the animator for the jump. isJumping is not set here, so normal ground
    // movement goes on until the animation really starts the jump.
    if (auto* a = animator.Get()) a->SetTrigger(kJumpId);
}

void PlayerCharacter::OnAimingStateChanged(const EventArgs<>* args) {
    if (auto* a = ArgsAs<AimingStateChangedEventArgs>(args)) isAiming = a->isAiming;
}

void PlayerCharacter::OnAimingTargetChanged(const EventArgs<>* args) {
    auto* a = ArgsAs<EventArgs<IUnit*>>(args);
    if (!a) return;
    // Unit and aim point change together; an event without a unit clears both, and AimingMovement
    // then faces along the view again.
    currentTargetUnit = a->value;
    currentTargetTransform = a->value ? a->value->GetShootingTarget() : nullptr;
}

void PlayerCharacter::OnStaminaBarAdded(const EventArgs<>* args) {
    auto* a = ArgsAs<EventArgs<IBar*>>(args);
    if (!a || !a->value) return;
    staminaBar_ = a->value;
    // Only the maximum is set here. The bar's value follows from UpdateStamina with the next
    // change of stamina.
    a->value->SetMaxValue(maxStamina);
}

void PlayerCharacter::OnStaminaBarRemoved() {
    staminaBar_.Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Health and armor

Engine::Vector3 PlayerCharacter::GetHealthBarOffset() const {
    // Throws on every call, so code that places health bars over units has to leave the player out
    // before asking.
    throw std::logic_error(kHealthBarOffsetError);
}

void PlayerCharacter::RaiseHealthUpdated(bool isDamage) {
    EventSystem::CallEvent(GameEvent::PlayerHealthUpdated,
                           PlayerHealthArmorUpdatedEventArgs(health, armor, isDamage));
}

void PlayerCharacter::ReceiveDamage(int32_t damageAmount, const std::string&, const std::string&) {
    if (health == 0) return;
    inCombat = true;
    // Each hit restarts the wait. With a delay of 5 seconds, hits at 0 and 3 let healing begin at
    // 8, not at 5.
    if (damageCooldownCoroutine_) StopRoutine(damageCooldownCoroutine_);
    damageCooldownCoroutine_ = StartRoutine(DamageCooldownRoutine(healthRegenDamageDelay));
    int32_t newHealth = health, newArmor = armor;
    Keltra::Math::UsefulMath::CalculateRemainingHealthArmorAfterDamage(damageAmount, health, armor, newHealth,
                                                                       newArmor);
    // Both values are stored before anyone is told, so listeners never see new health beside old
    // armor.
    health = newHealth;
    armor = newArmor;
    RaiseHealthUpdated(true);
    onHealthUpdated_.Invoke(this);
    // Death is tested as exactly 0, so the calculation above must not hand back a negative health.
    if (health == 0) {
        onKilled_.Invoke(this);
        EventSystem::CallEvent(GameEvent::PlayerDied);
    }
}

Engine::Routine PlayerCharacter::DamageCooldownRoutine(float delay) {
    co_await Engine::WaitForSeconds(delay);
    // The handle is cleared first, since this routine is about to end and a later hit must not try
    // to stop it.
    damageCooldownCoroutine_ = 0;
    inCombat = false;
    // A healing routine may still be waiting for its next frame when a short delay ends, and then
    // simply goes on. Starting another would heal at double speed.
    if (!regenerationCoroutine_ || !IsRoutineRunning(regenerationCoroutine_))
        regenerationCoroutine_ = StartRoutine(RegenerationRoutine());
}

Engine::Routine PlayerCharacter::RegenerationRoutine() {
    // Health is whole but healing per frame is a fraction, so the exact amount is kept apart. At
    // healthRegen 5 and frames of 0.02 seconds each adds 0.1; from 50, health becomes 51 only once
    // the value passes 50.5.
    regenerationValue_ = static_cast<float>(health);
    // The dead do not heal: a respawn brings the next character instead.
    while (!inCombat && health > 0 && health < maxHealth) {
        // A medkit can raise health while this runs. If the value stands at 50.3 and health jumps
        // to 75, counting goes on from 75; otherwise the next step would pull health back to 50.
        if (Mathf::RoundToInt(regenerationValue_) < health) regenerationValue_ = static_cast<float>(health);
        regenerationValue_ += healthRegen * Engine::Time::deltaTime();
        const int32_t rounded = Mathf::Min(Mathf::RoundToInt(regenerationValue_), maxHealth);
        if (rounded != health) {
            health = rounded;
            RaiseHealthUpdated(false);
        }
        co_await Engine::NextFrame();
    }
    regenerationCoroutine_ = 0;
}

void PlayerCharacter::ReceiveHeal(int32_t healAmount, const std::string&, const std::string&) {
    // The result is the new total, not the amount added, which is why it is assigned; the armor
    // counterpart works the same way.
    health = Keltra::Math::UsefulMath::CalculateAppliedHealing(healAmount, health, maxHealth);
    RaiseHealthUpdated(false);
    onHealthUpdated_.Invoke(this);
}

void PlayerCharacter::ReceiveArmor(int32_t armorAmount, const std::string&, const std::string&) {
    armor = Keltra::Math::UsefulMath::CalculateAppliedArmor(armorAmount, armor, maxArmor);
    RaiseHealthUpdated(false);
    onHealthUpdated_.Invoke(this);
}

void PlayerCharacter::Kill(const std::string&, const std::string&) {
    // Keeps a death from being announced twice. Health is zeroed before the callbacks run, so one
    // that calls Kill again ends up here as well.
    if (health == 0) return;
    health = 0;
    armor = 0;
    onHealthUpdated_.Invoke(this);
    onKilled_.Invoke(this);
    RaiseHealthUpdated(true);
    EventSystem::CallEvent(GameEvent::PlayerDied);
}

// ---------------------------------------------------------------------------------------------------------------
// Kits

void PlayerCharacter::OnMedkitUsed() {
    UseKit(kMedKitItem, true);
}

void PlayerCharacter::OnArmorkitUsed() {
    UseKit(kArmorKitItem, false);
}

void PlayerCharacter::UseKit(const char* item, bool forHealth) {
    if (!EquipmentManager::HasItem(item)) {
        // No kit: open the armory at it instead.
        EventSystem::CallEvent(GameEvent::ShowMenu);
        EventSystem::CallEvent(GameEvent::MenuButtonClicked,
                               ButtonNameEventArgs(GameEvent::ButtonOpenArmory));
        EventSystem::CallEvent(OtherGameEvents::UiSelectArmoryItem, EventArgs<std::string>(item));
        return;
    }
    const bool needed = forHealth ? health < maxHealth : armor < maxArmor;
    // Need is checked before the kit is taken, so pressing the button at full health costs
    // nothing. If the removal fails, nothing is healed.
    if (!needed || !EquipmentManager::RemoveItem(item, 1)) return;
    PlayerCharacter* character = Player::currentCharacter.Get();
    if (!character) return;
    if (forHealth)
        character->ReceiveHeal(kKitAmount, "Player", item);
    else
        character->ReceiveArmor(kKitAmount, "Player", item);
}

// ---------------------------------------------------------------------------------------------------------------
// Jetpack

bool PlayerCharacter::OwnsJetPack() const {
    // A temporary jetpack counts as much as a bought one, so either brings up the toggle on
    // possession.
    return EquipmentManager::HasItem(kJetPackItem) || EquipmentManager::HasTemporaryItem(kJetPackItem);
}

void PlayerCharacter::ShowJetPackToggle() {
    EventSystem::CallEvent(OtherGameEvents::ShowUiElement,
                           EventArgs<std::string>(jetPackToggleUiElementName));
    // Remembers that the toggle is on screen, so that losing possession or a block hides it only
    // if it was shown.
    jetPackToggleEnabled = true;
}

void PlayerCharacter::HideJetPackToggle() {
    EventSystem::CallEvent(OtherGameEvents::HideUiElement,
                           EventArgs<std::string>(jetPackToggleUiElementName));
    jetPackToggleEnabled = false;
}

void PlayerCharacter::OnItemPurchased(const EventArgs<>* args) {
    auto* a = ArgsAs<ItemPurchasedArgs>(args);
    if (!a || a->name != kJetPackItem) return;
    // Bought during a block, the jetpack shows no toggle yet; the purchase is noted and
    // OnUnBlockJetPack shows it.
    if (jetPackBlocked)
        jetPackBlockedWasToggleEnabled = true;
    else
        ShowJetPackToggle();
}

void PlayerCharacter::OnEquipJetPack() {
    // One device at a time: a second equip would leave the first one on the back for good.
    if (jetPackPrefab.key.empty() || spawnedJetPack) return;
    auto prefab = Engine::Templates::Get(jetPackPrefab.key);
    if (!prefab) {
        log().Error("no jetpack template '" + jetPackPrefab.key + "'", "OnEquipJetPack");
        return;
    }
    Engine::Transform* holder = jetPackHolder ? jetPackHolder.Get() : characterTransform_;
    spawnedJetPack = Engine::Instantiate(*prefab, holder);
    // Set before the event, so that its listeners already find the jetpack equipped.
    isJetPackEquipped = true;
    EventSystem::CallEvent(GameEvent::JetPackEquipped);
}

void PlayerCharacter::OnUnEquipJetPack() {
    Engine::GameObject* device = spawnedJetPack.Get();
    // Without a device there is nothing to take off and no event is raised, so repeated requests
    // do no harm.
    if (!device) return;
    Engine::Object::Destroy(device);
    spawnedJetPack.Reset();
    isJetPackEquipped = false;
    // AimingMovement held this at zero while the jetpack was on, so the last walking input is put
    // back.
    if (auto* a = animator.Get()) a->SetFloat(kForwardId, input);
    EventSystem::CallEvent(GameEvent::JetPackUnEquipped);
}

void PlayerCharacter::OnMissionStarted() {
    if (isJetPackEquipped) EventSystem::CallEvent(GameEvent::UnEquipJetPack);
}

void PlayerCharacter::OnBlockJetPack() {
    jetPackBlocked = true;
    // Remembered only when the toggle is actually showing. A second block finds it hidden already
    // and leaves the earlier note as it is.
    if (jetPackToggleEnabled) {
        jetPackBlockedWasToggleEnabled = true;
        HideJetPackToggle();
    }
    if (isJetPackEquipped) OnUnEquipJetPack();
}

void PlayerCharacter::OnUnBlockJetPack() {
    jetPackBlocked = false;
    if (jetPackBlockedWasToggleEnabled) ShowJetPackToggle();
}

// ---------------------------------------------------------------------------------------------------------------
// Vehicles

void PlayerCharacter::SetCapsulesEnabled(bool enabled) {
    if (auto* c = capsuleCollider.Get()) c->SetEnabled(enabled);
    if (auto* c = capsuleTriggerCollider.Get()) c->SetEnabled(enabled);
}

void PlayerCharacter::WatchVehicle(IUnit* vehicle) {
    // The former vehicle is let go first, so at most one can report its destruction to us. Passing
    // null therefore just stops watching.
    StopWatchingVehicle();
    if (!vehicle) return;
    vehicle->OnKilled().Connect(this, &PlayerCharacter::OnVehicleKilled);
    watchedVehicleUnit_ = vehicle;
}

void PlayerCharacter::StopWatchingVehicle() {
    if (IUnit* vehicle = watchedVehicleUnit_.Get())
        vehicle->OnKilled().Disconnect(this, &PlayerCharacter::OnVehicleKilled);
    watchedVehicleUnit_.Reset();
}

void PlayerCharacter::OnVehicleKilled(IUnit*) {
    // Disconnected before the kill, whose callbacks can run other code, so that this vehicle
    // cannot reach us a second time.
    StopWatchingVehicle();
    Kill("Other", "CarExplosion");
}

void PlayerCharacter::OnEnteredVehicle(const EventArgs<>* args) {
    auto* a = ArgsAs<EventArgs<IVehicle*>>(args);
    if (!a || !a->value || isInVehicle) return;
    IVehicle* vehicle = a->value;
    Engine::GameObject* vehicleObject = vehicle->GetGameObject();
    if (!vehicleObject) return;
    // A jump interrupted by the car must not hold the character in the air once it gets out.
    isJumping = false;
    if (isJetPackEquipped) EventSystem::CallEvent(GameEvent::UnEquipJetPack);
    // With the capsules on, the character would collide with the very car it sits in. Only the
    // visible object is switched off; this one stays active and keeps its listeners, or it could
    // not be told to get out.
    SetCapsulesEnabled(false);
    if (auto* body = characterObject.Get()) body->SetActive(false);
    // A body of its own would go on being simulated apart from the car. The reference is emptied
    // as well, and OnLeftVehicle takes the empty reference as the sign that there is a ride to
    // undo.
    if (auto* body = rigidbody.Get()) Engine::Object::Destroy(body);
    rigidbody.Reset();
    Engine::Transform* seat = vehicleObject->transform();
    characterTransform_->SetPositionAndRotation(seat->position(), seat->rotation());
    // The pose was matched to the vehicle just before, and true keeps it in world space while the
    // parent changes. From here the character travels along with the car.
    characterTransform_->SetParent(seat, true);
    currentVehicle = vehicle;
    auto* unit = dynamic_cast<IUnit*>(vehicle);
    // The ride goes on without a unit, but nothing then reports the car's destruction, so its
    // explosion does not kill the character.
    if (!unit) log().Error("vehicle '" + vehicle->GetName() + "' is not a unit", "OnEnteredVehicle");
    WatchVehicle(unit);
    isInVehicle = true;
}

void PlayerCharacter::OnLeaveVehiclePressed() {
    if (!isInVehicle) return;
    IVehicle* vehicle = currentVehicle.Get();
    if (!vehicle) return;
    bool found = false;
    Vector3 exit;
    // Offsets are local to the character, which sits at the vehicle's own pose. The first free one
    // wins, so the vehicle lists them in order of preference. When all are blocked the character
    // stays inside.
    for (const Vector3& offset : vehicle->GetExitPoints()) {
        if (offset == kNoExitOffset) continue;
        const Vector3 point = characterTransform_->TransformPoint(offset);
        // Solid colliders only: the car's own interaction trigger surrounds every exit.
        if (!Engine::Physics::CheckCapsule(point + Vector3::up() * kExitCheckHalfLength,
                                           point - Vector3::up() * kExitCheckHalfLength, kExitCheckRadius,
                                           Engine::Physics::DefaultRaycastLayers,
                                           Engine::QueryTriggerInteraction::Ignore)) {
            exit = point;
            found = true;
            break;
        }
    }
    if (!found) return;
    // The point is the middle of the tested space, and the character's origin goes 1 below it: a
    // point at height 1 was checked from 0 to 2 and puts the character at 0.
    characterTransform_->SetPosition(exit - Vector3::up());
    // Only the heading is kept, so a car standing on a slope or on its side still lets the
    // character out upright.
    characterTransform_->SetRotation(Quaternion::Euler(0.0f, characterTransform_->eulerAngles().y, 0.0f));
    // This only asks for control. The character is still a child of the car, without a body or
    // capsules, until LeftVehicle arrives and OnLeftVehicle restores them.
    EventSystem::CallEvent(GameEvent::PossessControllable, PossessControllableEventArgs(this, false, false));
}

void PlayerCharacter::OnLeftVehicle() {
    if (rigidbody) return;
    SetCapsulesEnabled(true);
    // Detached before the new body is added, so the body starts out free of the car, at the place
    // chosen for the exit.
    characterTransform_->SetParent(nullptr, true);
    auto* body = gameObject()->AddComponent<Engine::Rigidbody>();
    // The old body was destroyed on entry and its settings went with it, so whatever the character
    // needs from its body must be set again here. Rotation is frozen because the movement code
    // turns the character, and a collision must not tip it over.
    body->SetMass(kBodyMass);
    body->SetDrag(kBodyDrag);
    body->SetFreezeRotation(true);
    rigidbody = body;
    if (auto* visible = characterObject.Get()) visible->SetActive(true);
    StopWatchingVehicle();
    currentVehicle.Reset();
    isInVehicle = false;
}
