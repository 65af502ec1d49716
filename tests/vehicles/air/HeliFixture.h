/*
 * Adds to the car fixture what helicopter tests share: spawning the helicopter, starting it
 * without the spin-up, placing it in still air, and a target that records damage. A test usually
 * spawns the helicopter, runs a few frames, then calls RunAtOnce and FreeAir to begin from a known
 * state. Recorded hits are kept on the target and read directly by the test.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/SphereCollider.h"
#include "tests/vehicles/wheeled/CarFixture.h"
#include "vehicles/air/AirVerticalVehicle.h"

namespace HeliTest {

// A unit that records every damage it takes, for the helicopter's blast and crash instigators.
class RecordingUnit : public Engine::Behaviour, public Keltra::Units::IUnit {
public:
    // One ReceiveDamage call as it arrived. The time is game time, so a test can measure the delay
    // from a kill to its blast.
    struct Hit {
        int32_t amount;
        std::string instigator, source;
        float time;
    };
    std::vector<Hit> hits;

    Engine::Signal<IUnit*>& OnHealthUpdated() override { return updated_; }
    Engine::Signal<IUnit*>& OnKilled() override { return killed_; }
    std::string GetUnitType() const override { return "Recorder"; }
    bool IsTargetable() const override { return true; }
    Engine::Transform* GetShootingTarget() const override { return transform(); }
    Engine::Vector3 GetHealthBarOffset() const override { return {}; }
    // Health stays at 100 whatever is received, so a recorder outlives each blast and would show a
    // second one.
    int32_t GetHealth() const override { return 100; }
    int32_t GetMaxHealth() const override { return 100; }
    int32_t GetArmor() const override { return 0; }
    int32_t GetMaxArmor() const override { return 0; }
    void ReceiveDamage(int32_t amount, const std::string& instigator, const std::string& source) override {
        hits.push_back({amount, instigator, source, Engine::Time::time()});
    }
    void ReceiveHeal(int32_t, const std::string&, const std::string&) override {}
    void ReceiveArmor(int32_t, const std::string&, const std::string&) override {}
    void Kill(const std::string&, const std::string&) override {}

private:
    // Present because the interface hands out references to them; the recorder does not raise them
    // itself.
    Engine::Signal<IUnit*> updated_, killed_;
};

// The car fixture's scene with the reference helicopter.
class HeliFixture : public CarTest::CarFixture {
protected:
    using AirVerticalVehicle = Keltra::Vehicles::AirVerticalVehicle;

    AirVerticalVehicle* Helicopter(Engine::Vector3 at = {0, 0.02f, 0}, float yaw = 0.0f) {
        // The "Helicopter" template must already be loaded, as the result of the lookup is used
        // directly. The yaw is in degrees.
        Engine::GameObject* go = Engine::Instantiate(*Engine::Templates::Get("Helicopter"), at,
                                                     Engine::Quaternion::Euler(0, yaw, 0));
        go->name = "TestHeli";
        return go->GetComponent<AirVerticalVehicle>();
    }

    // Rotors already at idle: the start-up finds idle reached and the helicopter runs at once.
    static void RunAtOnce(AirVerticalVehicle* heli) {
        // Has to come before StartUp: from rest, the rotors would need four seconds to reach idle.
        heli->currentRotorRpm = heli->idleRotorRpm;
        heli->StartUp();
    }

    // In free air, still, with no drag, so accelerations read exactly.
    static void FreeAir(AirVerticalVehicle* heli, float height) {
        Engine::Rigidbody* body = heli->rigidbody.Get();
        body->SetDrag(0.0f);
        body->SetAngularDrag(0.0f);
        // Moves it to x = 0, z = 0 and levels it, so an earlier position or yaw is lost. The drag
        // stays off afterwards.
        heli->transform()->SetPositionAndRotation({0, height, 0}, Engine::Quaternion::identity());
        body->SetVelocity(Engine::Vector3::zero());
        body->SetAngularVelocity(Engine::Vector3::zero());
    }

    RecordingUnit* Recorder(Engine::Vector3 at) {
        Engine::GameObject* go = Engine::GameObject::Create("Recorder");
        go->transform()->SetPosition(at);
        // The collider gives the blast something to find. There is no rigidbody, so the recorder
        // stays where it is put.
        go->AddComponent<Engine::SphereCollider>()->SetRadius(0.5f);
        return go->AddComponent<RecordingUnit>();
    }
};

}  // namespace HeliTest
