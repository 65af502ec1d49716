/*
 * Sets up a small playable world for combat tests and offers helpers to drive it. Set-up points
 * storage at a temporary folder, starts the managers, builds ground and weapon roster, then spawns
 * the player character and possesses it through the event bus. Tests then raise input events, step
 * frames, and observe results through the character, its combat logic, simple target units and an
 * event recorder. The order of set-up matters, since listeners and managers must exist before the
 * possession event is raised.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/combatlogic/CombatLogic.h"
#include "combat/weapons/Weapon.h"
#include "combat/weapons/WeaponManager.h"
#include "engine/anim/Animator.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/helpers/GameLayers.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "framework/pool/PoolManager.h"
#include "framework/storage/FileStorage.h"
#include "framework/units/IUnit.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "gameflow/game/Player.h"
#include "gameflow/game/PossessingManager.h"
#include "gameflow/input/InputSystem.h"
#include "gameflow/player/PlayerCharacter.h"
#include "tests/support/TestRuntime.h"

namespace CombatTest {

// A unit of any type, alive or dead, standing where a test puts it.
class TestUnit : public Engine::Behaviour, public Keltra::Units::IUnit {
public:
    std::string unitType = "Human";
    // Public so that a test can set or read it directly; 0 means dead.
    int32_t health = 100;

    const char* TypeName() const override { return "CombatTestUnit"; }
    // The two signals are there for subscribers, but nothing in this class raises them: damage and
    // Kill change the health number alone.
    Engine::Signal<IUnit*>& OnHealthUpdated() override { return healthUpdated_; }
    Engine::Signal<IUnit*>& OnKilled() override { return killed_; }
    std::string GetUnitType() const override { return unitType; }
    // Follows health, so a unit created with health 0 is an untargetable body from the start.
    bool IsTargetable() const override { return health > 0; }
    Engine::Transform* GetShootingTarget() const override { return transform(); }
    Engine::Vector3 GetHealthBarOffset() const override { return {}; }
    int32_t GetHealth() const override { return health; }
    // Fixed, and independent of the health a test gives the unit.
    int32_t GetMaxHealth() const override { return 100; }
    int32_t GetArmor() const override { return 0; }
    int32_t GetMaxArmor() const override { return 0; }
    // Stops at 0 instead of going negative: 30 health less 50 damage leaves 0, less 10 leaves 20.
    void ReceiveDamage(int32_t amount, const std::string&, const std::string&) override {
        health = health > amount ? health - amount : 0;
    }
    // Healing and armour are ignored, so health goes down only through damage or Kill unless a
    // test sets it.
    void ReceiveHeal(int32_t, const std::string&, const std::string&) override {}
    void ReceiveArmor(int32_t, const std::string&, const std::string&) override {}
    void Kill(const std::string&, const std::string&) override { health = 0; }

private:
    Engine::Signal<IUnit*> healthUpdated_;
    Engine::Signal<IUnit*> killed_;
};

// Counts the raises of a few events and keeps the last aim state and target.
class EventLog {
public:
    // Recording starts here, so create the log before the action under test. The listeners hold
    // this object's address, so a log must not be copied or moved.
    EventLog() {
        using Keltra::Events::EventSystem;
        using Keltra::Events::Listener;
        EventSystem::RegisterEventListener(GameEvent::WeaponFired, Listener::Of(this, &EventLog::OnFired));
        EventSystem::RegisterEventListener(GameEvent::ReloadFinished,
                                           Listener::Of(this, &EventLog::OnReloaded));
        EventSystem::RegisterEventListener(GameEvent::GrenadeThrown, Listener::Of(this, &EventLog::OnThrown));
        EventSystem::RegisterEventListener(GameEvent::AimingStateChanged,
                                           Listener::Of(this, &EventLog::OnAim));
        EventSystem::RegisterEventListener(GameEvent::AimingTargetChanged,
                                           Listener::Of(this, &EventLog::OnTarget));
    }
    // Mirrors the constructor pair by pair. An event added there needs its counterpart here, or
    // the bus would keep a listener pointing at a destroyed object.
    ~EventLog() {
        using Keltra::Events::EventSystem;
        using Keltra::Events::Listener;
        EventSystem::UnRegisterEventListener(GameEvent::WeaponFired, Listener::Of(this, &EventLog::OnFired));
        EventSystem::UnRegisterEventListener(GameEvent::ReloadFinished,
                                             Listener::Of(this, &EventLog::OnReloaded));
        EventSystem::UnRegisterEventListener(GameEvent::GrenadeThrown,
                                             Listener::Of(this, &EventLog::OnThrown));
        EventSystem::UnRegisterEventListener(GameEvent::AimingStateChanged,
                                             Listener::Of(this, &EventLog::OnAim));
        EventSystem::UnRegisterEventListener(GameEvent::AimingTargetChanged,
                                             Listener::Of(this, &EventLog::OnTarget));
    }
    int fired = 0;
    int reloaded = 0;
    int thrown = 0;
    // Every recorded state since construction, oldest first, so back() is the latest and the size
    // tells how often it was raised.
    std::vector<bool> aimStates;
    // Borrowed pointers, in the order raised. A null target is recorded as an entry too, so losing
    // a target can be checked.
    std::vector<Keltra::Units::IUnit*> targets;

private:
    void OnFired() { ++fired; }
    void OnReloaded() { ++reloaded; }
    void OnThrown() { ++thrown; }
    void OnAim(const Keltra::Events::EventArgs<>* args) {
        // A payload of another type is skipped and leaves no entry.
        if (auto* a = Keltra::Events::ArgsAs<AimingStateChangedEventArgs>(args))
            aimStates.push_back(a->isAiming);
    }
    void OnTarget(const Keltra::Events::EventArgs<>* args) {
        if (auto* a = Keltra::Events::ArgsAs<Keltra::Events::EventArgs<Keltra::Units::IUnit*>>(args))
            targets.push_back(a->value);
    }
};

// The real character template possessed on a flat ground, with the roster (fists, pistol, rifle), the
// "grenade" pool, the main-thread queue and a fresh inventory in a temporary folder. The animator, the fire
// gate and physics all run on the stepped frame loop.
class CombatTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The root is redirected before file storage and the managers start, so what they do with
        // files happens in the test's own folder.
        Engine::Storage::SetPersistentRoot(dir.path());
        // Preferences stay in memory for the test; TearDown reopens the normal store.
        Engine::Preferences::UseInMemoryStore();
        Keltra::Storage::Files::FileStorage::Init();
        Keltra::Equipment::EquipmentManager::Init();
        Keltra::Helpers::GameLayers::Init();
        Keltra::MainThreads::MainThreadQueue::Init();
        Player::Init(false);
        // Stands in for a fade screen by answering fade requests at once. Registered before the
        // possession below, so nothing that waits for a fade is left hanging.
        Keltra::Events::EventSystem::RegisterEventListener(GameEvent::FadeScreen,
                                                           Keltra::Events::Listener::Of(&FadeAtOnce));
        Keltra::Events::EventSystem::RegisterEventListener(GameEvent::UnFadeScreen,
                                                           Keltra::Events::Listener::Of(&UnFadeAtOnce));
        Engine::GameObject::Create("InputSystem")->AddComponent<Keltra::Input::InputSystem>();
        Engine::GameObject::Create("PossessingManager")->AddComponent<PossessingManager>();
        auto* pools = Engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
        // Filled in before the first frame is stepped, so the list is complete when the frame loop
        // begins.
        pools->defaultPooledObjects.push_back({"grenade", 2, {"Grenade"}});
        Engine::GameObject* ground = Engine::GameObject::Create("Ground");
        ground->layer = Keltra::Helpers::GameLayers::Ground;
        // A 400 by 400 square at height 0, made of two triangles. Their index order makes both
        // face up: the cross product of the edges points along +y.
        ground->AddComponent<Engine::MeshCollider>()->SetMesh(
            {{-200, 0, -200}, {200, 0, -200}, {200, 0, 200}, {-200, 0, 200}}, {0, 2, 1, 0, 3, 2});
        Engine::Json roster = {
            {"name", "WeaponManager"},
            {"components", {{{"type", "WeaponManager"}, {"allWeapons", {"Fists", "Pistol", "Rifle"}}}}}};
        Engine::Instantiate(*Engine::Template::FromJson(roster));
        // Comes after the roster is instantiated, as the weapon belongs to that roster. Only the
        // rifle is unlocked explicitly.
        Keltra::Weapons::WeaponManager::UnlockWeapon("Rifle");
        // Gives the managers a frame of their own before the character is created.
        Frames(1);
        Engine::GameObject* go = Engine::Instantiate(*Engine::Templates::Get("PlayerCharacter"), {0, 0, 0},
                                                     Engine::Quaternion::identity());
        // Both pointers are borrowed from the spawned object, which the test does not own.
        character = go->GetComponent<PlayerCharacter>();
        combat = go->GetComponent<Keltra::Combat::CombatLogic>();
        // Possession goes through the bus, so the PossessingManager created above has to be there
        // already.
        Keltra::Events::EventSystem::CallEvent(GameEvent::PossessControllable,
                                               PossessControllableEventArgs(character, false, true));
        // A few frames pass before the test body runs, so tests start from a character that has
        // already been updated.
        Frames(5);
    }
    void TearDown() override {
        Keltra::Events::EventSystem::UnRegisterEventListener(GameEvent::FadeScreen,
                                                             Keltra::Events::Listener::Of(&FadeAtOnce));
        Keltra::Events::EventSystem::UnRegisterEventListener(GameEvent::UnFadeScreen,
                                                             Keltra::Events::Listener::Of(&UnFadeAtOnce));
        // The base shuts down while storage still points at the test folder, so anything written
        // during shutdown does not reach the normal location. The stores are restored only
        // afterwards.
        RuntimeTest::TearDown();
        Engine::Preferences::Reopen();
        Engine::Storage::ResetRoots();
    }

    // Answers inside the FadeScreen call itself, so no frame needs to pass between request and
    // reply.
    static void FadeAtOnce() { Keltra::Events::EventSystem::CallEvent(GameEvent::ScreenFaded); }
    static void UnFadeAtOnce() { Keltra::Events::EventSystem::CallEvent(GameEvent::ScreenUnFaded); }
    // For events without a payload, such as the shoot buttons.
    static void Raise(const char* name) { Keltra::Events::EventSystem::CallEvent(name); }
    // Selects by name through the roster, as the weapon buttons do.
    static void Select(const std::string& name) { Keltra::Weapons::WeaponManager::SetSelectedWeapon(name); }
    static std::shared_ptr<Keltra::Weapons::Weapon> Current() {
        return Keltra::Weapons::WeaponManager::GetCurrentWeapon();
    }
    Engine::Animator* Anim() const { return combat->animator.Get(); }

    // Creates a unit with a box collider. The game object owns it and the returned pointer is
    // borrowed.
    static TestUnit* Unit(const std::string& name, Engine::Vector3 at, const std::string& type, int layer,
                          int32_t health = 100) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        // Layer and position are set before the collider is added, so it is created where the unit
        // belongs.
        go->layer = layer;
        go->transform()->SetPosition(at);
        go->AddComponent<Engine::BoxCollider>()->SetSize({0.8f, 1.8f, 0.8f});
        auto* unit = go->AddComponent<TestUnit>();
        unit->unitType = type;
        unit->health = health;
        return unit;
    }
    // Stands on the z axis, z units from the player's spawn point at the origin. The height 0.9 is
    // half of the 1.8 box, so a box centred on its transform rests on the ground.
    static TestUnit* Enemy(const std::string& name, float z, int32_t health = 100) {
        return Unit(name, {0, 0.9f, z}, "Human.Enemy", Keltra::Helpers::GameLayers::Character, health);
    }
    // Differs from Enemy in both unit type and layer, so a test can check that targeting tells the
    // two apart.
    static TestUnit* Walker(const std::string& name, float z) {
        return Unit(name, {0, 0.9f, z}, "Human", Keltra::Helpers::GameLayers::Pedestrian);
    }

    // Raises the gun with the first press and starts firing with the second.
    void PressTwice() {
        // The release ends the first press, so that the later one counts as new, and the frames
        // between let the aim begin. The second press is not released: the trigger stays held
        // until the test raises ShootReleased.
        Raise(GameEvent::ShootPressed);
        Raise(GameEvent::ShootReleased);
        Frames(2);
        Raise(GameEvent::ShootPressed);
    }

    // Lives as long as the fixture, which GoogleTest destroys after TearDown, so the folder is
    // still there during shutdown.
    TestSupport::TempDir dir;
    PlayerCharacter* character = nullptr;
    Keltra::Combat::CombatLogic* combat = nullptr;
};

}  // namespace CombatTest
