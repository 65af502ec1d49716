/*
 * Gives prop tests a small physical world and a unit whose fate can be read back. The fixture
 * starts the test runtime first and then lays the ground, so a derived fixture that overrides
 * SetUp has to call this one before it adds objects. Its helpers build on one another: a plain box
 * object comes first, and a recording unit or a rigidbody is then added to it. The unit stores
 * what it is told in public fields, which tests read after running some frames.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "framework/units/IUnit.h"
#include "tests/support/TestRuntime.h"

namespace PropsTest {

// A unit that remembers how it was damaged and killed.
class RecordingUnit : public Engine::Behaviour, public Keltra::Units::IUnit {
public:
    int32_t health = 100;
    int kills = 0;
    std::string killInstigator;
    std::string killSource;
    struct Damage {
        int32_t amount;
        std::string instigator;
        std::string source;
    };
    std::vector<Damage> damage;
    int32_t TotalDamage() const {
        int32_t total = 0;
        // Sums the amounts as they were received, so the total can exceed the health that was
        // lost: two hits of 80 give 160, although health stops at 0.
        for (const Damage& d : damage) total += d.amount;
        return total;
    }

    const char* TypeName() const override { return "RecordingUnit"; }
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
    void ReceiveDamage(int32_t amount, const std::string& instigator, const std::string& source) override {
        damage.push_back({amount, instigator, source});
        // Health stops at 0 instead of going negative: 30 health and a hit of 50 leave 0. Reaching
        // 0 this way does not call Kill, so `kills` counts explicit kills only.
        health = health > amount ? health - amount : 0;
    }
    void ReceiveHeal(int32_t, const std::string&, const std::string&) override {}
    void ReceiveArmor(int32_t, const std::string&, const std::string&) override {}
    void Kill(const std::string& instigator, const std::string& source) override {
        ++kills;
        health = 0;
        killInstigator = instigator;
        killSource = source;
        // Fired last, so a listener already sees zero health, the new count and both names.
        killed_.Invoke(this);
    }

private:
    Engine::Signal<IUnit*> healthUpdated_;
    Engine::Signal<IUnit*> killed_;
};

// A real physics world with a triangle ground 200 units across at height 0.
class PropsTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::GameObject* ground = Engine::GameObject::Create("Ground");
        // Both triangles are wound so that the cross product of their edges points up, towards the
        // objects that land on them.
        ground->AddComponent<Engine::MeshCollider>()->SetMesh(
            {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}, {0, 2, 1, 0, 3, 2});
    }

    static Engine::GameObject* Box(const std::string& name, Engine::Vector3 at, Engine::Vector3 size,
                                   bool trigger = false) {
        // The object gets no Rigidbody here, so it stays static scenery unless the caller adds
        // one, as Body does.
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* box = go->AddComponent<Engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return go;
    }
    // A unit standing still at `at` with a small solid box, as blasts find units by their colliders.
    static RecordingUnit* Unit(const std::string& name, Engine::Vector3 at) {
        return Box(name, at, {0.5f, 0.5f, 0.5f})->AddComponent<RecordingUnit>();
    }
    static Engine::Rigidbody* Body(const std::string& name, Engine::Vector3 at, float mass = 1.0f,
                                   Engine::Vector3 size = {0.5f, 0.5f, 0.5f}) {
        Engine::GameObject* go = Box(name, at, size);
        auto* body = go->AddComponent<Engine::Rigidbody>();
        body->SetMass(mass);
        return body;
    }
};

}  // namespace PropsTest
