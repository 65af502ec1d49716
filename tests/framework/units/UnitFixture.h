#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/units/IUnit.h"

namespace UnitTest {

// A unit that records what it is dealt.
class DummyUnit : public Engine::Behaviour, public Keltra::Units::IUnit {
public:
    // Instigator comes before source here, as in ReceiveDamage, while
    // DamageHelper::DamageAreaRadius takes the source first.
    struct Hit {
        int32_t amount;
        std::string instigator, source;
    };
    std::vector<Hit> hits;
    // Null means that the unit's own transform is the target.
    Engine::Transform* shootingTarget = nullptr;
    int32_t health = 100;
    // Runs inside ReceiveDamage, before the hit is recorded (a unit that explodes when hit).
    std::function<void()> onDamage;

    Engine::Signal<IUnit*>& OnHealthUpdated() override { return healthUpdated; }
    Engine::Signal<IUnit*>& OnKilled() override { return killed; }
    std::string GetUnitType() const override { return "Dummy"; }
    bool IsTargetable() const override { return true; }
    Engine::Transform* GetShootingTarget() const override {
        return shootingTarget ? shootingTarget : transform();
    }
    Engine::Vector3 GetHealthBarOffset() const override { return {}; }
    int32_t GetHealth() const override { return health; }
    int32_t GetMaxHealth() const override { return 100; }
    int32_t GetArmor() const override { return 0; }
    int32_t GetMaxArmor() const override { return 0; }
    void ReceiveDamage(int32_t amount, const std::string& instigator, const std::string& source) override {
        // The callback may start another blast or destroy other units, but not this one: hits is
        // still written afterwards. Hits caused by a nested blast on this unit would be recorded
        // before the outer one.
        if (onDamage) onDamage();
        hits.push_back({amount, instigator, source});
    }
    void ReceiveHeal(int32_t, const std::string&, const std::string&) override {}
    void ReceiveArmor(int32_t, const std::string&, const std::string&) override {}
    void Kill(const std::string&, const std::string&) override {}

private:
    // Handed out by reference for subscribers; no method of this class raises them.
    Engine::Signal<IUnit*> healthUpdated, killed;
};

}  // namespace UnitTest
