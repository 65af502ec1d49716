/*
 * Gives weapon tests a running engine with isolated storage, plus recorders for what weapons do. A
 * test places boxes or units, runs frames and fires, then reads the damage list of a RecordingUnit
 * or the names a HitRecorder took from events. Objects made by the helpers belong to the runtime,
 * so the returned pointers are good only while it runs and the object is not destroyed.
 */
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "combat/weapons/Weapon.h"
#include "combat/weapons/WeaponRecords.h"
#include "engine/core/GameObject.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/helpers/GameLayers.h"
#include "framework/storage/FileStorage.h"
#include "framework/units/IUnit.h"
#include "gameflow/equipment/EquipmentManager.h"
#include "tests/support/TestRuntime.h"

namespace WeaponTest {

// A unit that remembers every hit it took.
class RecordingUnit : public Engine::Behaviour, public Keltra::Units::IUnit {
public:
    struct Damage {
        int32_t amount;
        std::string instigator;
        std::string source;
    };
    std::vector<Damage> damage;
    int32_t health = 100;
    int32_t Total() const {
        int32_t total = 0;
        for (const Damage& d : damage) total += d.amount;
        return total;
    }

    const char* TypeName() const override { return "WeaponTestUnit"; }
    Engine::Signal<IUnit*>& OnHealthUpdated() override { return healthUpdated_; }
    Engine::Signal<IUnit*>& OnKilled() override { return killed_; }
    std::string GetUnitType() const override { return "Human"; }
    bool IsTargetable() const override { return true; }
    Engine::Transform* GetShootingTarget() const override { return transform(); }
    Engine::Vector3 GetHealthBarOffset() const override { return {}; }
    int32_t GetHealth() const override { return health; }
    int32_t GetMaxHealth() const override { return 100; }
    int32_t GetArmor() const override { return 0; }
    int32_t GetMaxArmor() const override { return 0; }
    // Records first, then lowers health and stops at 0: a hit of 120 on 100 leaves 0 while the
    // list keeps 120. A unit at 0 goes on recording, and neither signal is raised.
    void ReceiveDamage(int32_t amount, const std::string& instigator, const std::string& source) override {
        damage.push_back({amount, instigator, source});
        health = health > amount ? health - amount : 0;
    }
    void ReceiveHeal(int32_t, const std::string&, const std::string&) override {}
    void ReceiveArmor(int32_t, const std::string&, const std::string&) override {}
    // Leaves the damage list alone, so a kill does not show up in Total.
    void Kill(const std::string&, const std::string&) override { health = 0; }

private:
    Engine::Signal<IUnit*> healthUpdated_;
    Engine::Signal<IUnit*> killed_;
};

// A real runtime and physics world, a fresh inventory in a temporary data folder, the game's layers, and
// the fire gate on a clock the test moves by hand.
class WeaponTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The root and the in-memory preferences have to be in place before the Init calls below,
        // or the services could start on data from outside the test.
        Engine::Storage::SetPersistentRoot(dir.path());
        Engine::Preferences::UseInMemoryStore();
        Keltra::Storage::Files::FileStorage::Init();
        Keltra::Equipment::EquipmentManager::Init();
        Keltra::Helpers::GameLayers::Init();
        Keltra::Weapons::Weapon::SetClock([this] { return now; });
        holder = Engine::GameObject::Create("WeaponHolder")->transform();
        holder->SetPosition({0, 1, 0});
    }
    void TearDown() override {
        // The clock is static and its lambda points into this fixture, so it must be taken away
        // before the fixture ends.
        Keltra::Weapons::Weapon::SetClock(nullptr);
        // The runtime stops while storage is still redirected, so anything written on the way out
        // stays out of the real store.
        RuntimeTest::TearDown();
        Engine::Preferences::Reopen();
        Engine::Storage::ResetRoots();
    }

    // A record as the content has it, with its own object so tests do not share state through the cache.
    static std::shared_ptr<Keltra::Weapons::Weapon> Record(const std::string& name) {
        std::ifstream in(Engine::ContentPath("weapons/" + name + ".json"));
        std::vector<std::string> problems;
        auto weapon = Keltra::Weapons::WeaponRecords::FromJson(Engine::Json::parse(in), problems);
        // EXPECT is used because gtest's ASSERT macros need a function returning void; after a
        // failure the test goes on with the record.
        EXPECT_TRUE(problems.empty()) << name;
        weapon->Init();
        return weapon;
    }
    // The collider and the unit share one object, so a hit on the box leads to the unit. At y = 1
    // the default size reaches from 0 to 2.
    static RecordingUnit* Unit(const std::string& name, Engine::Vector3 at, Engine::Vector3 size = {1, 2, 1},
                               const std::string& material = "") {
        Engine::GameObject* go = Box(name, at, size, material);
        return go->AddComponent<RecordingUnit>();
    }
    static Engine::GameObject* Box(const std::string& name, Engine::Vector3 at, Engine::Vector3 size,
                                   const std::string& material = "") {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* box = go->AddComponent<Engine::BoxCollider>();
        box->SetSize(size);
        if (!material.empty()) box->SetMaterial({material, 0.6f, 0.0f});
        return go;
    }

    TestSupport::TempDir dir;
    double now = 100.0;
    Engine::Transform* holder = nullptr;
};

// Every "SpawnHitFromPool" raised while it lives.
class HitRecorder {
public:
    HitRecorder() {
        Keltra::Events::EventSystem::RegisterEventListener(
            GameEvent::SpawnHitFromPool, Keltra::Events::Listener::Of(this, &HitRecorder::OnHit));
    }
    ~HitRecorder() {
        // The listener is built again from the same object and method, and has to match the one
        // registered. The recorder must therefore stay at one address while it lives.
        Keltra::Events::EventSystem::UnRegisterEventListener(
            GameEvent::SpawnHitFromPool, Keltra::Events::Listener::Of(this, &HitRecorder::OnHit));
    }
    void OnHit(const Keltra::Events::EventArgs<>* args) {
        if (auto* hit = Keltra::Events::ArgsAs<SpawnHitFromPoolEventArgs>(args))
            names.push_back(hit->hitDebreeName);
    }
    std::vector<std::string> names;
};

}  // namespace WeaponTest
