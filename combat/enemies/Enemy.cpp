/*
 * Keeps an enemy's health and armour, passes damage on to the AI components found beside it, and
 * turns that AI towards the player or the player's vehicle. Awake finds the components, Start sets
 * the AI's health and begins listening, and OnDestroy ends the listening. Bullets, contacts and
 * direct kills end in AnnounceDeath once health is zero, and the HumanKilled event raised there is
 * one that other enemies listen to, so a death can wake its neighbours. Reactions after Start pick
 * their target through SetAiTarget, which also makes the one-time change to aggressive behaviour.
 */
#include "combat/enemies/Enemy.h"

#include <array>

#include "combat/weapons/Weapon.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "framework/contracts/IVehicle.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/Listener.h"
#include "framework/units/UsefulMath.h"
#include "gameflow/player/PlayerCharacter.h"

namespace Keltra::Enemies {

using Events::EventSystem;
using Events::Listener;
using Math::UsefulMath;

TOLVARAN_COMPONENT(Enemy, "Enemy");

// One object serves the deaths of all enemies and is overwritten by the next one, so a listener
// that needs the data later must copy it.
UnitKilledEventArgs Enemy::killedArgs_("", "", Engine::Vector3::zero());

namespace {

// The constant exists for its initialiser: the method is registered by name during static
// initialisation, and nothing reads the result.
const bool kShotRegistered [[maybe_unused]] =
    Engine::AiShotMethods::Register("Enemy", "ShootRaycast", [](Engine::Component& receiver) {
        if (auto* enemy = dynamic_cast<Enemy*>(&receiver)) enemy->ShootRaycast();
    });

}  // namespace

// The runtime flags awakened, listening_ and spawnAnnounced_ are not listed here.
void Enemy::Reflect(Engine::Reflector<Enemy>& r) {
    r.Field("enemyType", &Enemy::enemyType)
        .Field("enemyIndicator", &Enemy::enemyIndicator)
        .Field("damage", &Enemy::damage)
        .Field("aggressiveFromStart", &Enemy::aggressiveFromStart)
        .Field("targetAggressiveBehaviour", &Enemy::targetAggressiveBehaviour)
        .Field("reactionDistance", &Enemy::reactionDistance)
        .Field("shootingLayer", &Enemy::shootingLayer)
        .Field("receiver", &Enemy::receiver)
        .Field("controller", &Enemy::controller)
        .Field("shooter", &Enemy::shooter)
        .Field("behaviourController", &Enemy::behaviourController)
        .Field("shootingTarget", &Enemy::shootingTarget)
        .Field("unitType", &Enemy::unitType)
        .Field("health", &Enemy::health)
        .Field("maxHealth", &Enemy::maxHealth)
        .Field("armor", &Enemy::armor)
        .Field("maxArmor", &Enemy::maxArmor)
        .Field("healthBarOffset", &Enemy::healthBarOffset);
}

void Enemy::Awake() {
    Engine::GameObject* go = gameObject();
    // A reference that is already set is kept; only an empty one is searched for. The shooter is
    // looked for among the children as well, the others on this object alone. Each may still be
    // empty afterwards, so every use checks for null.
    if (!receiver.Get())
        if (auto* found = go->GetComponent<Engine::AiDamageReceiver>()) receiver = found;
    if (!controller.Get())
        if (auto* found = go->GetComponent<Engine::AiCharacterController>()) controller = found;
    if (!shooter.Get())
        if (auto* found = go->GetComponentInChildren<Engine::AiShooter>(true)) shooter = found;
    if (!behaviourController.Get())
        if (auto* found = go->GetComponent<Engine::AiBehaviourController>()) behaviourController = found;
}

void Enemy::Start() {
    if (Engine::AiCharacterController* ai = controller.Get()) {
        // The AI's own health starts full at the enemy's.
        ai->ChangeMaxHealth(0);
        ai->ChangeMaxHealth(health);
        if (aggressiveFromStart) ai->SetCurrentTarget(PlayerTarget());
    }
    RegisterListeners(true);
    static Events::EventArgs<Enemy*> args(nullptr);
    args.value = this;
    // Set before the event goes out, so an enemy destroyed by a listener during the call still
    // announces its despawn.
    spawnAnnounced_ = true;
    EventSystem::CallEvent(GameEvent::EnemySpawned, args);
}

void Enemy::OnDestroy() {
    RegisterListeners(false);
    // An enemy destroyed before its Start never announced itself, so it must not announce a
    // despawn either. Clearing the flag keeps the pair to one spawn and one despawn.
    if (!spawnAnnounced_) return;
    spawnAnnounced_ = false;
    static Events::EventArgs<Enemy*> args(nullptr);
    args.value = this;
    EventSystem::CallEvent(GameEvent::EnemyDespawned, args);
}

void Enemy::RegisterListeners(bool add) {
    // Repeated calls in the same direction do nothing, so no listener is added twice and OnDestroy
    // may run without a Start.
    if (add == listening_) return;
    listening_ = add;
    const auto change = [add](const char* name, const Listener& listener) {
        if (add)
            EventSystem::RegisterEventListener(name, listener);
        else
            EventSystem::UnRegisterEventListener(name, listener);
    };
    change(GameEvent::EnteredVehicle, Listener::Of(this, &Enemy::OnEnteredVehicle));
    change(GameEvent::LeftVehicle, Listener::Of(this, &Enemy::OnLeftVehicle));
    change(GameEvent::HumanKilled, Listener::Of(this, &Enemy::OnHumanKilled));
    change(GameEvent::WeaponFired, Listener::Of(this, &Enemy::OnWeaponFired));
}

Engine::Transform* Enemy::PlayerCharacterTransform() {
    PlayerCharacter* character = Player::currentCharacter.Get();
    return character ? character->transform() : nullptr;
}

Engine::Transform* Enemy::PlayerTarget() {
    // If the player is in a vehicle but its reference or game object is missing, the search falls
    // through to the character. The result is null when there is no character either.
    if (Player::isInVehicle)
        if (Vehicles::IVehicle* vehicle = Player::currentVehicle.Get())
            if (Engine::GameObject* go = vehicle->GetGameObject()) return go->transform();
    return PlayerCharacterTransform();
}

Engine::Transform* Enemy::GetShootingTarget() const {
    // Falls back to the enemy's own transform, so callers get a point to aim at even when none was
    // authored.
    if (Engine::Transform* target = shootingTarget.Get()) return target;
    return transform();
}

// ---- Waking up ----

void Enemy::SetAiTarget(Engine::Transform* target) {
    // The behaviour changes at most once, on the first reaction of an enemy that was not
    // aggressive from the start. awakened is set even if no behaviour controller exists, so one
    // added later is not switched. Later calls change only the target.
    if (!aggressiveFromStart && !awakened && targetAggressiveBehaviour) {
        if (Engine::AiBehaviourController* brain = behaviourController.Get())
            brain->ChangeBehaviour(targetAggressiveBehaviour);
        awakened = true;
    }
    if (Engine::AiCharacterController* ai = controller.Get()) ai->SetCurrentTarget(target);
}

void Enemy::OnEnteredVehicle(const Events::EventArgs<>* args) {
    Engine::Transform* target = nullptr;
    // The vehicle carried by the event is preferred. Arguments of another type, a null vehicle or
    // one without a game object lead to PlayerTarget instead.
    if (const auto* entered = Events::ArgsAs<Events::EventArgs<Vehicles::IVehicle*>>(args))
        if (entered->value)
            if (Engine::GameObject* go = entered->value->GetGameObject()) target = go->transform();
    SetAiTarget(target ? target : PlayerTarget());
}

void Enemy::OnLeftVehicle(const Events::EventArgs<>*) {
    // Without a character there is no one to turn to: the current target stays.
    if (!Player::IsCharacterSet()) return;
    SetAiTarget(PlayerCharacterTransform());
}

void Enemy::OnHumanKilled(const Events::EventArgs<>* args) {
    const auto* killed = Events::ArgsAs<UnitKilledEventArgs>(args);
    // The killed enemy listens to this event too; its health is already zero when the event is
    // raised, so it drops out here. Deaths not credited to "Player" wake no one.
    if (!killed || health <= 0 || killed->instigator != "Player") return;
    if (Engine::Vector3::Distance(killed->position, transform()->position()) > reactionDistance) return;
    SetAiTarget(PlayerTarget());
}

void Enemy::OnWeaponFired(const Events::EventArgs<>* args) {
    const auto* fired = Events::ArgsAs<Events::EventArgs<Weapons::Weapon*>>(args);
    if (!fired || !fired->value) return;
    // Distance is measured from the weapon, not from whoever holds it. A shot at exactly
    // reactionDistance still counts.
    if (Engine::Vector3::Distance(fired->value->GetPosition(), transform()->position()) > reactionDistance)
        return;
    SetAiTarget(PlayerCharacterTransform());
}

// ---- Health ----

void Enemy::AnnounceDeath(const std::string& instigator) {
    // Callers set health to zero first and return early when it already was, which keeps this to
    // one announcement per death.
    if (Engine::GameObject* indicator = enemyIndicator.Get()) Engine::Object::Destroy(indicator);
    onKilled_.Invoke(this);
    // Filled only after onKilled_ has run: a callback that killed another enemy would write that
    // enemy's data into the same shared object.
    killedArgs_.unitType = enemyType;
    killedArgs_.instigator = instigator;
    killedArgs_.position = transform()->position();
    EventSystem::CallEvent(GameEvent::HumanKilled, killedArgs_);
}

void Enemy::ReceiveDamage(int32_t damageAmount, const std::string& damageInstigator, const std::string&) {
    if (health <= 0) return;
    Engine::AiDamage record;
    record.sender = transform();
    record.damageValue = damageAmount;
    int32_t newHealth = health;
    int32_t newArmor = armor;
    // The results go into copies, so health and armor keep their old values until the calculation
    // is finished.
    UsefulMath::CalculateRemainingHealthArmorAfterDamage(damageAmount, health, armor, newHealth, newArmor);
    health = newHealth;
    armor = newArmor;
    if (health <= 0) {
        // The AI counts its own health, so a fatal hit sends the killing value in place of the
        // amount rather than relying on both counts reaching zero together.
        record.damageValue = Engine::AiDamage::kKillingValue;
        AnnounceDeath(damageInstigator);
    }
    // The target is set before TakeDamage, so the AI already has it when it handles the hit.
    if (damageInstigator == "Player") SetAiTarget(PlayerTarget());
    if (Engine::AiDamageReceiver* ai = receiver.Get()) ai->TakeDamage(record);
    onHealthUpdated_.Invoke(this);
}

void Enemy::ReceiveHeal(int32_t healAmount, const std::string&, const std::string&) {
    health = UsefulMath::CalculateAppliedHealing(healAmount, health, maxHealth);
    if (Engine::AiCharacterController* ai = controller.Get()) ai->AddHealth(healAmount);
    onHealthUpdated_.Invoke(this);
}

void Enemy::ReceiveArmor(int32_t armorAmount, const std::string&, const std::string&) {
    // Armour is kept here alone, so the AI is not told about the change.
    armor = UsefulMath::CalculateAppliedArmor(armorAmount, armor, maxArmor);
    onHealthUpdated_.Invoke(this);
}

void Enemy::Kill(const std::string& killInstigator, const std::string&) {
    if (health <= 0) return;
    // Armour gives no protection here. Health must be zero before AnnounceDeath, because
    // OnHumanKilled uses it to recognise the dead.
    health = 0;
    armor = 0;
    AnnounceDeath(killInstigator);
    if (Engine::AiDamageReceiver* ai = receiver.Get()) {
        Engine::AiDamage record;
        record.sender = transform();
        record.damageValue = Engine::AiDamage::kKillingValue;
        ai->TakeDamage(record);
    }
    onHealthUpdated_.Invoke(this);
}

// ---- The shot and contact ----

void Enemy::ShootRaycast() {
    Engine::AiShooter* gun = shooter.Get();
    Engine::GameObject* weapon = gun ? gun->currentWeapon() : nullptr;
    // Without a shooter or a weapon in hand the animation's shot does nothing.
    if (!weapon) return;
    const Engine::Vector3 origin = weapon->transform()->position();
    const Engine::Vector3 direction = weapon->transform()->forward();
    std::array<Engine::RaycastHit, kShotBufferSize> hits{};
    // The enemy's own colliders stay out of the query, so its body never stops its own shot.
    const int count = Engine::Physics::RaycastNonAlloc(
        origin, direction, hits.data(), kShotBufferSize, kShotLength, shootingLayer.mask,
        Engine::QueryTriggerInteraction::Ignore, transform()->root()->gameObject());
    if (count == 0 || !hits[0].collider) return;
    const Engine::RaycastHit& hit = hits[0];
    Units::IUnit* unit = hit.collider->GetComponentInParent<Units::IUnit>();
    // A hit on something with no unit among its parents, such as scenery, causes neither damage
    // nor an effect.
    if (!unit) return;
    static SpawnHitFromPoolEventArgs effect("", {}, Engine::Quaternion::identity());
    // The effect's name is the unit type followed by "hit", so type "Enemy" gives "Enemyhit". It
    // is read before ReceiveDamage, after which the unit is not touched again.
    effect.hitDebreeName = unit->GetUnitType();
    effect.hitDebreeName.append("hit");
    unit->ReceiveDamage(damage, enemyType, "Bullet");
    effect.position = hit.point;
    // The effect faces along the shot, from the weapon to the hit point, not along the surface
    // normal.
    effect.rotation = Engine::Quaternion::LookRotation(hit.point - origin, Engine::Vector3::up());
    EventSystem::CallEvent(GameEvent::SpawnHitFromPool, effect);
}

void Enemy::OnCollisionEnter(const Engine::Collision& collision) {
    if (health <= 0) return;
    std::string instigator = "Other";
    // A vehicle driven by "Player" credits the player, so ReceiveDamage also turns the AI on them.
    // Another vehicle gives "Driver", and anything else stays "Other".
    if (collision.collider)
        if (auto* vehicle = collision.collider->GetComponentInParent<Vehicles::IVehicle>())
            instigator = vehicle->GetDriverType() == "Player" ? "Player" : "Driver";
    const int32_t amount = kContactDamageMultiplier * UsefulMath::CalculateAppliedDamageFromCollision(
                                                          collision, kContactMinVelocity,
                                                          gameObject()->GetComponent<Engine::Rigidbody>());
    // A contact that works out to zero or less is dropped, so it neither raises a health update
    // nor turns the AI.
    if (amount > 0) ReceiveDamage(amount, instigator, "Collision");
}

std::string Enemy::Info() const {
    const Engine::AiCharacterController* ai = controller.Get();
    const Engine::Transform* target = ai ? ai->currentTarget() : nullptr;
    const Engine::AiBehaviourController* brain = behaviourController.Get();
    // Without a behaviour controller the state is judged from health alone.
    const char* state = brain ? Engine::AiStateName(brain->state()) : (health > 0 ? "Idle" : "Dead");
    return gameObject()->name + " health=" + std::to_string(health) + " armor=" + std::to_string(armor) +
           " awakened=" + (awakened ? "yes" : "no") +
           " target=" + (target ? target->gameObject()->name : "none") + " state=" + state;
}

}  // namespace Keltra::Enemies
